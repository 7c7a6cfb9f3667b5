// Replays saved inputs through a fuzz target without libFuzzer: fuzz_x (file | folder)...
// A folder stands for every regular file below it. An input that cannot be read, or a run with
// no inputs at all, fails the replay; a crash or abort in the target fails it the usual way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool Replay(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad())
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec))
        {
            // Sorted, so every run replays in the same order.
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
            {
                ok = Replay(file) && ok;
                ++replayed;
            }
        }
        else if (std::filesystem::is_regular_file(arg, ec))
        {
            ok = Replay(arg) && ok;
            ++replayed;
        }
        else
        {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            ok = false;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    if (replayed == 0)
    {
        std::fprintf(stderr, "nothing to replay\n");
        return 1;
    }
    return ok ? 0 : 1;
}
