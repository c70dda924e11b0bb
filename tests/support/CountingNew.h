#pragma once
// Counts the test program's own heap allocations while a test asks. Linking CountingNew.cpp
// replaces every form of the global operator new and delete (plain, array, sized, aligned,
// nothrow) with malloc and free, so memory from any form is released by a matching one,
// including the GL driver's, and the sanitizers see no new/delete mismatch.
#include <cstdint>

namespace rescate::test {

void StartCountingAllocations();  // resets the count
// Stops and returns the allocations since the start.
int64_t StopCountingAllocations();

}  // namespace rescate::test
