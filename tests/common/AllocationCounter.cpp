#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool armed = false;
    thread_local int count = 0;
    thread_local std::size_t byteCount = 0;

    void note (std::size_t size)
    {
        if (armed)
        {
            ++count;
            byteCount += size;
        }
    }

    void* allocate (std::size_t size)
    {
        note (size);

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateOrNull (std::size_t size) noexcept
    {
        note (size);
        return std::malloc (size == 0 ? 1 : size);
    }
}

AllocationCounter::AllocationCounter() : countAtStart (count), bytesAtStart (byteCount), wasArmed (armed) { armed = true; }
AllocationCounter::~AllocationCounter() { armed = wasArmed; }
int AllocationCounter::allocations() const { return count - countAtStart; }
std::size_t AllocationCounter::bytes() const { return byteCount - bytesAtStart; }

// Every ordinary form of new and delete goes through malloc and free, so they stay paired whatever
// the sanitizer's own versions do.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
