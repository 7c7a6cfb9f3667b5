// Resource repository speed: serving a file by path, and loading a 100 MiB archive against a
// plain fread of the same file.
#include "util/ArchiveWriter.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kEntries = 4000;

std::string Name(int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "objects/creatures/object_%04d.lua", i);
    return name;
}

RepoBrowser& LoadedRepo()
{
    // Built by whichever lookup benchmark runs first and shared by both, since the library may
    // call a benchmark function several times while choosing its iteration count. The repository
    // is never deleted, so no destructor runs for it at exit.
    static RepoBrowser* repo = []
    {
        SetDebugOutputEnabled(false);
        std::vector<Util::ArchiveFile> files;
        // 64 bytes per entry, filled with the low byte of its index: entry 300 holds 44s.
        for (int i = 0; i < kEntries; ++i)
            files.push_back({Name(i), std::vector<uint8_t>(64, static_cast<uint8_t>(i))});
        const std::string path = std::filesystem::temp_directory_path() / "vrik-bench-lookup.zelp";
        std::string error;
        if (!Util::WriteArchive(path, files, error))
            std::abort();
        auto* r = new RepoBrowser;
        if (!r->LoadArchive(path.c_str()))
            std::abort();
        return r;
    }();
    return *repo;
}

void BM_GetFileByPath(benchmark::State& state)
{
    RepoBrowser& repo = LoadedRepo();
    // Paths are made ahead of the timed loop, so only GetFile and the index step are measured.
    std::vector<Filepath::Path> paths;
    // 7919 is prime and does not divide 4000, so the stride visits each entry exactly once per
    // round, out of archive order: 0, 3919, 3838, 3757 and so on. The largest product, 3999 *
    // 7919, is about 31.7 million and fits an int.
    for (int i = 0; i < kEntries; ++i)
        paths.push_back(Filepath::Path::Normalised("DATA", Name((i * 7919) % kEntries)));
    size_t i = 0;
    for (auto _ : state)
    {
        const char* data;
        uint32_t size;
        bool found = repo.GetFile(paths[i], &data, &size);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(data);
        if (++i == paths.size())
            i = 0;
    }
}
BENCHMARK(BM_GetFileByPath);

// The same with the path parsed from its text on every call, as most callers do.
void BM_GetFileByText(benchmark::State& state)
{
    RepoBrowser& repo = LoadedRepo();
    // The alias has to exist before the loop parses its first "DATA:" text, and the table is
    // destroyed only after the last one.
    Filepath::CreateAliasTable();
    Filepath::AddAlias("DATA", "/tmp/vrik-bench-data/");
    std::vector<std::string> texts;
    for (int i = 0; i < kEntries; ++i)
        texts.push_back("DATA:" + Name((i * 7919) % kEntries));
    size_t i = 0;
    for (auto _ : state)
    {
        const char* data;
        // The temporary Path is built and destroyed inside the timed loop; that is the cost this
        // case adds to BM_GetFileByPath. Only the data pointer is asked for.
        bool found = repo.GetFile(Filepath::Path(texts[i]), &data, nullptr);
        benchmark::DoNotOptimize(found);
        if (++i == texts.size())
            i = 0;
    }
    Filepath::DestroyAliasTable();
}
BENCHMARK(BM_GetFileByText);

const std::string& BigArchive()
{
    // Written once, on the first call, and outside both timed loops, so the loader and the plain
    // read work on the same file.
    static const std::string path = []
    {
        const std::string p = std::filesystem::temp_directory_path() / "vrik-bench-100mib.zelp";
        std::vector<Util::ArchiveFile> files(4);
        for (size_t i = 0; i < files.size(); ++i)
        {
            files[i].name = "big/part" + std::to_string(i) + ".bin";
            // Four parts of 25 MiB make 104857600 bytes of content, filled with 1, 2, 3 and 4 in
            // turn.
            files[i].bytes.assign(25u << 20, static_cast<uint8_t>(i + 1));
        }
        std::string error;
        if (!Util::WriteArchive(p, files, error))
            std::abort();
        return p;
    }();
    return path;
}

void BM_LoadArchive100MiB(benchmark::State& state)
{
    const std::string& path = BigArchive();
    for (auto _ : state)
    {
        // A new repository each time, so no load finds entries from the one before. Its
        // destruction at the end of the iteration is timed too.
        RepoBrowser repo;
        if (!repo.LoadArchive(path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(repo.GetEntryCount());
    }
    // Throughput counts the size of the archive on disk, as BM_Fread100MiB does, so the two rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadArchive100MiB)->Unit(benchmark::kMillisecond);

// The yardstick: one fread of the whole file into a fresh buffer.
void BM_Fread100MiB(benchmark::State& state)
{
    const std::string& path = BigArchive();
    for (auto _ : state)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // Allocating and freeing stay inside the loop, so the yardstick also pays for a fresh
        // buffer on every pass.
        char* data = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
        const size_t n = std::fread(data, 1, static_cast<size_t>(size), f);
        std::fclose(f);
        benchmark::DoNotOptimize(data[n - 1]);
        std::free(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_Fread100MiB)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
