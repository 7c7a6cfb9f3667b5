-- Bitmap fonts of the high resolution: the same names at twice the pixel size.
fonts = {
    { name = "default", filepath = "fonts/sans_36.fnt", scale = 0.5 },
    { name = "title", filepath = "fonts/bold_60.fnt", scale = 0.5 },
    { name = "small", filepath = "fonts/sans_36.fnt", scale = 0.4 },
    { name = "body", alias = "default" },
    { name = "unicode", filepath = "fonts/unicode_18.fnt" },
}
