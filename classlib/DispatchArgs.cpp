/*
 * Converts between Automation VARIANTs and plain C++ values for code that answers dispatch calls.
 * A caller picks an argument with Arg, tests it with Missing or reads it through GetLong or
 * GetText, then fills the result with one of the Return functions. Text is UTF-8 inside and UTF-16
 * in BSTRs, with Utf8 and Wide translating. A reader answers false for a type it does not handle
 * and leaves its output untouched.
 */
#include "classlib/internal/DispatchArgs.h"

#include <cstring>

namespace qz::dispatch_internal {

// Argument i in declaration order, by-reference variants followed to what they point at; null when absent.
VARIANT* Arg(DISPPARAMS* p, UINT i) {
    if (!p || i >= p->cArgs || !p->rgvarg) {
        return nullptr;
    }
    // rgvarg holds the arguments last to first: with cArgs 3, argument 0 is rgvarg[2] and argument
    // 2 is rgvarg[0].
    VARIANT* v = &p->rgvarg[p->cArgs - 1 - i];
    // Four hops at most, so a variant that refers back to itself cannot loop forever.
    for (int depth = 0; v && v->vt == (VT_VARIANT | VT_BYREF) && depth < 4; ++depth) {
        v = v->pvarVal;
    }
    return v;
}

bool Missing(const VARIANT* v) {
    return !v || v->vt == VT_EMPTY || v->vt == VT_NULL ||
           (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

bool GetLong(const VARIANT* v, LONG& out) {
    if (!v) {
        return false;
    }
    switch (v->vt) {
    case VT_I4:
    case VT_INT:
    // Unsigned values share the four bytes of lVal, so 0xFFFFFFFF comes out as -1.
    case VT_UI4:
    case VT_UINT:
        out = v->lVal;
        return true;
    case VT_I2:
        out = v->iVal;
        return true;
    case VT_UI2:
        out = v->uiVal;
        return true;
    case VT_UI1:
        out = v->bVal;
        return true;
    case VT_BOOL:
        // VARIANT_TRUE is -1; callers get 1.
        out = v->boolVal ? 1 : 0;
        return true;
    case VT_I4 | VT_BYREF:
        return v->plVal ? (out = *v->plVal, true) : false;
    default:
        return false;
    }
}

std::string Utf8(const OLECHAR* text, int length) {
    if (!text || length <= 0) {
        return std::string();
    }
    // The first call only measures. With an explicit length no terminator is counted, and embedded
    // nulls survive.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, nullptr, nullptr);
    return out;
}

bool GetText(const VARIANT* v, std::string& out) {
    if (!v) {
        return false;
    }
    if (v->vt == VT_BSTR) {
        // SysStringLen answers 0 for a null BSTR, which therefore reads as empty text and still
        // counts as success.
        out = Utf8(v->bstrVal, static_cast<int>(SysStringLen(v->bstrVal)));
        return true;
    }
    if (v->vt == (VT_BSTR | VT_BYREF) && v->pbstrVal) {
        out = Utf8(*v->pbstrVal, static_cast<int>(SysStringLen(*v->pbstrVal)));
        return true;
    }
    return false;
}

std::u16string Wide(const std::string& text) {
    if (text.empty()) {
        return std::u16string();
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

HRESULT ReturnText(VARIANT* r, const std::string& text) {
    if (r) {
        const std::u16string wide = Wide(text);
        VariantInit(r);
        r->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (!r->bstrVal) {
            return E_OUTOFMEMORY;
        }
        // The type is set only once the string exists, so a failed allocation leaves r as
        // VT_EMPTY.
        r->vt = VT_BSTR;
    }
    return S_OK;
}

HRESULT ReturnLong(VARIANT* r, LONG value) {
    if (r) {
        VariantInit(r);
        r->vt = VT_I4;
        r->lVal = value;
    }
    return S_OK;
}

HRESULT ReturnBool(VARIANT* r, bool value) {
    if (r) {
        VariantInit(r);
        r->vt = VT_BOOL;
        r->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

} // namespace qz::dispatch_internal
