// A checked weak reference to an object: what scripts and long-lived holders keep.
#pragma once

#include <memory>

class Object;

// Holds a shared cell that the object clears in its destructor, so Get() answers null once
// the object is gone instead of leaving a dangling pointer. Cheap to copy.
class ObjectHandle
{
public:
    ObjectHandle() = default;
    explicit ObjectHandle(std::shared_ptr<Object*> cell) : m_cell(std::move(cell)) {}

    // The object while it lives, else null.
    Object* Get() const { return m_cell ? *m_cell : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectHandle& other) const { return Get() == other.Get(); }

private:
    std::shared_ptr<Object*> m_cell;
};
