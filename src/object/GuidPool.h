// The pool of object GUIDs: the numbers 1 to 20000, handed out lowest free first.
#pragma once

// One process-wide pool, kept as a free list ordered by GUID so that a level file can ask for
// the GUIDs its objects had when it was saved. Main thread only; not locked.
namespace GuidPool
{
// Number of GUIDs; GUID g stands for entry g - 1. 0 is never a valid GUID ("no object").
constexpr int Capacity = 20000;

// Takes the lowest free GUID. 0 (with a warning) when every GUID is in use.
int TakeHead();
// Takes the requested GUID when it is free; otherwise the lowest free GUID, with the warning
// "Failed to allocate GUID %d, defaulting to %d". 0 when the pool is exhausted.
int Allocate(int guid);
// Returns a GUID to the pool. Out-of-range or already free GUIDs are ignored.
void Release(int guid);
// The first free GUID above n (entries n .. Capacity - 1, i.e. GUIDs n + 1 ...), 0 when none.
int FindFreeAfter(int n);

bool IsFree(int guid);
int CountFree();
// Back to the start state: every GUID free. For tests and a fresh manager.
void ResetAll();
} // namespace GuidPool
