// Persistent storage: the save folder, and cloud files in the store's remote storage.
#pragma once

#include <string>

class PersistentStorage
{
public:
    // Creates the save folders (failures are ignored; later writes report them).
    explicit PersistentStorage(int unused = 0);
    virtual ~PersistentStorage();
    static PersistentStorage* GetInstance() { return s_instance; }

    const std::string& GetSaveRoot() const { return m_saveRoot; }
    // Deletes every cloud file.
    void DeleteAll();

private:
    static PersistentStorage* s_instance;
    friend void CreatePersistentStorage();
    friend void DeletePersistentStorage();
    std::string m_saveRoot;
};

void CreatePersistentStorage();
void DeletePersistentStorage();
