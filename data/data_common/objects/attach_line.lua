-- An attachable for the "holder_line" holders (its attachment type names their blueprint):
-- it must be fixed onto one, takes its place (and facing) on the holder's shape, and never
-- collides with its holder.
ObjectData = {
    DoesNotMove = true,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        CanBeAttachedExtension = { attacheable_type = "holder_line", must_be_attached = true, force_facing = true },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "part", Animations = {
                { Path = "DATA:images/attach/attach_line.anim", Name = "part", MinFreq = 0, MaxFreq = 0 } } },
            -- The toolbar's looks: the item itself, and its outline once it is taken.
            { Name = "toolbar", Animations = {
                { Path = "DATA:images/attach/attach_line.anim", Name = "icon", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "outline", Animations = {
                { Path = "DATA:images/outlines/attach_line.anim", Name = "edge", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "part",
    },
}

help_text_header = "$3002"
help_text_tip = "$3102"
function OnInit()
end
