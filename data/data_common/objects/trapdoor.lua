-- A trapdoor: a ledge that is part of the ground while it is shut, so the hero walks across it
-- and things rest on it; it opens (and lets what stands on it fall) when the player clicks it or
-- presses left shift. A new run shuts it again.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        ClickableExtension = { use_zone_one = true },
        -- Its picture is its shape in the ground; being clickable keeps it in play.
        PlatformExtension = { base_image = "DATA:images/trapdoor.png" },
        PositionExtension = {},
        PhysicsExtension = { mass = 50.0, restitution = 0.0 },
    },
    MotionModel = {
        Motions = {
            { Name = "shut", Animations = {
                { Path = "DATA:images/trapdoor.anim", Name = "door", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/trapdoor.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/trapdoor.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "shut",
    },
}

help_text_header = "$3030"
help_text_tip = "$3130"
function OnInit()
    this:GetClickableExtension():SetHotkey(ClickableExtension.KEY_LShift)
end

function OnClick1()
    this:SetVisibility(false)
    this:EnableCollisions(false)
end
