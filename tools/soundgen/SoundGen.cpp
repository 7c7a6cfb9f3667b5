// Synthesises the game's sounds: short effects and two-layer music loops, written as 16-bit
// mono WAV files. Usage: vrik_soundgen <folder>. Every file comes out the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Builds sounds as float sample buffers and saves them. A maker starts from a Silence of the right
// length and adds voices into it, so overlapping voices sum and may pass full scale on the way.
// Normalised then brings the peak to a set level, which has to happen before WriteWav, as that
// clips whatever lies beyond 1. The program's main runs a table of effect makers, then has
// RenderMusic turn each theme into a pair of loops. Chance comes only from Noise objects with
// fixed seeds.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// A small generator of our own, so the files never depend on the C library.
struct Noise
{
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next()
    {
        // A linear congruential step that relies on 32-bit wraparound. The low 8 bits are dropped
        // because they repeat after short periods in such a generator.
        state = state * 1664525u + 1013904223u;
        // The 16 bits kept run from 0 to 65535, so the result lies from -1 up to just under 1;
        // RenderMusic counts on 1 never being reached.
        return static_cast<float>((state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }
};

// Note 69 is 440 Hz and 12 notes double the frequency, so 81 gives 880 Hz.
double NoteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

enum class Wave
{
    Sine,
    Triangle,
    Square,
    Saw,
    Bell,
};

// Phase counts cycles, not radians, and only its fraction matters, so callers may let it grow
// without end. The weights within each shape add up to at most 1, which lets a gain be read as the
// peak level.
double Oscillate(Wave wave, double phase)
{
    const double t = phase - std::floor(phase);
    switch (wave)
    {
    case Wave::Sine:
        return std::sin(2 * kPi * t);
    case Wave::Triangle:
        return t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
    case Wave::Square:
        return (t < 0.5 ? 0.6 : -0.6) + 0.4 * std::sin(2 * kPi * t);
    case Wave::Saw:
        return 2 * t - 1;
    case Wave::Bell:
        return 0.6 * std::sin(2 * kPi * t) + 0.3 * std::sin(2 * kPi * t * 2.76) +
               0.1 * std::sin(2 * kPi * t * 5.4);
    }
    return 0;
}

// Adds a note at `start` seconds; with `wrap` the tail past the end comes round to the
// beginning, so a loop joins without a seam.
void AddTone(Buffer& out, double start, double length, double hz, double hzEnd, Wave wave,
             double gain, double attack, double release, bool wrap = false)
{
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>((length + release) * kRate);
    double phase = 0;
    for (int i = 0; i < count; ++i)
    {
        const double t = double(i) / kRate;
        const double f = hz + (hzEnd - hz) * std::min(1.0, t / std::max(length, 1e-6));
        // Phase is summed step by step instead of computed as frequency times time, so a sliding
        // pitch leaves no jumps in the wave.
        phase += f / kRate;
        // An attack of zero starts at full level, because the comparison fails before the division
        // is reached.
        double env = t < attack ? t / attack : 1.0;
        // The release multiplies the attack instead of replacing it, so a note that ends within
        // its attack fades from the level it had reached.
        if (t > length)
            env *= std::max(0.0, 1.0 - (t - length) / std::max(release, 1e-6));
        int index = first + i;
        if (index >= static_cast<int>(out.size()))
        {
            if (!wrap)
                break;
            // In a buffer of 100 samples, a note starting at 90 puts its sixteenth sample at index
            // 105 - 100 = 5.
            index %= static_cast<int>(out.size());
        }
        out[index] += static_cast<float>(gain * env * Oscillate(wave, phase));
    }
}

// A plucked string (Karplus-Strong).
void AddPluck(Buffer& out, double start, double hz, double gain, double seconds, uint32_t seed,
              bool wrap = false)
{
    Noise noise(seed);
    // The ring holds one cycle in whole samples, so pitch is rounded: 440 Hz gives 50 samples,
    // which sounds at 441 Hz. At least two slots are needed for the averaging to have a neighbour.
    const int period = std::max(2, static_cast<int>(kRate / hz));
    std::vector<float> ring(period);
    for (float& s : ring)
        s = noise.Next();
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(seconds * kRate);
    for (int i = 0; i < count; ++i)
    {
        const int at = i % period;
        const float value = ring[at];
        // Averaging each sample with the next dulls the high overtones first, as on a real string,
        // and the 0.996 makes the whole die away, so no separate envelope is needed.
        ring[at] = 0.996f * 0.5f * (value + ring[(at + 1) % period]);
        int index = first + i;
        if (index >= static_cast<int>(out.size()))
        {
            if (!wrap)
                break;
            index %= static_cast<int>(out.size());
        }
        out[index] += static_cast<float>(gain * value);
    }
}

// Filtered noise with a decaying envelope: `brightness` 0 (dull) .. 1 (hiss).
void AddNoise(Buffer& out, double start, double length, double gain, double brightness,
              uint32_t seed, bool wrap = false)
{
    Noise noise(seed);
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    float low = 0;
    for (int i = 0; i < count; ++i)
    {
        const float n = noise.Next();
        // A running average that follows the noise. At brightness 1 it moves by only 0.05 of the
        // difference and the output is the noise minus that average, which leaves the hiss.
        low += static_cast<float>(0.05 + 0.9 * (1 - brightness)) * (n - low);
        const float sample = static_cast<float>(brightness * (n - low) + (1 - brightness) * low);
        // The decay is tied to the length, not to seconds: whatever the duration, the level ends
        // near exp(-5), under one percent. With a count of zero the loop never runs, so there is
        // no division by zero.
        const double env = std::exp(-5.0 * i / count);
        int index = first + i;
        if (index >= static_cast<int>(out.size()))
        {
            if (!wrap)
                break;
            index %= static_cast<int>(out.size());
        }
        out[index] += static_cast<float>(gain * env * sample);
    }
}

// A sine falling from 120 to 45 Hz in 0.12 seconds. Like Hat and Snare it sets wrap, so a hit near
// the end of a loop rings on into its start.
void Kick(Buffer& out, double at, double gain)
{
    AddTone(out, at, 0.12, 120, 45, Wave::Sine, gain, 0.002, 0.08, true);
}

void Hat(Buffer& out, double at, double gain, uint32_t seed)
{
    AddNoise(out, at, 0.06, gain, 1.0, seed, true);
}

// Noise makes the rattle and a short falling triangle tone the body of the drum.
void Snare(Buffer& out, double at, double gain, uint32_t seed)
{
    AddNoise(out, at, 0.16, gain, 0.6, seed, true);
    AddTone(out, at, 0.05, 200, 160, Wave::Triangle, gain * 0.5, 0.002, 0.05, true);
}

// Scales by the loudest sample of either sign: a peak of 1.6 with a target of 0.8 halves
// everything. A silent buffer is returned as it is, since there is no peak to divide by.
Buffer Normalised(Buffer buffer, float peakTarget)
{
    float peak = 0;
    for (float s : buffer)
        peak = std::max(peak, std::fabs(s));
    if (peak > 0)
        for (float& s : buffer)
            s *= peakTarget / peak;
    return buffer;
}

bool WriteWav(const std::filesystem::path& path, const Buffer& buffer)
{
    // The item names carry subfolders such as gui and music, which may not exist yet and which
    // fopen would not create.
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        return false;
    // Bytes are written one at a time, lowest first, because WAV wants that order whatever the
    // machine uses.
    auto put32 = [&](uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    auto put16 = [&](uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(buffer.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    // The size counts what follows this field: the remaining 36 bytes of the 44-byte header, plus
    // the samples.
    put32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    // The format block is 16 bytes long: plain PCM, one channel, the sample rate, bytes per
    // second, bytes per sample frame and bits per sample. The last three and the rate must agree,
    // so a change to the sample width touches all of them.
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    std::fwrite("data", 1, 4, file);
    put32(dataBytes);
    for (float s : buffer)
        put16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    const bool ok = std::fflush(file) == 0;
    // The close stands first in the condition so that it runs even when the flush has failed; the
    // other way round the file would stay open.
    return std::fclose(file) == 0 && ok;
}

Buffer Silence(double seconds)
{
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0f);
}

// ---- Effects ----

Buffer Blip(double hz, double hzEnd, double length, Wave wave)
{
    Buffer b = Silence(length + 0.05);
    AddTone(b, 0, length, hz, hzEnd, wave, 0.8, 0.003, 0.04);
    return b;
}

// Plays the notes one step apart, each held for 0.8 of a step and then fading for the tail, so
// they ring over one another. With two notes, a step of 0.05 and a tail of 0.2, the last one ends
// at 0.29 seconds in a buffer of 0.4.
Buffer Arpeggio(const std::vector<int>& notes, double step, Wave wave, double tail)
{
    Buffer b = Silence(step * notes.size() + tail + 0.1);
    for (size_t i = 0; i < notes.size(); ++i)
        AddTone(b, step * i, step * 0.8, NoteHz(notes[i]), NoteHz(notes[i]), wave, 0.5, 0.004,
                tail);
    return b;
}

// A bell note with a softer one a fifth higher entering 0.06 seconds later. The notes are held
// only briefly, so what is heard is mostly the long release.
Buffer Chime(int midi)
{
    Buffer b = Silence(0.9);
    AddTone(b, 0, 0.05, NoteHz(midi), NoteHz(midi), Wave::Bell, 0.7, 0.002, 0.8);
    AddTone(b, 0.06, 0.05, NoteHz(midi + 7), NoteHz(midi + 7), Wave::Bell, 0.4, 0.002, 0.7);
    return b;
}

// A short note followed by a longer one a fourth higher. The second ends at 0.39 seconds, inside
// the 0.45 of the buffer.
Buffer Coin(int midi)
{
    Buffer b = Silence(0.45);
    AddTone(b, 0, 0.06, NoteHz(midi), NoteHz(midi), Wave::Square, 0.4, 0.002, 0.02);
    AddTone(b, 0.07, 0.12, NoteHz(midi + 5), NoteHz(midi + 5), Wave::Square, 0.4, 0.002, 0.2);
    return b;
}

Buffer Poof()
{
    Buffer b = Silence(0.5);
    AddNoise(b, 0, 0.45, 0.9, 0.4, 7);
    return b;
}

// The same note twice with a short gap between, 0.16 seconds from start to start.
Buffer Buzz(double hz)
{
    Buffer b = Silence(0.35);
    AddTone(b, 0, 0.12, hz, hz, Wave::Saw, 0.5, 0.004, 0.03);
    AddTone(b, 0.16, 0.12, hz, hz, Wave::Saw, 0.5, 0.004, 0.03);
    return b;
}

Buffer Thud()
{
    Buffer b = Silence(0.3);
    AddTone(b, 0, 0.08, 180, 70, Wave::Sine, 0.9, 0.002, 0.12);
    AddNoise(b, 0, 0.06, 0.3, 0.3, 11);
    return b;
}

// Rising and falling differ in the tone's slide, 300 to 900 Hz against 700 to 200, and in the
// noise seed.
Buffer Whoosh(bool rising)
{
    Buffer b = Silence(0.45);
    AddNoise(b, 0, 0.4, 0.6, 0.7, rising ? 5 : 9);
    AddTone(b, 0, 0.3, rising ? 300 : 700, rising ? 900 : 200, Wave::Sine, 0.4, 0.01, 0.08);
    return b;
}

// Each note is doubled by a triangle an octave lower. All but the last are held for 0.85 of a
// step; the last is held for the given time, and the spare 0.6 seconds take its release.
Buffer Fanfare(const std::vector<int>& notes, double step, double hold)
{
    Buffer b = Silence(step * notes.size() + hold + 0.6);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const bool last = i + 1 == notes.size();
        const double length = last ? hold : step * 0.85;
        AddTone(b, step * i, length, NoteHz(notes[i]), NoteHz(notes[i]), Wave::Square, 0.35, 0.01,
                0.3);
        AddTone(b, step * i, length, NoteHz(notes[i] - 12), NoteHz(notes[i] - 12), Wave::Triangle,
                0.3, 0.01, 0.3);
    }
    return b;
}

// A rough tone slides up for 0.35 seconds, then four bell notes follow 0.08 seconds apart, each
// three semitones above the one before.
Buffer Creak()
{
    Buffer b = Silence(1.0);
    AddTone(b, 0, 0.35, 140, 220, Wave::Saw, 0.25, 0.02, 0.05);
    for (int i = 0; i < 4; ++i)
        AddTone(b, 0.35 + 0.08 * i, 0.05, NoteHz(84 + 3 * i), NoteHz(84 + 3 * i), Wave::Bell, 0.4,
                0.002, 0.4);
    return b;
}

Buffer Boing()
{
    Buffer b = Silence(0.6);
    const int count = static_cast<int>(0.5 * kRate);
    double phase = 0;
    for (int i = 0; i < count; ++i)
    {
        const double t = double(i) / kRate;
        // A 12 Hz wobble of up to 80 Hz dies away while the base pitch sinks by 120 Hz a second,
        // from 220 to about 160 at the end. AddTone can only slide in a straight line, so the
        // samples are computed here, again with a summed phase.
        const double hz = 220 + 80 * std::sin(2 * kPi * 12 * t) * std::exp(-4 * t) - 120 * t;
        phase += hz / kRate;
        b[i] += static_cast<float>(0.7 * std::exp(-3 * t) * std::sin(2 * kPi * phase));
    }
    return b;
}

// A loop that hums or rushes for as long as a shared patch plays it.
Buffer HumLoop(double hz, double noise)
{
    Buffer b = Silence(2.0);
    for (size_t i = 0; i < b.size(); ++i)
    {
        const double t = double(i) / kRate;
        b[i] = static_cast<float>(0.4 * std::sin(2 * kPi * hz * t) +
                                  0.15 * std::sin(2 * kPi * hz * 2 * t));
    }
    if (noise > 0)
    {
        Noise n(3);
        float low = 0;
        for (float& s : b)
        {
            // The smoothing takes away the noise's high part and much of its level, which the
            // factor of 3 below partly makes up for.
            low += 0.1f * (n.Next() - low);
            s += static_cast<float>(noise * low * 3);
        }
    }
    return b;
}

// ---- Music ----

struct Theme
{
    const char* name;
    int root;                // midi note of the key
    std::vector<int> scale;  // semitones above the root
    std::vector<int> chords; // scale degrees of the four bars' chords
    Wave lead;
    Wave pad;
    double bpm;
    uint32_t seed;
};

// Four bars; the build layer is the calm part, the play layer adds drums and an arpeggio on the
// same timeline, so the two can be crossfaded at any moment.
void RenderMusic(const Theme& theme, Buffer& build, Buffer& play)
{
    // Four bars of four beats make 16 beats: at 96 bpm a beat is 0.625 seconds and the loop lasts
    // 10. Both layers get the same length, so a position in one is the same musical moment in the
    // other.
    const double beat = 60.0 / theme.bpm;
    const double length = beat * 16;
    build = Silence(length);
    play = Silence(length);
    Noise choose(theme.seed);
    // Turns a scale degree into a midi note, moving up or down an octave each time it runs off the
    // scale. With seven notes, degree 8 is the second note one octave up, and degree -1 is the
    // seventh note one octave down; the rounding and the double modulo keep negative degrees
    // right.
    auto degree = [&](int d)
    {
        const int n = static_cast<int>(theme.scale.size());
        const int octave = d >= 0 ? d / n : -((-d + n - 1) / n);
        return theme.root + 12 * octave + theme.scale[((d % n) + n) % n];
    };
    for (int bar = 0; bar < 4; ++bar)
    {
        const double t0 = bar * 4 * beat;
        const int chord = theme.chords[bar];
        // Pad: the chord held through the bar.
        for (int k : {0, 2, 4})
        {
            const double hz = NoteHz(degree(chord + k));
            // The release runs past the bar line and overlaps the next bar's attack; the last
            // bar's tail wraps round to the first.
            AddTone(build, t0, 4 * beat - 0.05, hz, hz, theme.pad, 0.10, 0.3, 0.3, true);
            AddTone(play, t0, 4 * beat - 0.05, hz, hz, theme.pad, 0.08, 0.3, 0.3, true);
        }
        // Bass on beats one and three.
        for (int b : {0, 2})
        {
            const double hz = NoteHz(degree(chord) - 24);
            AddTone(build, t0 + b * beat, beat * 1.5, hz, hz, Wave::Triangle, 0.22, 0.01, 0.2,
                    true);
            AddTone(play, t0 + b * beat, beat * 1.5, hz, hz, Wave::Triangle, 0.25, 0.01, 0.2, true);
        }
        // Melody: chord tones and passing notes on eighths, with rests.
        for (int e = 0; e < 8; ++e)
        {
            // Values are spread evenly from -1 to 1, so about 35 percent of the eighths are rests.
            // A rest draws one number and a note draws two, so changing this limit changes the
            // whole melody that follows.
            if (choose.Next() < -0.3f)
                continue;
            // The range 0 to just under 5 is cut down to the steps 0 to 4 above the chord's
            // degree.
            const int step = static_cast<int>((choose.Next() + 1.0f) * 2.5f);
            const double hz = NoteHz(degree(chord + step) + 12);
            const double at = t0 + e * beat / 2;
            // Both layers get the same note from a single draw, which keeps the tune unbroken
            // while one layer fades into the other.
            AddTone(build, at, beat * 0.4, hz, hz, theme.lead, 0.16, 0.01, 0.15, true);
            AddTone(play, at, beat * 0.4, hz, hz, theme.lead, 0.14, 0.01, 0.15, true);
        }
        // Play layer only: drums and a plucked arpeggio.
        for (int b = 0; b < 4; ++b)
        {
            const double at = t0 + b * beat;
            // Kicks fall on beats one and three and snares on two and four, with the hat halfway
            // between beats. Bar and beat go into the seeds, so repeated hits do not sound
            // identical.
            if (b % 2 == 0)
                Kick(play, at, 0.5);
            else
                Snare(play, at, 0.25, theme.seed + bar * 4 + b);
            Hat(play, at + beat / 2, 0.12, theme.seed * 7 + bar * 4 + b);
            for (int s = 0; s < 2; ++s)
                AddPluck(play, at + s * beat / 2, NoteHz(degree(chord + (b + s) % 3 * 2)), 0.12,
                         beat, theme.seed + 100 + bar * 8 + b * 2 + s, true);
        }
    }
    // Each layer is scaled by its own peak, so both reach the same top level although the play
    // layer holds more voices. The target lies below the 0.8 used for effects, which leaves them
    // room above the music.
    build = Normalised(build, 0.6f);
    play = Normalised(play, 0.6f);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Pairs a file name with a function that makes its samples, so each sound is built only when
    // its turn comes and just one effect buffer set is needed at a time.
    struct Item
    {
        const char* file;
        std::function<Buffer()> make;
    };
    const std::vector<Item> effects = {
        {"gui/mouseover.wav", [] { return Blip(1800, 2200, 0.025, Wave::Sine); }},
        {"gui/click_no.wav", [] { return Buzz(110); }},
        {"gui/pickup.wav", [] { return Blip(400, 900, 0.09, Wave::Triangle); }},
        {"gui/attach.wav",
         [] {
             return Arpeggio({79, 86}, 0.05, Wave::Bell, 0.2);
         }},
        {"gui/place.wav", [] { return Thud(); }},
        {"gui/error.wav", [] { return Buzz(82); }},
        {"gui/snap.wav", [] { return Blip(2600, 2400, 0.015, Wave::Square); }},
        {"gui/remove.wav", [] { return Whoosh(false); }},
        {"gui/hint.wav",
         [] {
             return Arpeggio({84, 88, 91, 96}, 0.06, Wave::Bell, 0.4);
         }},
        {"gui/new_item.wav",
         [] {
             return Fanfare({72, 76, 79, 84}, 0.12, 0.5);
         }},
        {"gui/poof.wav", [] { return Poof(); }},
        {"gui/new_item_music.wav",
         [] {
             return Fanfare({67, 72, 76, 79, 76, 79, 84, 79, 84, 88}, 0.22, 1.2);
         }},
        {"gui/item_unlock.wav",
         [] {
             return Arpeggio({72, 79, 84, 88, 91}, 0.08, Wave::Bell, 0.6);
         }},
        {"gui/completestar_1st.wav", [] { return Chime(79); }},
        {"gui/completestar_2nd.wav", [] { return Chime(84); }},
        {"gui/completestar_3rd.wav", [] { return Chime(88); }},
        {"gui/collectpoint_1st.wav", [] { return Coin(83); }},
        {"gui/collectpoint_2nd.wav", [] { return Coin(86); }},
        {"gui/collectpoint_3rd.wav", [] { return Coin(90); }},
        {"gui/chest_open.wav", [] { return Creak(); }},
        {"gui/button_over.wav", [] { return Blip(1200, 1500, 0.03, Wave::Sine); }},
        {"gui/button_click.wav", [] { return Blip(900, 600, 0.04, Wave::Triangle); }},
        {"gui/dialog_open.wav", [] { return Whoosh(true); }},
        {"gui/dialog_close.wav", [] { return Whoosh(false); }},
        {"items/level_complete.wav",
         [] {
             return Fanfare({60, 64, 67, 72, 67, 72, 76}, 0.16, 0.9);
         }},
        {"items/bounce.wav", [] { return Blip(300, 600, 0.08, Wave::Sine); }},
        {"items/pop.wav", [] { return Blip(900, 300, 0.05, Wave::Sine); }},
        {"items/fan_loop.wav", [] { return HumLoop(55, 0.5); }},
        {"items/vortex_loop.wav", [] { return HumLoop(73.4, 0.15); }},
        {"vrk/trip.wav", [] { return Boing(); }},
        {"vrk/eat.wav",
         [] {
             return Arpeggio({64, 60, 64, 60}, 0.07, Wave::Square, 0.05);
         }},
        {"vrk/happy.wav",
         [] {
             return Arpeggio({72, 76, 79}, 0.08, Wave::Triangle, 0.2);
         }},
        {"vrk/scared.wav", [] { return Blip(900, 1500, 0.3, Wave::Triangle); }},
        {"vrk/angry.wav", [] { return Buzz(65); }},
    };
    // A file that cannot be opened or finished is reported and counted and the run goes on, so one
    // pass names each such file; the exit code is decided at the end.
    int failures = 0;
    for (const Item& item : effects)
        if (!WriteWav(folder / item.file, Normalised(item.make(), 0.8f)))
        {
            std::fprintf(stderr, "cannot write %s\n", item.file);
            ++failures;
        }

    // Major, minor, mixolydian and a harmonic-minor mode for the desert.
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    const std::vector<int> mixolydian = {0, 2, 4, 5, 7, 9, 10};
    const std::vector<int> phrygianDominant = {0, 1, 4, 5, 7, 8, 10};
    // Each row gives name, key, scale, chords, lead, pad, bpm and seed, in the order of the
    // struct's fields. The seed fixes the melody and the noise, so changing it gives a new tune
    // over the same chords.
    const std::vector<Theme> themes = {
        {"fe", 60, major, {0, 5, 3, 4}, Wave::Square, Wave::Triangle, 112, 1},
        {"build", 62, major, {0, 3, 4, 0}, Wave::Triangle, Wave::Sine, 104, 2},
        {"forest", 67, major, {0, 4, 5, 3}, Wave::Sine, Wave::Triangle, 100, 3},
        {"desert", 62, phrygianDominant, {0, 1, 0, 6}, Wave::Saw, Wave::Sine, 96, 4},
        {"cave", 57, minor, {0, 5, 3, 4}, Wave::Triangle, Wave::Sine, 84, 5},
        {"peaks", 64, mixolydian, {0, 6, 3, 0}, Wave::Bell, Wave::Triangle, 108, 6},
    };
    for (const Theme& theme : themes)
    {
        Buffer build, play;
        RenderMusic(theme, build, play);
        // The name becomes part of the path: "cave" is saved as music/cave_build.wav and
        // music/cave_play.wav.
        const std::string base = std::string("music/") + theme.name;
        // If the build layer fails the play layer is not tried, so a theme counts as one failure
        // at most.
        if (!WriteWav(folder / (base + "_build.wav"), build) ||
            !WriteWav(folder / (base + "_play.wav"), play))
        {
            std::fprintf(stderr, "cannot write %s\n", base.c_str());
            ++failures;
        }
    }
    // Returns 1 when at least one sound failed, which a calling script can tell apart from the 2
    // for a wrong command line.
    return failures == 0 ? 0 : 1;
}
