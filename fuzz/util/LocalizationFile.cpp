// Fuzz target: localization lines from arbitrary bytes, through the record line reader.
#include "util/FileIO.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (SetDebugOutputEnabled(false), true);
    (void)quiet;
    Util::FileIORecord record("fuzz", false, false);
    record.Contents().assign(data, data + size);
    // A small buffer so lines come in pieces as well.
    std::vector<char> buffer(size % 2 ? 8192 : 17);
    int line = 0;
    while (char* text = record.ReadLine(buffer.data(), static_cast<int>(buffer.size())))
    {
        ++line;
        const size_t length = std::strlen(text);
        const char* cursor = text;
        if (StringPool::IsComment(cursor, text + length))
            continue;
        int32_t number = 0;
        std::string value;
        // An exact-size copy: reading past it is caught by the sanitizer.
        const char* end = text + length;
        std::vector<char> exact(cursor, end);
        StringPool::ParseLine(std::string_view(exact.data(), exact.size()), number, value, "fuzz",
                              line);
    }
    StringPool pool;
    std::string reference(reinterpret_cast<const char*>(data), size);
    pool.Resolve(reference.c_str());
    return 0;
}
