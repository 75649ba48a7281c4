#pragma once

#include <cstddef>

// Counts the allocations this thread makes through operator new, and their bytes, while a scope
// is alive. The
// global operator new is replaced for this in AllocationCounter.cpp, which only the suites that
// count allocations link (tavrel_add_test_suite (name COUNTS_ALLOCATIONS)).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    int allocations() const;
    std::size_t bytes() const;

private:
    int countAtStart;
    std::size_t bytesAtStart;
    bool wasArmed;
};
