// Automation types and calls of the Linux layer: class identifiers, result codes, wide strings (BSTR),
// variants and the dispatch interface, with the layouts, values and widths they have on Windows.
//
// Wide characters are 16-bit UTF-16 code units (WCHAR is char16_t, never the 32-bit wchar_t of Linux).
// A BSTR points at the first character of a block that carries its length in bytes in the four bytes before
// it and ends in a 0 character, as on Windows; SysFreeString takes back exactly what SysAlloc* handed out.
// The narrow code page of this layer (CP_ACP) is UTF-8.
//
// Thread safety: every call is safe from any thread; a VARIANT or BSTR belongs to whoever holds it.
#pragma once

#include "Quorvel_Zunta/platform/win32api/Types.h"

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef LONG HRESULT;
typedef LONG SCODE;
typedef LONG DISPID;
typedef DWORD LCID;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef float FLOAT;
typedef double DOUBLE;
typedef double DATE;
typedef void* PVOID;
typedef BOOL* LPBOOL;

#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT

// Class and interface identifiers.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return IsEqualGUID(a, b);
}
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b) {
    return !IsEqualGUID(a, b);
}

PLATFORM_API extern const IID IID_NULL;
PLATFORM_API extern const IID IID_IUnknown;
PLATFORM_API extern const IID IID_IDispatch;

// Result codes, with their Windows values.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_ABORT static_cast<HRESULT>(0x80004004u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define DISP_E_UNKNOWNINTERFACE static_cast<HRESULT>(0x80020001u)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003u)
#define DISP_E_PARAMNOTFOUND static_cast<HRESULT>(0x80020004u)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005u)
#define DISP_E_UNKNOWNNAME static_cast<HRESULT>(0x80020006u)
#define DISP_E_NONAMEDARGS static_cast<HRESULT>(0x80020007u)
#define DISP_E_BADVARTYPE static_cast<HRESULT>(0x80020008u)
#define DISP_E_EXCEPTION static_cast<HRESULT>(0x80020009u)
#define DISP_E_OVERFLOW static_cast<HRESULT>(0x8002000Au)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000Eu)
#define OLECMDERR_E_NOTSUPPORTED static_cast<HRESULT>(0x80040100u)
#define OLECMDERR_E_DISABLED static_cast<HRESULT>(0x80040101u)
#define CLASS_E_CLASSNOTAVAILABLE static_cast<HRESULT>(0x80040111u)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define CO_E_OBJNOTCONNECTED static_cast<HRESULT>(0x800401FDu)

// Variant types.
enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0xFFF,
};
#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)

struct IUnknown;
struct IDispatch;
struct ITypeInfo;

// 16 bytes on 32-bit Windows, 24 here (pointers are 64-bit); the fields and their meanings are the same.
struct VARIANT {
    // The type of brecVal, declared out here because an anonymous union may declare members only.
    struct Record {
        PVOID pvRecord;
        PVOID pRecInfo;
    };
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        PVOID byref;
        Record brecVal;
    };
};
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(PVOID), "VARIANT keeps the platform's layout");
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;

struct DISPPARAMS {
    VARIANTARG* rgvarg;        // the arguments, last first
    DISPID* rgdispidNamedArgs; // identifiers of the named arguments (DISPID_PROPERTYPUT for a put)
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)
#define DISPID_HWND (-515)
#define DISPID_READYSTATE (-525)
#define DISPID_REFRESH (-550)

// The interfaces. Their destructors are protected: an object behind an interface ends by Release.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                    DISPID* rgDispId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};
typedef IDispatch* LPDISPATCH;

// Wide strings.
PLATFORM_API BSTR WINAPI SysAllocString(const OLECHAR* psz);
PLATFORM_API BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
PLATFORM_API void WINAPI SysFreeString(BSTR bstrString);
PLATFORM_API UINT WINAPI SysStringLen(BSTR pbstr);

// Variants. VariantClear frees a string, releases an interface, and leaves VT_EMPTY; by-reference variants
// own nothing. VariantCopy makes a deep copy (a new string, one more reference).
PLATFORM_API void WINAPI VariantInit(VARIANTARG* pvarg);
PLATFORM_API HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
PLATFORM_API HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

// Narrow and wide text. CP_ACP and CP_UTF8 both mean UTF-8 here; malformed input becomes U+FFFD (narrow to
// wide) or '?' (wide to narrow). The results count as on Windows: with a length of -1 the terminator is
// converted and counted; a destination size of 0 asks for the size needed.
#define CP_ACP 0
#define CP_UTF8 65001
PLATFORM_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                            int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
PLATFORM_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                            int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                            LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
