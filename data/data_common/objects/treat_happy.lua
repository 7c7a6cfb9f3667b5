-- A treat that any of the three heroes eats; eating it adds 400 to the hero's happy emotion
-- (three in a row pass the threshold of 1000 and change the hero unless it is happy already).
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        EdibleExtension = {
            Eaters = { "vrik_happy", "vrik_scared", "vrik_angry", "vortex" },
            emotion_name = "happy",
            emotion_value = 400,
            eaten_sound = "Vrik2/Vrk/General/eat",
        },
        PositionExtension = {},
        PhysicsExtension = { mass = 1.0, restitution = 0.1 },
    },
    MotionModel = {
        Motions = {
            { Name = "treat", Animations = {
                { Path = "DATA:images/treats/treat_happy.anim", Name = "treat", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/treats/treat_happy_icon.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/treat_happy.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "treat",
    },
}

help_text_header = "$3033"
help_text_tip = "$3133"
function OnInit()
end
