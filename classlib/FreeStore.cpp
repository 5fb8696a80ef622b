/*
 * Allocates and frees raw byte blocks with array new and delete, after first checking whether a
 * simulated fault should make the request return null or throw.
 */
#include "classlib/internal/FreeStore.h"

#include "Quorvel_Zunta/classlib/Exception.h"

#include <new>

void* AfxAllocBytes(std::size_t nBytes) {
    switch (qz::support_internal::AllocationFaultOutcome(nBytes)) {
    case afxAllocReturnNull:
        return nullptr;
    case afxAllocThrow:
        // Throws, so control does not fall into the success case.
        AfxThrowMemoryException();
    case afxAllocSucceed:
        break;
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
    return qz::support_internal::SetAllocationFaultHook(pfnHook);
}
