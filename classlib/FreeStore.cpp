#include "classlib/internal/FreeStore.h"

#include "Quorvel_Zunta/classlib/Exception.h"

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
            AfxThrowMemoryException();
        case afxAllocSucceed:
            break;
        }
    }
    try {
        return ::operator new[](nBytes);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException(); // the class library reports every failed allocation the same way
    }
}

void AfxFreeBytes(void* pBlock) noexcept {
    ::operator delete[](pBlock);
}

AFX_ALLOC_FAULT_HOOK AfxSetAllocFaultHook(AFX_ALLOC_FAULT_HOOK pfnHook) {
    return g_faultHook.exchange(pfnHook, std::memory_order_acq_rel);
}
