// Counts the program's calls of operator new while a counter is alive (one at a time): a steady
// frame must not allocate. The replacement operators live in AllocationCounter.cpp, out of line, so
// no caller ever sees their malloc and free paired with a new or delete expression.
#pragma once

namespace numerge::platform::sdl::testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long Count() const;  // allocations since this counter was made
};

}  // namespace numerge::platform::sdl::testing
