// Internal to the class library: the reference count of a COM object, for the objects the class library
// implements itself (the OLE container's site on Windows, the browser control's dispatch object on Linux).
//
// RefCounted<I1, I2, ...> derives from the interfaces in the order given, so each keeps its own vtable as
// the interface declares it, and supplies their AddRef and Release with the interfaces' calling convention.
// The object starts with one reference, its creator's, and deletes itself when the last one is released.
// The derived class supplies QueryInterface and the interfaces' other members.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <atomic>

namespace qz::com_internal {

// The system's interface declarations have public non-virtual destructors; objects behind them end by
// Release, never by delete through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <class... Interfaces>
class RefCounted : public Interfaces... {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> m_refs{1};
};

#pragma GCC diagnostic pop

} // namespace qz::com_internal
