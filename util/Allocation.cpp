#include "util/internal/Allocation.h"

#include <atomic>
#include <new>

namespace qz::support_internal {

namespace {
std::atomic<AFX_ALLOC_FAULT_HOOK> g_faultHook{nullptr};
} // namespace

AfxAllocOutcome AllocationFaultOutcome(std::size_t nBytes) noexcept {
    const AFX_ALLOC_FAULT_HOOK hook = g_faultHook.load(std::memory_order_acquire);
    return hook ? hook(nBytes) : afxAllocSucceed;
}

void* TryAllocate(std::size_t nBytes) noexcept {
    if (AllocationFaultOutcome(nBytes) != afxAllocSucceed) {
        return nullptr;
    }
    return ::operator new[](nBytes, std::nothrow);
}

void Release(void* pBlock) noexcept {
    ::operator delete[](pBlock);
}

AFX_ALLOC_FAULT_HOOK SetAllocationFaultHook(AFX_ALLOC_FAULT_HOOK pfnHook) noexcept {
    return g_faultHook.exchange(pfnHook, std::memory_order_acq_rel);
}

} // namespace qz::support_internal
