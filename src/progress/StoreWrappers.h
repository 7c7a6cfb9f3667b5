// The shell's thin calls into the store client that other subsystems use.
#pragma once

#include <cstdint>
#include <string>

// Starts the store client: the local store under the save root, or the neutral store.
void InitializeStore();
// The store user's id; 0 without a user.
uint64_t GetStoreUserId();
// The id as unsigned decimal text; "0" without a user.
std::string GetStoreUserIdString();
// Stores statistics and shuts the client down.
void ShutdownStore();
// Delivers the store's pending results, then carries out a pending wipe of the cloud files.
void RunStoreCallbacks();
// The store client's warning hook; the text is logged as text, never as a format.
void LogStoreWarning(int severity, const char* text);
