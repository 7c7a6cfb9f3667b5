/* Reads pixels of a window the way the screen shows them.
     window_probe <window id> X Y W H    prints "r g b dark" for the rectangle: the mean colour
                                         and how many pixels are darker than 100 (all channels)
     window_probe <window id> dump FILE  writes the whole window as a binary PPM (P6) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Shift(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1))
        mask >>= 1, ++s;
    return s;
}

int main(int argc, char** argv)
{
    if (argc != 6 && !(argc == 4 && strcmp(argv[2], "dump") == 0))
    {
        fprintf(stderr, "usage: window_probe <window id> X Y W H | <window id> dump FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display)
    {
        fprintf(stderr, "window_probe: no display\n");
        return 1;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    int x = 0, y = 0, w = attributes.width, h = attributes.height;
    if (argc == 6)
    {
        x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > attributes.width || y + h > attributes.height)
        {
            fprintf(stderr, "window_probe: rectangle outside the window\n");
            return 2;
        }
    }
    XImage* image = XGetImage(display, window, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image)
        return 1;
    const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
    FILE* out = NULL;
    if (argc == 4)
    {
        out = fopen(argv[3], "wb");
        if (!out)
            return 1;
        fprintf(out, "P6\n%d %d\n255\n", w, h);
    }
    double sum[3] = {0, 0, 0};
    long dark = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const unsigned long p = XGetPixel(image, i, j);
            const unsigned char c[3] = {(unsigned char)((p & image->red_mask) >> rs),
                                        (unsigned char)((p & image->green_mask) >> gs),
                                        (unsigned char)((p & image->blue_mask) >> bs)};
            if (out)
                fwrite(c, 1, 3, out);
            sum[0] += c[0], sum[1] += c[1], sum[2] += c[2];
            dark += c[0] < 100 && c[1] < 100 && c[2] < 100;
        }
    if (out)
        fclose(out);
    else
        printf("%d %d %d %ld\n", (int)(sum[0] / (w * h)), (int)(sum[1] / (w * h)),
               (int)(sum[2] / (w * h)), dark);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
