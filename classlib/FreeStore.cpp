#include "classlib/FreeStore.h"

#include <atomic>
#include <new>

namespace {
std::atomic<AFX_ALLOC_FAULT_HOOK> g_faultHook{nullptr};
}

void* AfxAllocBytes(std::size_t nBytes) {
    if (AFX_ALLOC_FAULT_HOOK hook = g_faultHook.load(std::memory_order_acquire)) {
        switch (hook(nBytes)) {
        case afxAllocReturnNull:
            return nullptr;
        case afxAllocThrow:
            throw std::bad_alloc();
        case afxAllocSucceed:
            break;
        }
    }
    return ::operator new[](nBytes);
}

void AfxFreeBytes(void* pBlock) noexcept {
    ::operator delete[](pBlock);
}

AFX_ALLOC_FAULT_HOOK AfxSetAllocFaultHook(AFX_ALLOC_FAULT_HOOK pfnHook) {
    return g_faultHook.exchange(pfnHook, std::memory_order_acq_rel);
}
