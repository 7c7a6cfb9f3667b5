// Fuzz target: sound files (WAV and Ogg Vorbis) decoded from arbitrary bytes.
#include "sound/SoundDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sound::SoundSamples samples;
    std::string error;
    const bool ok = Sound::DecodeSound(data, size, samples, &error);
    // A decoded sound is whole frames of one or two channels; a refused one is empty.
    if (ok && (samples.channels < 1 || samples.channels > 2 || samples.rate < 1000 ||
               samples.pcm.size() % samples.channels != 0 ||
               samples.GetFrameCount() > Sound::kMaxSoundFrames))
        std::abort();
    if (!ok && (!samples.pcm.empty() || error.empty()))
        std::abort();
    return 0;
}
