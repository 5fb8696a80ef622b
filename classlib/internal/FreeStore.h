// The class library's free store: the allocator behind the class library's own objects (CObject's operator
// new, CString's text).
//
// AfxAllocBytes reports a failed allocation by throwing CMemoryException*
// (Quorvel_Zunta/classlib/Exception.h; the catcher ends it with Delete()), or by returning null when a fault
// hook asks for that; callers handle both. Memory from AfxAllocBytes goes back through AfxFreeBytes only.
//
// Why a second allocator beside util/internal/Allocation.h: the two have different contracts
// and sit on different floors. This one throws, as a class-library host expects of its allocations, and
// lives in the class library. The module's bottom floor (the packet queue) reports failure as a result,
// never by an exception, and does not depend on the class library, so it allocates through
// util/internal/Allocation.h. Each has its own fault seam because each is compiled into a
// different binary.
#pragma once

#include "Quorvel_Zunta/Export.h"

#include <cstddef>

CLASSLIB_API void* AfxAllocBytes(std::size_t nBytes);
CLASSLIB_API void AfxFreeBytes(void* pBlock) noexcept;

// Test seam: a hook asked before every allocation. It answers how the allocation of nBytes is to go.
enum AfxAllocOutcome {
    afxAllocSucceed = 0, // allocate as usual
    afxAllocReturnNull,  // fail by returning null
    afxAllocThrow,       // fail by throwing CMemoryException*
};
typedef AfxAllocOutcome (*AFX_ALLOC_FAULT_HOOK)(std::size_t nBytes);

// Installs the hook (null removes it) and returns the one it replaces. Process-wide; tests only.
CLASSLIB_API AFX_ALLOC_FAULT_HOOK AfxSetAllocFaultHook(AFX_ALLOC_FAULT_HOOK pfnHook);
