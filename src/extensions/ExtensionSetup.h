// Puts this library's extension classes into the registry and its services into the objects.
#pragma once

class ExtensionRegistry;

// Installs the prototype factory of every extension kind (object/ExtensionType.h) before the
// module "Register Extensions" runs, and the object and script hooks the classes serve:
// the hit test's choice of mask, collision switches, alternative collision and the collision
// filter.
void InstallGameplayExtensions();
// Takes all of it back: the registry's next registration gives placeholders again.
void UninstallGameplayExtensions();
// Registers this library's class of every extension kind into the given registry (a bench's or
// a test's own), whatever factories are installed.
void RegisterGameplayExtensions(ExtensionRegistry& registry);
