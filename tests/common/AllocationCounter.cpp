/*
 * Counts heap allocations on the current thread by replacing the global operator new family and,
 * outside sanitizer builds, malloc and its kin, each reporting its requested size to note().
 * note() adds to thread-local totals only while armed. An AllocationCounter arms the thread when
 * built and reports the growth since the totals it saw then. The totals are never reset, so every
 * result is a difference.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Either detection route sets the same flag; with neither, the macro stays undefined and #if
  // reads it as 0, which picks the malloc-replacing branch.
  #define TAVREL_SANITIZER_OWNS_MALLOC 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TAVREL_SANITIZER_OWNS_MALLOC 1
#endif

namespace
{
    // Being thread_local, allocations on other threads never reach a counter here; frees are never
    // counted at all.
    thread_local bool armed = false;
    thread_local int count = 0;
    thread_local std::size_t byteCount = 0;

    void note (std::size_t size) noexcept
    {
        if (armed)
        {
            ++count;
            byteCount += size;
        }
    }
}

// The totals are taken before arming, so the counter's own construction adds nothing.
AllocationCounter::AllocationCounter() : countAtStart (count), bytesAtStart (byteCount), wasArmed (armed) { armed = true; }
// Restoring rather than clearing keeps an enclosing counter armed after an inner one ends; the
// outer one's results include the inner one's.
AllocationCounter::~AllocationCounter() { armed = wasArmed; }
// For example, 5 at construction and 8 now gives 3.
int AllocationCounter::allocations() const { return count - countAtStart; }
std::size_t AllocationCounter::bytes() const { return byteCount - bytesAtStart; }

#if TAVREL_SANITIZER_OWNS_MALLOC
// The sanitizers replace malloc themselves: only operator new is counted there.
namespace
{
    void* allocate (std::size_t size)
    {
        note (size);

        // A zero-size request asks for one byte, because operator new must return a non-null
        // pointer even for size 0, and malloc (0) may return null, which would throw here.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        // note() has already run, so a failed request still counts.
        throw std::bad_alloc();
    }

    void* allocateOrNull (std::size_t size) noexcept
    {
        note (size);
        return std::malloc (size == 0 ? 1 : size);
    }
}
#else
// malloc and its kin are counted too (JUCE's HeapBlock, and so its buffers, allocate with them);
// operator new goes through malloc and is counted there.
extern "C"
{
    // The C library's own entry points, which let the replacements below allocate without calling
    // themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size) { note (size); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size) { note (n * size); return __libc_calloc (n, size); }
    // Counted as a new allocation of the whole new size, whether the block grows, shrinks or p is
    // null.
    void* realloc (void* p, std::size_t size) { note (size); return __libc_realloc (p, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) { note (size); return __libc_memalign (alignment, size); }
    void* memalign (std::size_t alignment, std::size_t size) { note (size); return __libc_memalign (alignment, size); }

    int posix_memalign (void** p, std::size_t alignment, std::size_t size)
    {
        note (size);
        *p = __libc_memalign (alignment, size);
        // The count is already taken when this reports ENOMEM.
        return *p != nullptr ? 0 : ENOMEM;
    }
}

namespace
{
    // No note() here: the replaced malloc counts it, so each new is counted once.
    void* allocate (std::size_t size)
    {
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateOrNull (std::size_t size) noexcept
    {
        return std::malloc (size == 0 ? 1 : size);
    }
}
#endif

// Every ordinary form of new and delete goes through malloc and free, so they stay paired whatever
// the sanitizer's own versions do.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
// Every delete form frees with free to match allocate's malloc; the size and nothrow arguments are
// ignored.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
