// A checked weak reference to an object: what scripts and long-lived holders keep.
#pragma once

#include "util/WeakHandle.h"

class Object;

// Get() answers null once the object is deleted. Cheap to copy.
using ObjectHandle = Util::WeakHandle<Object>;
