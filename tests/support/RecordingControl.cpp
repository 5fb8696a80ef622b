/*
 * Puts a fake control behind the control factory table and logs what reaches it. While a
 * RecordingControlScope lives, creating a control of its class runs Factory, which finds the scope
 * through the static current pointer and builds a RecordingSite on it. The site hands out the
 * scope's recorder, so dispatch calls end in Recorder::Invoke, which logs them and then fails or
 * answers as the test has set. Sites keep a raw pointer to the scope, which has to outlive them.
 */
#include "tests/support/RecordingControl.h"

#include <cstring>

namespace qztest {

namespace {

std::string Narrow(BSTR text) {
    std::string out;
    for (UINT i = 0; text && i < SysStringLen(text); ++i) {
        out += static_cast<char>(text[i]); // the tests use ASCII
    }
    return out;
}

BSTR Wide(const char* text) {
    std::vector<OLECHAR> wide;
    for (const char* c = text; *c; ++c) {
        wide.push_back(static_cast<OLECHAR>(*c));
    }
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

class RecordingSite : public COleControlSite {
public:
    RecordingSite(RecordingControlScope* scope, CWnd* owner) : COleControlSite(owner), m_scope(scope) {
        ++m_scope->liveSites;
    }
    ~RecordingSite() override { --m_scope->liveSites; }
    HWND GetWindow() const override { return nullptr; }
    IDispatch* GetDispatch() const override { return &m_scope->recorder; }
    void MoveWindow(const RECT& rect) override {
        m_rect = rect;
        m_scope->lastMove = rect;
    }
    RECT GetRect() const override { return m_rect; }
    BOOL EnableWindow(BOOL bEnable) override {
        m_enabled = bEnable;
        return TRUE;
    }
    BOOL IsWindowEnabled() const override { return m_enabled; }
    BOOL ShowWindow(BOOL bShow) override {
        m_visible = bShow;
        return TRUE;
    }
    BOOL IsWindowVisible() const override { return m_visible; }

private:
    RecordingControlScope* m_scope;
    RECT m_rect{0, 0, 0, 0};
    BOOL m_enabled = TRUE;
    BOOL m_visible = TRUE;
};

COleControlSite* Factory(const AFX_CONTROL_CREATE_PARAMS& params) {
    RecordingControlScope* scope = RecordingControlScope::current;
    // Recorded before failCreate is looked at, so refused attempts count too. The window name is
    // copied as a string because params holds just the caller's pointer.
    ++scope->created.count;
    scope->created.params = params;
    scope->created.windowName = params.pszWindowName ? params.pszWindowName : "";
    if (scope->failCreate) {
        return nullptr;
    }
    auto* site = new RecordingSite(scope, params.pWndOwner);
    site->MoveWindow(params.rect);
    return site;
}

} // namespace

RecordingControlScope* RecordingControlScope::current = nullptr;

RecordingControlScope::RecordingControlScope(REFCLSID clsid) : m_clsid(clsid) {
    // Set before the factory is installed, since Factory reads it. The destructor resets this one
    // slot to null, so scopes must not overlap.
    current = this;
    m_previous = AfxSetControlFactory(clsid, &Factory);
}

RecordingControlScope::~RecordingControlScope() {
    AfxSetControlFactory(m_clsid, m_previous);
    current = nullptr;
}

HRESULT STDMETHODCALLTYPE Recorder::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p,
                                           VARIANT* result, EXCEPINFO* info, UINT*) {
    RecordedCall call{id, flags, result != nullptr, {}, {}, {}, p ? p->cNamedArgs : 0, DISPID_UNKNOWN};
    if (p && p->cNamedArgs && p->rgdispidNamedArgs) {
        call.namedArg = p->rgdispidNamedArgs[0];
    }
    const UINT n = p ? p->cArgs : 0;
    for (UINT i = 0; i < n; ++i) {
        // rgvarg holds the arguments last first: with three of them, i = 0 reads rgvarg[2], the
        // first declared.
        const VARIANT& arg = p->rgvarg[n - 1 - i];
        call.args.push_back(arg);
        // The text is copied because the BSTR belongs to the caller, who may free it after the
        // call.
        call.texts.push_back(arg.vt == VT_BSTR ? Narrow(arg.bstrVal) : std::string());
        VARIANT pointee;
        VariantInit(&pointee);
        if (arg.vt == (VT_VARIANT | VT_BYREF) && arg.pvarVal) {
            pointee = *arg.pvarVal; // bytes only: the caller owns what it holds
        }
        call.pointees.push_back(pointee);
    }
    calls.push_back(call);
    // A set failure comes after the recording but before any write-back, so the caller's variables
    // stay as they were. The strings are newly allocated and pass to the caller with the exception
    // record.
    if (failWith != S_OK) {
        if (failWith == DISP_E_EXCEPTION && info) {
            info->scode = exceptionCode;
            info->bstrDescription = description ? Wide(description) : nullptr;
            info->bstrSource = Wide("recorder");
        }
        return failWith;
    }
    // With a VT_I4 reference first and a reference to an empty variant second, the caller gets
    // 1000 and 2001. A variant that already holds something is left alone.
    for (UINT i = 0; i < n; ++i) {
        VARIANT& arg = p->rgvarg[n - 1 - i];
        if (arg.vt == (VT_I4 | VT_BYREF)) {
            *arg.plVal = static_cast<LONG>(1000 + i);
        } else if (arg.vt == (VT_VARIANT | VT_BYREF) && arg.pvarVal->vt == VT_EMPTY) {
            arg.pvarVal->vt = VT_I4;
            arg.pvarVal->lVal = static_cast<LONG>(2000 + i);
        }
    }
    if (result) {
        // The slot is initialised, not cleared, so nothing it held before is freed. An answerType
        // without a case leaves it VT_EMPTY.
        VariantInit(result);
        switch (answerType) {
        case VT_I4:
            result->vt = VT_I4;
            result->lVal = kAnswerLong;
            break;
        case VT_BOOL:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            break;
        case VT_BSTR:
            result->vt = VT_BSTR;
            result->bstrVal = Wide(kAnswerText);
            break;
        case VT_DISPATCH:
            result->vt = VT_DISPATCH;
            result->pdispVal = &answerObject;
            answerObject.AddRef(); // the reference the caller receives
            break;
        default:
            break;
        }
    }
    return S_OK;
}

} // namespace qztest
