-- A holder with the "point" attach shape: attachables of the type "point" fix onto it.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        CanHaveThingsAttachedExtension = { attacheable_type = "point", shape = "point", attachment_distance = 40.0 },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "holder", Animations = {
                { Path = "DATA:images/attach/holder_point.anim", Name = "holder", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/attach/holder_point.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/holder_point.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "holder",
    },
}

help_text_header = "$3016"
help_text_tip = "$3116"
function OnInit()
end
