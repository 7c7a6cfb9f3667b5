-- What the Creator makes resident before a level shows: per blueprint, the animations it
-- plays and the blueprints it can spawn; then the animations of every level, of the editor
-- and of play.
objects = {
    { blueprint = "hero", animations = { "hero/curl.anim", "hero/jump_begin.anim" } },
    -- The nest lets a flyer out when the level runs.
    { blueprint = "nest", dependencies = { "flyer" } },
}

common = {}

editor = {}

game = {}
