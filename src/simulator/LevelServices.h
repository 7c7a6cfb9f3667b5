// The services a running level borrows from its owner (the World's modules, a runner's, a test
// fixture's), handed in when the level is made instead of looked up by its step. Each outlives
// the level; a null one is answered neutrally.
#pragma once

class MessageRouter;

struct LevelServices
{
    // The world events the objects post (a sound, a scare), handed to their listeners once a
    // step. Null: nothing is handed out.
    MessageRouter* messages = nullptr;
};
