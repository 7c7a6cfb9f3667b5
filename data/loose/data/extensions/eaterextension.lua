-- Default parameters of EaterExtension; a blueprint's own entry overrides them key by key.
-- The eating zone: a circle of "radius" whose centre lies "length_forward" ahead of the eater
-- along its facing and "length_sideways" along the facing turned a quarter (down for an eater
-- facing right), world units. The eat motion's frames: eating counts from "windup_frames", the
-- bite comes after "frames_to_eat", and "excess_frames" more still count as eating.
EaterExtension = {
    length_forward = 0.0,
    length_sideways = 0.0,
    radius = 0.0,
    windup_frames = 0,
    frames_to_eat = 0,
    excess_frames = 0,
    sucks_food = false,
}
