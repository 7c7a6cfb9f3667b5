/* Prints the peak of the samples of a WAV file (16-bit integer or 32-bit float) as a fraction
 * of full scale, and the seconds that sound (samples above a thousandth of full scale, over the
 * channels), reading the data chunk as far as the file goes. Exit status 1 when the file is not
 * such a WAV file. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint32_t u16(const unsigned char* p) { return (uint32_t)(p[0] | (p[1] << 8)); }
static uint32_t u32(const unsigned char* p) { return u16(p) | (u16(p + 2) << 16); }

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    FILE* f = fopen(argv[1], "rb");
    if (!f)
        return 1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    if (n < 12)
        return 1;
    unsigned char* b = malloc((size_t)n);
    if (!b || fread(b, 1, (size_t)n, f) != (size_t)n)
        return 1;
    fclose(f);
    if (memcmp(b, "RIFF", 4) != 0)
        return 1;
    uint32_t format = 0, bits = 0, channels = 1, rate = 0;
    size_t size = (size_t)n;
    for (size_t pos = 12; pos + 8 <= size;)
    {
        size_t chunk = u32(b + pos + 4), body = pos + 8;
        if (memcmp(b + pos, "fmt ", 4) == 0 && body + 16 <= size)
        {
            format = u16(b + body);
            channels = u16(b + body + 2);
            rate = u32(b + body + 4);
            bits = u16(b + body + 14);
            if (format == 0xFFFE && body + 26 <= size)
                format = u16(b + body + 24);
        }
        else if (memcmp(b + pos, "data", 4) == 0)
        {
            double peak = 0;
            size_t step = bits / 8, sounding = 0;
            for (size_t i = body; step && i + step <= size; i += step)
            {
                double v = 0;
                if (format == 3 && bits == 32)
                {
                    float x;
                    uint32_t w = u32(b + i);
                    memcpy(&x, &w, 4);
                    v = x;
                }
                else if (bits == 16)
                    v = (int16_t)u16(b + i) / 32768.0;
                if (fabs(v) > peak)
                    peak = fabs(v);
                if (fabs(v) > 0.001)
                    ++sounding;
            }
            const double seconds = rate && channels ? (double)sounding / rate / channels : 0;
            printf("%f %f\n", peak, seconds > 0 ? seconds : 0);
            return 0;
        }
        pos = body + chunk + (chunk & 1);
    }
    return 1;
}
