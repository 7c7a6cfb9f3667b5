// Fuzz target: diagnostic records read from arbitrary bytes, and read ones written back.
#include "util/DiagnosticMessage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MessageReader reader(data, size);
    while (reader.GetRemaining() > 0)
    {
        size_t start = reader.GetPosition();
        std::unique_ptr<INetworkMessage> message = ReadNetworkMessage(reader);
        if (message == nullptr)
            break;
        // A record that reads writes back to the bytes it came from, except for over-long
        // varints, which read as 0 and are written short.
        std::vector<char> out;
        MessageWriter writer(out);
        message->WriteTo(writer);
        MessageReader again(out.data(), out.size());
        std::unique_ptr<INetworkMessage> copy = ReadNetworkMessage(again);
        if (copy == nullptr || again.GetRemaining() != 0 || copy->GetType() != message->GetType())
            std::abort();
        if (reader.GetPosition() <= start)
            std::abort();
    }
    return 0;
}
