#pragma once

#include <cstddef>

// Counts the allocations this thread makes, and their bytes, while a scope is alive: through
// operator new, and through malloc and its kin outside the sanitizer builds. The global operator
// new and malloc are replaced for this in AllocationCounter.cpp, which only the suites that count
// allocations link (tavrel_add_test_suite (name COUNTS_ALLOCATIONS)).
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
