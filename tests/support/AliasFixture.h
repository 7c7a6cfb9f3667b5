// The base of the fixtures that point DATA: (and other aliases) at folders of their own.
#pragma once

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace TestSupport
{
// Keeps the alias table when the fixture is made and puts it back once the derived fixture's
// TearDown has run and its members are gone, so nothing a test leaves behind still resolves
// into the test's folders.
class AliasFixture : public ::testing::Test
{
protected:
    // Points DATA: at `folder` (a path ending in "/").
    static void SetDataFolder(const std::string& folder);
    // A fresh scratch folder "<prefix>-<test name>" holding the game's common archive and its
    // loose data folder together, as the game serves them, with DATA: pointing at it. Returns
    // the folder (ending in "/").
    static std::string UseGameDataCopy(const std::string& prefix);

private:
    AliasTableScope m_aliases;
};
} // namespace TestSupport
