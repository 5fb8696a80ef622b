// The layer's thread ids: one per thread, given on first use, never 0.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <atomic>

namespace qz::layer_internal {

inline std::atomic<DWORD> g_lastThreadId{0};

inline DWORD NewThreadId() {
    DWORD id;
    do {
        id = g_lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1;
    } while (id == 0);
    return id;
}

// initial-exec: read on every critical-section call, so it must not go through __tls_get_addr.
inline __attribute__((tls_model("initial-exec"))) thread_local DWORD t_threadId = 0;

inline DWORD CurrentThreadId() {
    DWORD id = t_threadId;
    if (id == 0) {
        id = t_threadId = NewThreadId();
    }
    return id;
}

} // namespace qz::layer_internal
