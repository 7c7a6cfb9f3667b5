-- Bitmap fonts of the standard resolution: name, description file under DATA, scale.
fonts = {
    { name = "default", filepath = "fonts/sans_18.fnt" },
    { name = "title", filepath = "fonts/bold_30.fnt" },
    { name = "small", filepath = "fonts/sans_18.fnt", scale = 0.8 },
    { name = "body", alias = "default" },
    { name = "unicode", filepath = "fonts/unicode_18.fnt" },
}
