// Fuzz target: the preview head of a level file; the layout always lies inside the file.
#include "level/LevelFileHead.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const LevelFileLayout layout = ReadLevelFileLayout(data, size);
    if (layout.textOffset > size)
        std::abort();
    if (layout.hasPreview)
    {
        if (layout.pixelOffset + layout.pixelSize != layout.textOffset ||
            layout.pixelSize != size_t(layout.width) * layout.height * 4)
            std::abort();
        // Touch the first and last pixel byte the layout promises.
        volatile uint8_t sink = 0;
        if (layout.pixelSize > 0)
            sink = data[layout.pixelOffset] ^ data[layout.pixelOffset + layout.pixelSize - 1];
        (void)sink;
    }
    else if (layout.textOffset != 0)
        std::abort();
    return 0;
}
