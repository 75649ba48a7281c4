#pragma once

// Counts the allocations this thread makes through operator new while a scope is alive (the test
// program replaces the global operator new for this).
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
