// Internal to the class library's window back end: reading the arguments of an automation call and writing
// its result, as the browser control's dispatch needs them. Arguments come in declaration order (the
// platform passes them reversed); by-reference variants are followed to what they point at.
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <string>

namespace qz::dispatch_internal {

// Argument i in declaration order, by-reference variants followed to what they point at; null when absent.
VARIANT* Arg(DISPPARAMS* p, UINT i);

// An argument left out: absent, empty, null, or the omitted-argument error.
bool Missing(const VARIANT* v);

// An integer or boolean argument as a LONG (a boolean is 0 or 1); false for any other type.
bool GetLong(const VARIANT* v, LONG& out);

// UTF-16 units as UTF-8; empty for null or a length of 0 or less.
std::string Utf8(const OLECHAR* text, int length);

// A text argument (BSTR, or a reference to one) as UTF-8; false for any other type.
bool GetText(const VARIANT* v, std::string& out);

// UTF-8 as UTF-16.
std::u16string Wide(const std::string& text);

// Writes a result into r when the caller asked for one (r not null); E_OUTOFMEMORY when no BSTR is to be had.
HRESULT ReturnText(VARIANT* r, const std::string& text);
HRESULT ReturnLong(VARIANT* r, LONG value);
HRESULT ReturnBool(VARIANT* r, bool value);

inline bool IsGet(WORD flags) {
    return (flags & DISPATCH_PROPERTYGET) != 0;
}

inline bool IsPut(WORD flags) {
    return (flags & DISPATCH_PROPERTYPUT) != 0;
}

inline bool IsMethod(WORD flags) {
    return (flags & DISPATCH_METHOD) != 0;
}

// A stored property: put stores, get answers.
template <class T>
HRESULT Stored(T& field, bool asBool, WORD flags, DISPPARAMS* p, VARIANT* r) {
    if (IsPut(flags)) {
        LONG value = 0;
        if (!GetLong(Arg(p, 0), value)) {
            return DISP_E_TYPEMISMATCH;
        }
        field = asBool ? (value != 0) : value;
        return S_OK;
    }
    if (IsGet(flags)) {
        return asBool ? ReturnBool(r, field != 0) : ReturnLong(r, static_cast<LONG>(field));
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace qz::dispatch_internal
