-- A rubber ball: bouncy, rolls along slopes, counts its bounces from collision reports.
ObjectData = {
    DoesNotMove = false,
    DoesNotAnimate = true,
    Extensions = {
        LevelEditorExtension = {},
        RollingExtension = {},
        PhysicsExtension = { mass = 4.0, restitution = 0.6 },
    },
}

help_text_header = "Ball"
help_text = "A bouncy ball."

bounces = 0

function OnInit()
    bounces = 0
end

function OnReset()
    bounces = 0
end
