#pragma once
// Every heap allocation made by this benchmark executable is counted, so a benchmark can
// report how many happen per frame of steady play. With RESCATE_ALLOC_SITES=N in the
// environment, a benchmark that traces prints the N call stacks that allocated most.
#include <cstdint>

namespace rescate::bench {
uint64_t AllocCount();

bool AllocTraceWanted();
void AllocTraceStart();
void AllocTraceReport(const char* title);
}
