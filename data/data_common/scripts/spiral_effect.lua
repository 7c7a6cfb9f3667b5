-- The spiral an eater sucks food in with: the food's glow spins and shrinks into the eater's
-- mouth. Each food's spiral (effects/spiral/<blueprint>.lua) includes this file and sets
-- Effect = SpiralEffect(colour, size): the glow's tint { r, g, b, alpha } and its scale.
function SpiralEffect(colour, size)
    return {
        FXType = "Spiral",
        Data = {
            life = 0.8,
            spawn_number = 1,
            angle_inc = 0.35,
            shrinking_coeff = 0.04,
            Particles = {
                animation = "DATA:effects/glow.anim",
                modulate = colour,
                scale = { size, size },
                life = 0.8,
                fade = "linear",
                particle_placement = FXParticle.MIDGROUND,
            },
        },
    }
end
