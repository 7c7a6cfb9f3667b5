-- The order object types are drawn in, back to front.
DrawingOrder = {
    { name = "terrain" },
    { name = "platform" },
    { name = "terrain_floor" },
    { name = "terrain_ramp20" },
    { name = "terrain_ramp44" },
    { name = "terrain_ramp46" },
    { name = "terrain_wall" },
    { name = "terrain_cliff" },
    { name = "box" },
    { name = "shifter" },
    { name = "ball" },
    { name = "roller" },
    { name = "balloon" },
    { name = "flyer" },
    { name = "walker" },
    { name = "hero" },
}
