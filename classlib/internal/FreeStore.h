// The class library's free store: the allocator behind the class library's own objects (CObject's operator
// new, CString's text).
//
// AfxAllocBytes reports a failed allocation by throwing CMemoryException*
// (Quorvel_Zunta/classlib/Exception.h; the catcher ends it with Delete()), or by returning null when the
// fault hook asks for that; callers handle both. Memory from AfxAllocBytes goes back through AfxFreeBytes
// only.
//
// Why a second allocator beside util/internal/Allocation.h: this one throws, as a class-library host expects
// of its allocations, and lives in the class library; the module's bottom floor (the packet queue) reports
// failure as a result and does not depend on the class library. Both ask the same fault seam, whose hook
// (AFX_ALLOC_FAULT_HOOK) util/internal/Allocation.h describes.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "util/internal/Allocation.h"

#include <cstddef>

CLASSLIB_API void* AfxAllocBytes(std::size_t nBytes);
CLASSLIB_API void AfxFreeBytes(void* pBlock) noexcept;

// Installs the class library's fault hook (null removes it) and returns the one it replaces. Process-wide;
// tests only.
CLASSLIB_API AFX_ALLOC_FAULT_HOOK AfxSetAllocFaultHook(AFX_ALLOC_FAULT_HOOK pfnHook);
