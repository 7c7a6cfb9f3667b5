// Fuzz target: the profile container and the check of its chunk on arbitrary bytes; a chunk
// that passes the check is run as the profile load runs it.
#include "progress/ProfileContainer.h"

#include "script/LuaTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProfileContainer container;
    if (!container.Parse(data, size) ||
        !IsPlainTableChunk(container.GetData(), container.GetDataSize()))
        return 0;
    Script::DataLimits limits;
    limits.allowCompiled = true;
    LuaTable table;
    // A refused chunk is an outcome here: the target looks for crashes and hangs in the run.
    (void)table.LoadDataBuffer(reinterpret_cast<const char*>(container.GetData()),
                               container.GetDataSize(), "profile", limits);
    return 0;
}
