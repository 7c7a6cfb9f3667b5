// Functions bound through the script bridge take and return game objects directly: the Object
// library registers Object as a weak class, so Object* and Object& parameters accept its
// objects (nil for null pointers; a removed object is the error "the Object no longer
// exists"), ObjectHandle parameters receive the handle, and Object* results reach the script
// as weak objects. Include this with the bridge when binding such functions.
#pragma once

#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "script/Bind.h"
