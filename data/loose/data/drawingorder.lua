-- The order object types are drawn in, back to front.
DrawingOrder = {
    { name = "terrain" },
    { name = "platform" },
    { name = "box" },
    { name = "ball" },
}
