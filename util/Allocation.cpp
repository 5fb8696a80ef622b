#include "util/internal/Allocation.h"

#include <atomic>
#include <new>

namespace qz::support_internal {

namespace {
std::atomic<AllocationFaultHook> g_faultHook{nullptr};
} // namespace

void* TryAllocate(std::size_t nBytes) noexcept {
    if (AllocationFaultHook hook = g_faultHook.load(std::memory_order_acquire)) {
        if (hook(nBytes)) {
            return nullptr;
        }
    }
    return ::operator new[](nBytes, std::nothrow);
}

void Release(void* pBlock) noexcept {
    ::operator delete[](pBlock);
}

AllocationFaultHook SetAllocationFaultHook(AllocationFaultHook pfnHook) noexcept {
    return g_faultHook.exchange(pfnHook, std::memory_order_acq_rel);
}

} // namespace qz::support_internal
