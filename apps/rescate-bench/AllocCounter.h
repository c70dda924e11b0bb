#pragma once
// Every heap allocation made by this benchmark executable is counted, so a benchmark can
// report how many happen per frame of steady play.
#include <cstdint>

namespace rescate::bench {
uint64_t AllocCount();
}
