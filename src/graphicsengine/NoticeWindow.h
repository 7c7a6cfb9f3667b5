// A small window of the game's own that shows a message to the player where the desktop's
// message box cannot be drawn (SDL's X11 box needs the X server's core fonts, which a fresh
// system or an XWayland server may lack). It draws on the window's own surface, without OpenGL,
// with the game's default bitmap font.
#pragma once

#include "graphicsengine/BitmapFontFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gfx
{
// A bitmap font as the notice draws it: the description and its one page, decoded (the page's
// four channels are four alpha masks, a quarter of the doubled glyph coordinates each).
struct NoticeFont
{
    BitmapFontFile file;
    int pageSize = 0;
    std::vector<uint8_t> page; // pageSize x pageSize RGBA
};

// The default font of the font list ("fonts/fonts.lua") in the resource archive at the path
// (the game folder's common archive). False, with a warning, when it cannot be read.
[[nodiscard]] bool LoadNoticeFont(const std::string& archive, NoticeFont& out);

// The message's lines as the font lays them out at most maxWidth pixels wide: broken at the
// text's line ends, and between words where a line would be wider (a word wider than the
// whole line stands on a line of its own).
std::vector<std::u16string> LayOutNoticeText(const NoticeFont& font, const std::string& utf8,
                                             int maxWidth);

// Shows the message in a window with the title and an OK button until the player answers it
// (OK, Return, Space or Escape, or closing the window). SDL's video must be running. False
// when the window could not be made or the font could not be read: nothing was shown.
bool ShowNoticeWindow(const std::string& title, const std::string& text,
                      const std::string& archive = "data_common.zelp");
} // namespace gfx
