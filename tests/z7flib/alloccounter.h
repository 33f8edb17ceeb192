#pragma once
// Counts what operator new hands out on this thread while a counter lives:
// the ride-file tests see whether a load copies its data, and how large the
// largest single request of a load of damaged data is.
#include <cstddef>

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Bytes requested since construction, all requests together.
    std::size_t Bytes() const;
    // The largest single request since construction.
    std::size_t Largest() const;
};
