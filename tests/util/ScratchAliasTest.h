// A test fixture whose APPDATA and CLOUD aliases name a fresh scratch folder. Each test must
// close every file record it opens, so the process-wide open-file list ends as it started.
#pragma once

#include "support/TestSupport.h"
#include "util/FileIO.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <string>

class ScratchAliasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            TestSupport::MakeScratchDir(std::string(info->test_suite_name()) + "-" + info->name());
        Filepath::CreateAliasTable();
        Filepath::AddAlias("APPDATA", dir.c_str());
        Filepath::AddAlias("CLOUD", dir.c_str());
        openFilesAtStart = Util::GetOpenFileCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(Util::GetOpenFileCount(), openFilesAtStart) << "a file record was left open";
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    std::string dir;
    size_t openFilesAtStart = 0;
};
