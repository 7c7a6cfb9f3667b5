// The World's services over the engine's services the module tables hold.
#pragma once

#include <memory>

struct ModuleServices;
class WorldServices;

// Over the tables' references (kept by reference: the repository, the sprite manager and its
// textures, the graphics engine and the rest the World drives) and the text printer; each call
// does nothing when its service does not exist.
std::unique_ptr<WorldServices> CreateEngineWorldServices(const ModuleServices& modules);
