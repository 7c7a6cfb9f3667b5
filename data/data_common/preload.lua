-- What the Creator makes resident before a level shows: per blueprint, the animations it
-- plays and the blueprints it can spawn; then the animations of every level, of the editor
-- and of play.
objects = {
    { blueprint = "hero", animations = { "hero/curl.anim", "hero/jump_begin.anim" } },
}

common = {}

editor = {}

game = {}
