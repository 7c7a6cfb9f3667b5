// Scratch folders for tests.
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace TestSupport
{
std::string MakeScratchDir(const std::string& name)
{
    const char* base = std::getenv("VRIK_TEST_TMP");
    std::filesystem::path root =
        base ? base : std::filesystem::temp_directory_path() / "vrik-tests";
    std::filesystem::path dir = root / (name + "-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

int LogCapture::Count(const std::string& part) const
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

std::string SourcePath(const std::string& relative)
{
#ifdef VRIK_SOURCE_DIR
    return std::string(VRIK_SOURCE_DIR) + "/" + relative;
#else
    return relative;
#endif
}
} // namespace TestSupport
