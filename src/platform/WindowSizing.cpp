// Aspect-ratio arithmetic of the game window.
#include "platform/WindowSizing.h"

#include <algorithm>

// Holds window sizes to 4:3, or 3:4 in portrait, taking the ratio from the minimum client size, so
// changing that minimum changes the shape too. CorrectWindowSize picks an edge for a bare size and
// passes it to CorrectSizing, which derives one side from the other. FitWindowToDisplay clamps
// each side separately and does not restore the ratio.
void GetMinimumClientSize(bool portrait, int& width, int& height)
{
    width = portrait ? 480 : 640;
    height = portrait ? 640 : 480;
}

void FitWindowToDisplay(int& width, int& height, int displayWidth, int displayHeight, bool portrait)
{
    int minWidth, minHeight;
    GetMinimumClientSize(portrait, minWidth, minHeight);
    const int maxWidth = displayWidth > 0 ? displayWidth : kMaxWindowSide;
    const int maxHeight = displayHeight > 0 ? displayHeight : kMaxWindowSide;
    // The display bound is applied last so that it wins; std::clamp would be undefined with the
    // minimum above the maximum.
    width = std::min(std::max(width, minWidth), maxWidth);
    height = std::min(std::max(height, minHeight), maxHeight);
}

ClientRect CorrectSizing(ClientRect client, int edge, bool portrait)
{
    int minWidth, minHeight;
    GetMinimumClientSize(portrait, minWidth, minHeight);
    const float aspect = static_cast<float>(minWidth) / static_cast<float>(minHeight);
    if (edge < SIZING_Left || edge > SIZING_BottomRight)
        return client;

    if (edge == SIZING_Top || edge == SIZING_Bottom)
    {
        const int height = client.Height();
        if (height < minHeight)
        {
            client.bottom = client.top + minHeight;
            client.right = client.left + minWidth;
        }
        else
        {
            client.right = client.left + static_cast<int>(height * aspect + 0.5f);
        }
        return client;
    }

    const int width = client.Width();
    int height;
    if (width < minWidth)
    {
        client.right = client.left + minWidth;
        height = minHeight;
    }
    else
    {
        // Adding 0.5 before truncation rounds to the nearest pixel: landscape width 641 gives
        // 480.75, hence 481.
        height = static_cast<int>(width / aspect + 0.5f);
    }
    client.bottom = client.top + height;
    return client;
}

void CorrectWindowSize(int oldWidth, int oldHeight, int& width, int& height, bool portrait)
{
    // From 640x480 to 640x600 only the height changed, so it leads and the result is 800x600.
    const int edge = (width == oldWidth && height != oldHeight) ? SIZING_Bottom : SIZING_Right;
    ClientRect rect{0, 0, width, height};
    rect = CorrectSizing(rect, edge, portrait);
    width = rect.Width();
    height = rect.Height();
}
