#pragma once

// Counts the allocations this thread makes through operator new, and through malloc and its kin
// outside the sanitizer builds, while a scope is alive. The global operator new and malloc are
// replaced for this in AllocationCounter.cpp, which only the suites that count allocations link
// (tavrel_add_test_suite (name COUNTS_ALLOCATIONS)).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    int allocations() const;

private:
    int countAtStart;
    bool wasArmed;
};
