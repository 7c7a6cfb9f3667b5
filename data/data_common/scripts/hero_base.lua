-- What every hero shares, the plain hero and the three emotion heroes: it rises and walks on by
-- itself after every landing, climbs slopes up to 45 degrees and turns back from steeper ones,
-- jumps at cliffs, lands, can be knocked over by moving things, and curls up (a round collision
-- shape) while it falls. A hero's blueprint includes this file and takes its ObjectData from
-- HeroObjectData or EmotionHeroObjectData.

-- One motion of a single animation: DATA:animations/<folder>/<file>.anim, played as `animation`.
local function motion(folder, name, file, animation)
    return { Name = name, Animations = {
        { Path = "DATA:animations/" .. folder .. "/" .. file .. ".anim", Name = animation, MinFreq = 0, MaxFreq = 0 } } }
end

-- The ObjectData of a hero drawn in DATA:animations/<folder>/. `more` lists further extensions
-- as { name, settings } pairs, added after the shared ones in that order; with `eats`, the hero
-- has an "eat" motion.
function HeroObjectData(folder, more, eats)
    local extensions = {
        LevelEditorExtension = { main_character = true },
        WalkingExtension = {
            speed = 2.0,
            walking_offset = 28.0,
            -- A pixel ramp steps one unit per column over short stretches: 44 degrees reads up
            -- to 45 there, 46 degrees from 45 up. Half a degree above keeps them apart.
            max_degrees = 45.5,
            doesJump = true,
            autoWalks = true,
            isHit = true,
            hit_speed_threshold = 4.0,
            jump_force_x = 2250.0,
            jump_force_y = -5400.0,
            trip_force_x = 900.0,
            trip_force_y = -900.0,
            min_fall_time = 0.3,
            alt_falling_collision_anim = "curl",
        },
        AltCollisionExtension = {},
        FlippableExtension = {},
        PositionExtension = {},
        PhysicsExtension = { mass = 8.0, restitution = 0.0 },
    }
    for _, extension in ipairs(more or {}) do extensions[extension[1]] = extension[2] end
    local motions = {
        motion(folder, "standing", "standing", "breathe"),
        motion(folder, "walking", "walking", "stride"),
        motion(folder, "rise", "rise", "rise"),
        motion(folder, "jump_begin", "jump_begin", "crouch"),
        motion(folder, "jump_end", "jump_end", "leap"),
        motion(folder, "switch", "switch", "turn"),
        motion(folder, "knock", "knock", "tumble"),
    }
    if eats then motions[#motions + 1] = motion(folder, "eat", "eat", "bite") end
    motions[#motions + 1] = motion(folder, "alt_collision", "curl", "curl")
    return {
        DoesNotMove = false,
        DoesNotAnimate = false,
        Extensions = extensions,
        MotionModel = { Motions = motions, DefaultAnimation = "standing" },
    }
end

-- The hero of an emotion ("happy", "scared" or "angry"), drawn in DATA:animations/vrik_<emotion>/:
-- it eats food in a zone ahead of its feet; its jaw reaches the ground on frames 2 and 3 of
-- "eat", and food it touched then is swallowed.
function EmotionHeroObjectData(emotion)
    return HeroObjectData("vrik_" .. emotion, {
        { "EmotionExtension", { emotion = emotion } },
        { "EaterExtension", {
            length_forward = 14.0,
            length_sideways = 20.0,
            radius = 8.0,
            windup_frames = 0,
            frames_to_eat = 2,
            excess_frames = 6,
        } },
    }, true)
end
