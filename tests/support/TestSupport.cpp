// Scratch folders for tests and the scopes that restore process-wide state.
#include "support/TestSupport.h"

#include "util/Filepath.h"
#include "util/Random.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace TestSupport
{
namespace
{
// The scratch folders this process made, removed when it exits (set VRIK_KEEP_TEST_TMP to keep
// them for a look after a failure). Only the process that made them removes them, so a forked
// child that exits normally leaves its parent's folders alone.
struct ScratchDirs
{
    // Set when Scratch() first runs, inside MakeScratchDir. A child forked later inherits this
    // value, so its own getpid() differs in the destructor and it removes nothing.
    pid_t owner = getpid();
    std::vector<std::filesystem::path> dirs;

    ~ScratchDirs()
    {
        if (getpid() != owner || std::getenv("VRIK_KEEP_TEST_TMP"))
            return;
        std::error_code ec;
        for (const std::filesystem::path& dir : dirs)
            std::filesystem::remove_all(dir, ec);
    }
};

// Built on first use and destroyed at normal process exit, which is when the folders go.
ScratchDirs& Scratch()
{
    static ScratchDirs made;
    return made;
}
} // namespace

std::string MakeScratchDir(const std::string& name)
{
    const char* base = std::getenv("VRIK_TEST_TMP");
    std::filesystem::path root =
        base ? base : std::filesystem::temp_directory_path() / "vrik-tests";
    // The process id keeps test executables that run side by side apart: "boundedread" in process
    // 4321 becomes "boundedread-4321".
    std::filesystem::path dir = root / (name + "-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // Without an error code this throws on failure, so a test stops here and not later on a
    // missing folder.
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path>& made = Scratch().dirs;
    // The same name gives the same path again within a process, so it is listed once.
    if (std::find(made.begin(), made.end(), dir) == made.end())
        made.push_back(dir);
    // The trailing slash lets callers append relative names directly, as MakeLevelFolders does.
    return dir.string() + "/";
}

std::string MakeLevelFolders(const std::string& name)
{
    const std::string dir = MakeScratchDir(name);
    for (const char* folder : {"data/objects", "levels/game", "cloud/custom levels"})
        std::filesystem::create_directories(dir + folder);
    Filepath::RegisterAlias("DATA", dir + "data");
    Filepath::RegisterAlias("LEVELS", dir + "levels");
    Filepath::RegisterAlias("CLOUD", dir + "cloud");
    return dir;
}

int LogCapture::Count(const std::string& part) const
{
    int count = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
    // matches every line.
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

std::string ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened yields no characters, so the result is the same as for an empty
    // file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    // The error is ignored because the write below decides the result.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings a failed write of buffered bytes into the result.
    return static_cast<bool>(out.flush());
}

namespace
{
// A function-local static, so that StateProbe objects in other files can register during static
// initialisation, in whatever order the files are initialised.
std::vector<std::pair<std::string, std::function<std::string()>>>& Probes()
{
    static std::vector<std::pair<std::string, std::function<std::string()>>> probes;
    return probes;
}
} // namespace

StateProbe::StateProbe(std::string name, std::function<std::string()> read)
{
    Probes().emplace_back(std::move(name), std::move(read));
}

const std::vector<std::pair<std::string, std::function<std::string()>>>& GetStateProbes()
{
    return Probes();
}

RandomStateScope::RandomStateScope() : m_mode(Random::GetMode())
{
    RandomModeScope deterministic(true);
    m_state = Random::GetSeed("");
}

RandomStateScope::~RandomStateScope()
{
    // The order matters: the mode is switched first so that the state goes back to the
    // deterministic generator it was read from, and the saved mode comes last because this line
    // overwrote it.
    Random::SetMode(1);
    Random::SetSeed("", m_state);
    Random::SetMode(m_mode);
}

AliasTableScope::AliasTableScope()
{
    // Only these names are saved, while the destructor drops the whole table; a new alias must
    // join kAliasNames to survive the scope.
    for (const char* name : kAliasNames)
        if (Filepath::HasAlias(name))
            m_aliases.emplace_back(name, Filepath::Lookup(name));
}

AliasTableScope::~AliasTableScope()
{
    // Dropping the table first also removes aliases added during the scope.
    Filepath::DestroyAliasTable();
    for (const auto& [name, folder] : m_aliases)
        Filepath::AddAliasW(name.c_str(), Filepath::ToWide(folder)); // stored as it was
}

EnvironmentScope::EnvironmentScope(std::string name) : m_name(std::move(name))
{
    // Copied, since a later setenv may invalidate the pointer. An unset variable leaves m_value
    // without a value, which differs from one set to an empty string.
    if (const char* value = std::getenv(m_name.c_str()))
        m_value = value;
}

EnvironmentScope::~EnvironmentScope()
{
    if (m_value)
        setenv(m_name.c_str(), m_value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}
} // namespace TestSupport
