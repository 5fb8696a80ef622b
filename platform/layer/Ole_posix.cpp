/*
 * Allocates length-prefixed strings, manages what variants own and converts text between UTF-8 and
 * UTF-16. SysAllocStringLen builds each string block; SysStringLen and SysFreeString step back
 * from the text pointer to its prefix, so both accept only null or pointers made that way.
 * VariantClear and VariantCopy build on these calls for strings and on reference counts for
 * objects. The two converters treat CP_ACP like CP_UTF8 and share one pattern: decode a code
 * point, count its output units, and store them only when the caller gave a capacity. There is no
 * shared mutable state.
 */
#include "Quorvel_Zunta/platform/win32.h"

#include "util/internal/Utf8.h"

#include <cstdlib>
#include <cstring>

const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// The block behind a BSTR: a 4-byte length in bytes, then the characters and a 0 character.
constexpr size_t kPrefix = sizeof(uint32_t);

size_t WideLength(const OLECHAR* s) {
    size_t n = 0;
    while (s[n]) {
        ++n;
    }
    return n;
}

// One code point from UTF-8 at s[i], advancing i; malformed sequences yield U+FFFD and consume one byte.
uint32_t DecodeUtf8(const unsigned char* s, size_t n, size_t& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    uint32_t cp = 0;
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte, at i + extra, must lie inside the input. With n = 2, the bytes
    // E2 82 fail at i = 0 because 0 + 2 >= 2.
    if (i + static_cast<size_t>(extra) >= n) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = s[i + static_cast<size_t>(k)];
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, values past Unicode's end and encoded surrogates are refused. C0 80 decodes
    // to 0, below its minimum of 0x80, so it yields one U+FFFD here and another for the leftover
    // 80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

} // namespace

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // Bounds the count so that prefix, characters and terminator together stay below 2^31 bytes;
    // the size computed below therefore cannot wrap, and the byte length fits the 32-bit prefix.
    if (ui > (0x7FFFFFFFu - kPrefix) / sizeof(OLECHAR) - 1) {
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block) {
        return nullptr;
    }
    const uint32_t length = static_cast<uint32_t>(bytes);
    std::memcpy(block, &length, kPrefix);
    BSTR text = reinterpret_cast<BSTR>(block + kPrefix);
    if (strIn) {
        std::memcpy(text, strIn, bytes);
    } else {
        std::memset(text, 0, bytes);
    }
    // The terminator is not counted in the prefix, and characters before it may be 0 too.
    text[ui] = 0;
    return text;
}

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
    // A null source gives null, while an empty one gives an allocated string of length 0.
    return psz ? SysAllocStringLen(psz, static_cast<UINT>(WideLength(psz))) : nullptr;
}

void WINAPI SysFreeString(BSTR bstrString) {
    if (bstrString) {
        std::free(reinterpret_cast<unsigned char*>(bstrString) - kPrefix);
    }
}

UINT WINAPI SysStringLen(BSTR pbstr) {
    if (!pbstr) {
        return 0;
    }
    uint32_t length = 0;
    std::memcpy(&length, reinterpret_cast<unsigned char*>(pbstr) - kPrefix, kPrefix);
    return length / sizeof(OLECHAR);
}

void WINAPI VariantInit(VARIANTARG* pvarg) {
    if (pvarg) {
        std::memset(pvarg, 0, sizeof *pvarg);
    }
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) {
        return E_INVALIDARG;
    }
    // A by-reference variant does not own its target, so nothing is released and only the variant
    // itself is zeroed.
    if (!(pvarg->vt & VT_BYREF)) {
        switch (pvarg->vt) {
        case VT_BSTR:
            SysFreeString(pvarg->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (pvarg->punkVal) {
                pvarg->punkVal->Release();
            }
            break;
        default:
            if (pvarg->vt & VT_ARRAY) {
                // Returns before the zeroing, so the variant keeps its contents.
                return DISP_E_BADVARTYPE; // the layer has no safe arrays
            }
            break;
        }
    }
    std::memset(pvarg, 0, sizeof *pvarg);
    return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) {
        return E_INVALIDARG;
    }
    if (pvargDest == pvargSrc) {
        return S_OK;
    }
    if (pvargSrc->vt & VT_ARRAY) {
        return DISP_E_BADVARTYPE;
    }
    // The duplicate is completed before the destination is cleared: a failed allocation leaves the
    // destination as it was, and the new reference keeps a shared object alive when the
    // destination drops its own.
    VARIANT copy = *pvargSrc;
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt == VT_BSTR && copy.bstrVal) {
            // The length comes from the prefix, so embedded 0 characters are copied as well.
            copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
            if (!copy.bstrVal) {
                return E_OUTOFMEMORY;
            }
        } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
            copy.punkVal->AddRef();
        }
    }
    const HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination could not be cleared, so the string or reference just acquired is given
        // back.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD /*dwFlags*/, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    if ((CodePage != CP_ACP && CodePage != CP_UTF8) || !lpMultiByteStr || cchWideChar < 0) {
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    // A negative length includes the terminator, so the result is terminated and counted with it;
    // an explicit length adds none.
    const size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    size_t written = 0;
    for (size_t i = 0; i < n;) {
        const uint32_t cp = DecodeUtf8(s, n, i);
        const size_t units = cp >= 0x10000 ? 2 : 1;
        if (cchWideChar > 0) {
            if (written + units > static_cast<size_t>(cchWideChar)) {
                return 0; // too small: Windows fails the call as a whole
            }
            if (units == 2) {
                // U+1F600 leaves 0xF600 after the subtraction: its upper bits, 0x3D, give D83D and
                // its lower ten, 0x200, give DE00.
                lpWideCharStr[written] = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
                lpWideCharStr[written + 1] = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                lpWideCharStr[written] = static_cast<WCHAR>(cp);
            }
        }
        written += units;
    }
    return static_cast<int>(written);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD /*dwFlags*/, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR /*lpDefaultChar*/,
                               LPBOOL lpUsedDefaultChar) {
    if ((CodePage != CP_ACP && CodePage != CP_UTF8) || !lpWideCharStr || cbMultiByte < 0) {
        return 0;
    }
    if (lpUsedDefaultChar) {
        *lpUsedDefaultChar = FALSE;
    }
    const size_t n = cchWideChar < 0 ? WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    size_t written = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = lpWideCharStr[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
            lpWideCharStr[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra increment then skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lpWideCharStr[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it becomes a question mark and
            // is reported through the flag, even when only counting.
            cp = '?';
            if (lpUsedDefaultChar) {
                *lpUsedDefaultChar = TRUE;
            }
        }
        // Encoding into a local buffer first gives the length before anything is stored, so a
        // sequence is never cut in half at the end of the caller's buffer.
        uint8_t out[4];
        const size_t len = qz::support_internal::EncodeUtf8(cp, out);
        if (cbMultiByte > 0) {
            if (written + len > static_cast<size_t>(cbMultiByte)) {
                return 0;
            }
            std::memcpy(lpMultiByteStr + written, out, len);
        }
        written += len;
    }
    return static_cast<int>(written);
}
