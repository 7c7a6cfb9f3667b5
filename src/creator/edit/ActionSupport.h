// Helpers the Creator's undoable actions share.
#pragma once

#include "extensions/LevelEditorExtension.h"
#include "math/Fixed.h"
#include "object/Object.h"
#include "object/ObjectStore.h"

#include <cstdint>

// `value` * 2^32 truncated toward zero, as the actions store editor angles and offsets.
inline Fixed Truncated(float value)
{
    return Fixed::FromRaw(static_cast<int64_t>(static_cast<double>(value) * 4294967296.0));
}

// The object's level editor extension, or null (also for a null object).
inline LevelEditorExtension* EditorOf(Object* object)
{
    return object ? object->GetExtension<LevelEditorExtension>() : nullptr;
}

// Deletes the object in the store that owns it (the level's, or the one it was made into before
// it joined a level); an object no store owns is left alone.
inline void RemoveFromItsStore(Object* object)
{
    if (ObjectStore* store = ObjectStore::OwnerOf(object))
        store->Remove(object);
}
