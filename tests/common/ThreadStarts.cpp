/*
 * Stands in for pthread_create: while the atomic flag from setFailing is set, every thread start
 * answers EAGAIN; otherwise the call goes on to the system's function.
 */
#include "common/ThreadStarts.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
    std::atomic<bool> failing { false };
}

void ThreadStarts::setFailing (bool shouldFail)
{
    failing = shouldFail;
}

extern "C" int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*start) (void*), void* argument) noexcept
{
    using Create = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
    // Looked up once, on the first call: the sanitizer's interceptor if one is linked, else the
    // next pthread_create after this one.
    static const auto systemCreate = []
    {
        if (auto* sanitizers = dlsym (RTLD_DEFAULT, "__interceptor_pthread_create"))
            return reinterpret_cast<Create> (sanitizers);

        return reinterpret_cast<Create> (dlsym (RTLD_NEXT, "pthread_create"));
    }();

    return failing ? EAGAIN : systemCreate (thread, attributes, start, argument);
}
