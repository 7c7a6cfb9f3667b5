// Keeps the window's client area at the virtual screen's aspect while the user drags a border.
#pragma once

struct ClientRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The edge being dragged, numbered as the window system numbers them.
enum SizingEdge
{
    SIZING_None = 0,
    SIZING_Left = 1,
    SIZING_Right = 2,
    SIZING_Top = 3,
    SIZING_TopLeft = 4,
    SIZING_TopRight = 5,
    SIZING_Bottom = 6,
    SIZING_BottomLeft = 7,
    SIZING_BottomRight = 8,
};

// Minimum client size: 640x480 (landscape) or 480x640 (portrait).
void GetMinimumClientSize(bool portrait, int& width, int& height);

// Corrects a dragged client rectangle: the top and bottom edges let the height lead, every
// other edge or corner the width. Left and top never move. Other edge values change nothing.
ClientRect CorrectSizing(ClientRect client, int edge, bool portrait);

// For windows whose sizes change without an edge (SDL resize events): the width leads unless
// only the height changed. Returns the corrected size.
void CorrectWindowSize(int oldWidth, int oldHeight, int& width, int& height, bool portrait);

// The largest window side accepted when the display's size is unknown.
constexpr int kMaxWindowSide = 8192;

// Brings a window size read from the settings within what can be shown: each side at least
// the minimum client size and at most the display's (kMaxWindowSide when the display size is
// 0 or less, unknown). The display bound wins over the minimum on a display smaller than it.
void FitWindowToDisplay(int& width, int& height, int displayWidth, int displayHeight,
                        bool portrait);
