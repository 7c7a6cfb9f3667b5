// The alias-keeping base fixture and its DATA: folders.
#include "support/AliasFixture.h"

#include "util/Filepath.h"

#include <filesystem>

namespace TestSupport
{
void AliasFixture::SetDataFolder(const std::string& folder)
{
    Filepath::RegisterAlias("DATA", folder);
}

std::string AliasFixture::UseGameDataCopy(const std::string& prefix)
{
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string folder = MakeScratchDir(prefix + "-" + name);
    // With overwrite_existing, the second copy may land on a name the first already wrote; without
    // it, std::filesystem::copy would throw there.
    const auto options = std::filesystem::copy_options::recursive |
                         std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(SourcePath("data/data_common"), folder, options);
    // Copied second on purpose: where both trees hold the same relative path, the loose file is
    // the one that stays.
    std::filesystem::copy(SourcePath("data/loose/data"), folder, options);
    SetDataFolder(folder);
    return folder;
}
} // namespace TestSupport
