// Running and finalizing module tables.
#include "shell/ModuleRegistry.h"

#include "platform/QuitSignal.h"
#include "util/ExitStatus.h"
#include "util/Log.h"

#include <cstdlib>

// The cursor stops on the null row that ends the table, so a second call without a finalize in
// between starts nothing.
void InitializeModuleGroup(ModuleGroup& group)
{
    while (group.cursor->name != nullptr)
    {
        Printf("Initializing Module: %s\n", group.cursor->name);
        if (!group.cursor->init())
        {
            Printf("Module failed: %s\n", group.cursor->name);
            std::exit(ExitStatus::kModuleFailed);
        }
        QuitSignal::CheckDuringStartup(group.cursor->name);
        // Cursor and count advance together, only after init succeeded: a row that failed is never
        // counted as started.
        ++group.cursor;
        ++group.initializedCount;
    }
}

void FinalizeModuleGroup(ModuleGroup& group)
{
    while (group.initializedCount != 0)
    {
        // The cursor rests one past the last started row, so it steps back first: after three
        // starts it goes from 3 to row 2.
        --group.cursor;
        --group.initializedCount;
        if (group.cursor->finalize == nullptr)
            continue;
        Printf("Finalizing Module: %s\n", group.cursor->name);
        if (!group.cursor->finalize())
        {
            Printf("Module failed: %s\n", group.cursor->name);
            std::exit(ExitStatus::kModuleFailed);
        }
    }
}
