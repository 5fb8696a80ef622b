#include "classlib/internal/NamedProperties.h"

namespace qz::dispatch_internal {

CNamedProperties::~CNamedProperties() {
    Clear();
}

HRESULT CNamedProperties::Put(const std::u16string& name, const VARIANT& value) {
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, &value);
    if (FAILED(hr)) {
        return hr;
    }
    if (auto* existing = const_cast<VARIANT*>(Find(name))) {
        VariantClear(existing);
        *existing = copy;
    } else {
        m_properties.emplace_back(name, copy);
    }
    return S_OK;
}

HRESULT CNamedProperties::CopyTo(const std::u16string& name, VARIANT* out) const {
    VariantInit(out);
    const VARIANT* value = Find(name);
    return value ? VariantCopy(out, value) : S_OK;
}

void CNamedProperties::Clear() {
    for (auto& property : m_properties) {
        VariantClear(&property.second);
    }
    m_properties.clear();
}

const VARIANT* CNamedProperties::Find(const std::u16string& name) const {
    for (const auto& property : m_properties) {
        if (property.first == name) {
            return &property.second;
        }
    }
    return nullptr;
}

} // namespace qz::dispatch_internal
