// The late-bound invocation behind CWnd::InvokeHelper: typed arguments into one DISPPARAMS, one
// IDispatch::Invoke, the result converted into the caller's slot.
#include "Quorvel_Zunta/classlib/Exception.h"
#include "classlib/internal/WndPlatform.h"

#include <cstring>

namespace {

constexpr BYTE kByRefMark = 0x40; // in a type list: the argument is a pointer to the caller's variable
constexpr UINT kMaxArgs = 16;

// Owns the BSTRs that narrow-text arguments became, for the span of the call.
struct ArgStrings {
    BSTR texts[kMaxArgs] = {};
    UINT count = 0;
    ~ArgStrings() {
        for (UINT i = 0; i < count; ++i) {
            SysFreeString(texts[i]);
        }
    }
};

BSTR NarrowToBstr(LPCTSTR text) {
    const CString copy(text);
    return copy.AllocSysString(); // throws CMemoryException*
}

// Fills one argument from the variable-argument list. Throws COleDispatchException* for an unknown code.
void TakeArgument(BYTE code, VARIANT& arg, ArgStrings& strings, va_list& argList) {
    VariantInit(&arg);
    // VT_BYREF does not fit in a BYTE, so the list uses this smaller mark: code 0x43 gives vt 3
    // (VT_I4), and arg.vt becomes VT_I4 | VT_BYREF. Only the pointer is stored, so the called
    // object works on the caller's own variable.
    if (code & kByRefMark) {
        const VARTYPE vt = static_cast<VARTYPE>(code & ~kByRefMark);
        arg.vt = static_cast<VARTYPE>(vt | VT_BYREF);
        switch (vt) {
        case VT_I4:
            arg.plVal = va_arg(argList, LONG*);
            return;
        case VT_VARIANT:
            arg.pvarVal = va_arg(argList, VARIANT*);
            return;
        case VT_BSTR:
            arg.pbstrVal = va_arg(argList, BSTR*);
            return;
        case VT_DISPATCH:
            arg.ppdispVal = va_arg(argList, IDispatch**);
            return;
        default:
            AfxThrowOleDispatchException(DISP_E_BADVARTYPE, nullptr);
        }
    }
    switch (code) {
    case VT_I2:
        arg.vt = VT_I2;
        arg.iVal = static_cast<SHORT>(va_arg(argList, int));
        return;
    case VT_I4:
        arg.vt = VT_I4;
        arg.lVal = va_arg(argList, LONG);
        return;
    case VT_R8:
        arg.vt = VT_R8;
        arg.dblVal = va_arg(argList, double);
        return;
    case VT_BOOL:
        arg.vt = VT_BOOL;
        // The two boolean types differ in their true value: TRUE (1) becomes VARIANT_TRUE (-1).
        arg.boolVal = va_arg(argList, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case VT_VARIANT: {
        // The variant itself, bytes copied: what it holds is the caller's and stays so.
        const VARIANT* source = va_arg(argList, const VARIANT*);
        if (source) {
            std::memcpy(&arg, source, sizeof arg);
        }
        return;
    }
    case VT_DISPATCH:
        // The interface pointer is lent without AddRef and nothing here releases it, so the
        // caller's reference must last through the call.
        arg.vt = VT_DISPATCH;
        arg.pdispVal = va_arg(argList, IDispatch*);
        return;
    case VT_BSTR: { // wide text, handed on as a BSTR of its own
        const OLECHAR* text = va_arg(argList, const OLECHAR*);
        arg.vt = VT_BSTR;
        if (text) {
            arg.bstrVal = SysAllocString(text);
            if (!arg.bstrVal) {
                AfxThrowMemoryException();
            }
            // Recorded at once, so that ~ArgStrings frees it even if a later argument throws; the
            // args array itself is never cleared.
            strings.texts[strings.count++] = arg.bstrVal;
        }
        return;
    }
    case 0x0E: { // narrow text
        LPCTSTR text = va_arg(argList, LPCTSTR);
        arg.vt = VT_BSTR;
        arg.bstrVal = NarrowToBstr(text);
        strings.texts[strings.count++] = arg.bstrVal;
        return;
    }
    default:
        AfxThrowOleDispatchException(DISP_E_BADVARTYPE, nullptr);
    }
}

// Clears the result variant on every way out.
struct ResultGuard {
    // StoreResult sets value.vt to VT_EMPTY when it hands the contents over, which leaves the
    // final VariantClear nothing to free.
    VARIANT value;
    ResultGuard() { VariantInit(&value); }
    ~ResultGuard() { VariantClear(&value); }
};

[[noreturn]] void TypeMismatch() {
    AfxThrowOleDispatchException(DISP_E_TYPEMISMATCH, nullptr);
}

// Reads the integer-like variants as a LONG. For other types, such as a double or a string, it
// returns false and leaves out untouched. VT_EMPTY counts as 0, so an object that sets no result
// yields 0 rather than an error.
bool IntegerOf(const VARIANT& v, LONG& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out = 0;
        return true;
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_I4:
    case VT_INT:
        out = v.lVal;
        return true;
    case VT_UI1:
        out = v.bVal;
        return true;
    case VT_UI2:
        out = v.uiVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        // Keeps the same 32 bits, so 0xFFFFFFFF comes out as -1.
        out = static_cast<LONG>(v.ulVal);
        return true;
    case VT_BOOL:
        out = v.boolVal ? -1 : 0;
        return true;
    default:
        return false;
    }
}

// Converts the variant to the type that vtRet names. pvRet must point to the matching slot: LONG,
// BOOL, CString, IDispatch* or VARIANT. A result that does not fit raises DISP_E_TYPEMISMATCH, and
// a vtRet outside these five cases raises DISP_E_BADVARTYPE.
void StoreResult(VARTYPE vtRet, void* pvRet, ResultGuard& result) {
    VARIANT& v = result.value;
    switch (vtRet) {
    case VT_I4: {
        LONG value = 0;
        if (!IntegerOf(v, value)) {
            TypeMismatch();
        }
        *static_cast<LONG*>(pvRet) = value;
        return;
    }
    case VT_BOOL: {
        LONG value = 0;
        if (!IntegerOf(v, value)) {
            TypeMismatch();
        }
        *static_cast<BOOL*>(pvRet) = value != 0;
        return;
    }
    case VT_BSTR:
        if (v.vt == VT_BSTR) {
            *static_cast<CString*>(pvRet) = CString(static_cast<LPCWSTR>(v.bstrVal));
        } else if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
            static_cast<CString*>(pvRet)->Empty();
        } else {
            TypeMismatch();
        }
        return;
    case VT_DISPATCH:
        if (v.vt == VT_DISPATCH) {
            *static_cast<IDispatch**>(pvRet) = v.pdispVal;
            // Without this, ~ResultGuard would release the pointer just given away.
            v.vt = VT_EMPTY; // the reference passes to the caller
        } else if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
            *static_cast<IDispatch**>(pvRet) = nullptr;
        } else if (v.vt == VT_UNKNOWN) {
            IDispatch* dispatch = nullptr;
            // A successful QueryInterface adds a reference for the caller, while ~ResultGuard
            // still releases the original IUnknown, so v.vt is left as it is.
            if (!v.punkVal ||
                FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
                TypeMismatch();
            }
            *static_cast<IDispatch**>(pvRet) = dispatch;
        } else {
            TypeMismatch();
        }
        return;
    case VT_VARIANT:
        // The slot is overwritten without a VariantClear, so it must not own anything beforehand.
        std::memcpy(pvRet, &v, sizeof v);
        v.vt = VT_EMPTY; // the contents pass to the caller
        return;
    default:
        AfxThrowOleDispatchException(DISP_E_BADVARTYPE, nullptr);
    }
}

} // namespace

// The null and count checks run before the argument list is touched. pbParamInfo is a
// zero-terminated string with one type code per argument, and null means no arguments. The codes
// must match what argList really holds, as va_arg cannot verify it.
void AfxInvokeHelperV(IDispatch* pDispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, va_list argList) {
    if (!pDispatch) {
        AfxThrowOleDispatchException(CO_E_OBJNOTCONNECTED, nullptr);
    }
    if (vtRet != VT_EMPTY && !pvRet) {
        AfxThrowOleDispatchException(E_POINTER, nullptr);
    }
    const UINT nArgs =
        pbParamInfo ? static_cast<UINT>(std::strlen(reinterpret_cast<const char*>(pbParamInfo))) : 0;
    if (nArgs > kMaxArgs) {
        AfxThrowOleDispatchException(DISP_E_BADPARAMCOUNT, nullptr);
    }
    VARIANT args[kMaxArgs];
    ArgStrings strings;
    // The dispatch convention takes the arguments last first. A copy of the list, so that it can be passed on
    // by reference whatever va_list is on the target.
    va_list list;
    va_copy(list, argList);
    try {
        for (UINT i = 0; i < nArgs; ++i) {
            // With three arguments, i = 0 fills args[2] and i = 2 fills args[0].
            TakeArgument(pbParamInfo[i], args[nArgs - 1 - i], strings, list);
        }
    } catch (...) {
        // A va_copy must be matched by a va_end in the same function, on the throwing path as
        // well.
        va_end(list);
        throw;
    }
    va_end(list);

    // A property put needs its new value named DISPID_PROPERTYPUT, and named arguments come first
    // in the array. The reversed order has already put the last argument passed, the value, in
    // args[0].
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {nArgs ? args : nullptr, nullptr, nArgs, 0};
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.cNamedArgs = 1;
        params.rgdispidNamedArgs = &putId;
    }
    ResultGuard result;
    EXCEPINFO info;
    std::memset(&info, 0, sizeof info);
    UINT argError = 0;
    const HRESULT hr = pDispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params,
                                         vtRet != VT_EMPTY ? &result.value : nullptr, &info, &argError);
    // The record is handed on only for DISP_E_EXCEPTION, the code that says the object has filled
    // it; the throwing function then takes over its strings.
    if (FAILED(hr)) {
        AfxThrowOleDispatchException(hr, hr == DISP_E_EXCEPTION ? &info : nullptr);
    }
    if (vtRet != VT_EMPTY) {
        StoreResult(vtRet, pvRet, result);
    }
}
