-- Test fonts: every glyph 10 units wide, lines 20 units high. "unicode" also draws
-- e-acute, the euro sign and one emoji; neither draws CJK.
fonts = {
    { name = "default", filepath = "fonts/mono.fnt" },
    { name = "unicode", filepath = "fonts/mono_unicode.fnt" },
}
