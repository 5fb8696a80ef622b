// Allocation for the code of the bottom floors (the packet queue's buffer): the C++ free store, with failure
// reported as a null result, never by an exception, and a fault seam that the tests own.
//
// The seam is the binary's own: qz_support is a static library, linked into the module (and into a test
// that links the code it tests), so a hook set by a program governs the allocations of the copy of the code
// that program holds. Thread-safe.
//
// The class library has an allocator of its own (classlib/internal/FreeStore.h), which throws
// CMemoryException* as a class-library host expects; the code here must not throw and must not depend on the
// class library, hence two.
#pragma once

#include <cstddef>

namespace qz::support_internal {

// A block of at least nBytes (nBytes may be 0), or null when the free store has none or the fault hook says
// so. Never throws. The block goes back through Release only.
void* TryAllocate(std::size_t nBytes) noexcept;

// Returns a block from TryAllocate; null is ignored.
void Release(void* pBlock) noexcept;

// Test seam: asked before every TryAllocate; true makes that allocation fail. Installs the hook (null removes
// it) and returns the one it replaces.
using AllocationFaultHook = bool (*)(std::size_t nBytes);
AllocationFaultHook SetAllocationFaultHook(AllocationFaultHook pfnHook) noexcept;

} // namespace qz::support_internal
