// The failures that the test seam QzInjectFault (TestSeams.h) asks the layer's calls to report.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <atomic>

namespace qz::layer_internal {

inline std::atomic<LONG> g_failCreateEvent{0};
inline std::atomic<LONG> g_failBeginThread{0};

// Takes one injected failure, if any is left.
inline bool Fails(std::atomic<LONG>& remaining) {
    LONG left = remaining.load();
    while (left > 0) {
        if (remaining.compare_exchange_weak(left, left - 1)) {
            return true;
        }
    }
    return false;
}

} // namespace qz::layer_internal
