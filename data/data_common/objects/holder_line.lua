-- A holder with the "line" attach shape: attachables of the type "line" fix onto it.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        CanHaveThingsAttachedExtension = { attacheable_type = "line", shape = "line", y_radius = 10.0 },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "holder", Animations = {
                { Path = "DATA:images/attach/holder_line.anim", Name = "holder", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/attach/holder_line.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/holder_line.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "holder",
    },
}

help_text_header = "$3015"
help_text_tip = "$3115"
function OnInit()
end
