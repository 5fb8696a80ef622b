// Internal to the class library's GTK back end: the dispatch interface of the Web Browser control on Linux.
// It answers the dispatch identifiers of the browser interface that WebKit can serve, over the control's
// site (WebKitSite_gtk.h); everything else answers DISP_E_MEMBERNOTFOUND.
//
// The dispatch object is separate from the site and reference counted: the site holds one reference and
// detaches when its window goes, and a reference the host still holds after that answers
// CO_E_OBJNOTCONNECTED.
#pragma once

#include "classlib/internal/RefCounted.h"

namespace qz::webkit_internal {

class CWebKitSite;

class CBrowserDispatch final : public com_internal::RefCounted<IDispatch> {
public:
    explicit CBrowserDispatch(CWebKitSite* site) : m_site(site) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override;

    void Detach() { m_site = nullptr; }

private:
    CWebKitSite* m_site;
};

} // namespace qz::webkit_internal
