// The extension registry: creates object extensions by class name.
#pragma once

class ExtensionRegistry
{
public:
    static ExtensionRegistry* GetInstance() { return s_instance; }

private:
    static ExtensionRegistry* s_instance;
    friend bool CreateExtensionRegistry();
    friend bool DestroyExtensionRegistry();
};

bool CreateExtensionRegistry();
bool DestroyExtensionRegistry();
