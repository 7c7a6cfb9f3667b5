-- A holder with the "arc" attach shape: attachables of the type "arc" fix onto it.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = { rotate_divisions = 0 },
        CanHaveThingsAttachedExtension = { attacheable_type = "arc", shape = "arc", x_radius = 40.0, y_radius = 40.0, start_angle = 0.0, end_angle = 3.1415927 },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "holder", Animations = {
                { Path = "DATA:images/attach/holder_arc.anim", Name = "holder", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/attach/holder_arc.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/holder_arc.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "holder",
    },
}

help_text_header = "$3014"
help_text_tip = "$3114"
function OnInit()
end
