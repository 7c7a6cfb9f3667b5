// The global allocation functions of the game executable, served by tracking heap 0.
// Linked into the game executable only; every form is replaced together so that any pointer
// from any form can be released by any other. Under AddressSanitizer the system allocator stays,
// so the sanitizer keeps seeing every allocation.
#include "util/Heap.h"

#include <cstddef>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VRIK_KEEP_SYSTEM_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VRIK_KEEP_SYSTEM_ALLOCATOR 1
#endif

#ifndef VRIK_KEEP_SYSTEM_ALLOCATOR
namespace
{
constexpr size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* TryAllocate(size_t size, size_t alignment) noexcept
{
    InitHeaps();
    return Heap::AllocateWithFallback(size, alignment, 0, "operator new");
}

// Never null: when the heap and the system both fail, the new-handler gets its chances and
// then std::bad_alloc is thrown.
void* Allocate(size_t size, size_t alignment)
{
    for (;;)
    {
        if (void* p = TryAllocate(size, alignment))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateNothrow(size_t size, size_t alignment) noexcept
{
    try
    {
        return Allocate(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

void* operator new(size_t size)
{
    return Allocate(size, kDefaultAlignment);
}
void* operator new[](size_t size)
{
    return Allocate(size, kDefaultAlignment);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNothrow(size, kDefaultAlignment);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateNothrow(size, kDefaultAlignment);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateNothrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateNothrow(size, static_cast<size_t>(alignment));
}

void operator delete(void* p) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete[](void* p) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete(void* p, size_t) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Heap::ReleaseAnywhere(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    Heap::ReleaseAnywhere(p);
}
#endif
