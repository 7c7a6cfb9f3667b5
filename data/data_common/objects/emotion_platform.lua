-- An emotion platform: a ledge that is there only for one of the hero's moods. While the hero
-- has the platform's emotion it is solid and coloured; otherwise it fades to its "inactive"
-- picture and lets everything through. The level sets its emotion ("current_emotion").
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = false,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        -- The first mood's ledge until the level or the toolbar sets the ledge's mood, so a ledge
        -- made from the blueprint alone looks and collides as the ledge it is.
        PlatformExtension = { base_image = "DATA:Animations/Platforms/happy.png" },
        EmotionPlatformExtension = { emotions = { "happy.png", "scared.png", "angry.png" } },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "platform", Animations = {
                { Path = "DATA:animations/platforms/happy.anim", Name = "ledge", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "inactive", Animations = {
                { Path = "DATA:animations/platforms/inactive.anim", Name = "faded", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:animations/platforms/happy.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/happy.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "platform",
    },
}

help_text_header = "$3009"
help_text_tip = "$3109"
function OnInit()
end
