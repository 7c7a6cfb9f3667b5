// Fuzz target: the compiled-chunk re-encoder on arbitrary bytes.
#include "script/StrippedDump.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> out;
    Script::StripChunk(std::string(reinterpret_cast<const char*>(data), size), out);
    return 0;
}
