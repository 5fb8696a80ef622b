// Internal to the class library's window back end: the named properties that a host stores in the browser
// control (PutProperty) and reads back (GetProperty). Each value is the store's own deep copy of the variant
// put; names are compared exactly.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <string>
#include <utility>
#include <vector>

namespace qz::dispatch_internal {

class CNamedProperties {
public:
    CNamedProperties() = default;
    ~CNamedProperties();
    CNamedProperties(const CNamedProperties&) = delete;
    CNamedProperties& operator=(const CNamedProperties&) = delete;

    // Stores a copy of value under name, replacing what was stored there; the store is unchanged when the
    // variant cannot be copied (the copy's error).
    HRESULT Put(const std::u16string& name, const VARIANT& value);
    // A copy of the value stored under name into out, which is initialised first; out stays empty when
    // nothing is stored there.
    HRESULT CopyTo(const std::u16string& name, VARIANT* out) const;
    // Frees every value stored.
    void Clear();

private:
    const VARIANT* Find(const std::u16string& name) const;

    std::vector<std::pair<std::u16string, VARIANT>> m_properties;
};

} // namespace qz::dispatch_internal
