// Ordered tables of named modules that start and stop the engine's services.
#pragma once

struct ModuleServices;

struct ModuleEntry
{
    const char* name; // null ends a table
    bool (*init)();
    bool (*finalize)(); // null when the module needs no shutdown step
};

// The cursor always points just past the last initialised row.
struct ModuleGroup
{
    const ModuleEntry* table;
    const ModuleEntry* cursor;
    int initializedCount;

    explicit ModuleGroup(const ModuleEntry* t) : table(t), cursor(t), initializedCount(0) {}
};

// Runs the group forward from its cursor, logging "Initializing Module: <name>". A module
// whose init fails ends the process with ExitStatus::kModuleFailed; its name is the last log
// line.
void InitializeModuleGroup(ModuleGroup& group);
// Finalizes the initialised rows backward; rows without a finalizer are passed silently.
void FinalizeModuleGroup(ModuleGroup& group);

// Each start answers the tables' references (ModuleServices): what its caller is handed.
const ModuleServices& InitializeCoreModules();
const ModuleServices& InitializeGameModules();
// The game table, then the core table, each in reverse order.
void FinalizeAllModules();
// The services to run a level with no window, sound or network (the replay runner).
const ModuleServices& InitializeHeadlessModules();
void FinalizeHeadlessModules();
// The headless services with the graphics engine's window (the level preview renderer).
const ModuleServices& InitializePreviewModules();
void FinalizePreviewModules();
