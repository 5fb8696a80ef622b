// Allocation for the code of the bottom floors (the packet queue's buffer): the C++ free store, with failure
// reported as a null result, never by an exception; and the one shape of the free stores' fault seams.
//
// A seam is the binary's own: qz_support is a static library, linked into the module, into the class library
// (whose free store, classlib/internal/FreeStore.h, asks the same seam) and into a test that links the code
// it tests, so a hook set through one binary governs the allocations of the copy of the code that binary
// holds. Thread-safe.
//
// The class library's allocator throws CMemoryException* as a class-library host expects; the code here must
// not throw and must not depend on the class library, hence two allocators over one seam.
#pragma once

#include <cstddef>

// Test seam: a hook asked before every allocation of a free store, which answers how the allocation of
// nBytes is to go. The names are the class library's, as its exported AfxSetAllocFaultHook carries them.
enum AfxAllocOutcome {
    afxAllocSucceed = 0, // allocate as usual
    afxAllocReturnNull,  // fail by returning null
    afxAllocThrow,       // fail by throwing CMemoryException*; a free store that never throws returns null
};
typedef AfxAllocOutcome (*AFX_ALLOC_FAULT_HOOK)(std::size_t nBytes);

namespace qz::support_internal {

// A block of at least nBytes (nBytes may be 0), or null when the free store has none or the fault hook
// fails the allocation. Never throws. The block goes back through Release only.
void* TryAllocate(std::size_t nBytes) noexcept;

// Returns a block from TryAllocate; null is ignored.
void Release(void* pBlock) noexcept;

// Installs the binary's fault hook (null removes it) and returns the one it replaces.
AFX_ALLOC_FAULT_HOOK SetAllocationFaultHook(AFX_ALLOC_FAULT_HOOK pfnHook) noexcept;

// What the installed hook answers for an allocation of nBytes; afxAllocSucceed when none is installed.
AfxAllocOutcome AllocationFaultOutcome(std::size_t nBytes) noexcept;

} // namespace qz::support_internal
