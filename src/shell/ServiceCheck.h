// Whether the running game serves every hook and module with its real service: after the
// module tables have started, each hook the Object library calls and each module's service
// is looked at, and those answering neutrally (an empty hook, a missing service, a placeholder
// extension class, an empty script library slot) are named.
#pragma once

#include <string>
#include <vector>

struct ModuleServices;

// The names of the hooks and of the module tables' services (the references given) that answer
// neutrally now, in a fixed order.
std::vector<std::string> FindNeutralServices(const ModuleServices& modules);
// "-checkservices": starts the core and game module tables as the game does, prints one line
// "neutral: <name>" for each neutral service and a closing count, stops the modules.
// ExitStatus::kSuccess when every service is real, kCommandFailed otherwise, kDisplayFailed when
// SDL cannot start.
int RunServiceCheckCommand();
