#include "Quorvel_Zunta/classlib/String.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "classlib/internal/FreeStore.h"

#include <cctype>
#include <cstring>

namespace {
TCHAR g_emptyText[1] = {0};

int LengthOf(LPCTSTR s) {
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

// Looks at no more than n characters, so the text need not be terminated: the five characters a,
// b, zero, c, d give 2, and five without a zero give 5.
std::size_t BoundedLength(LPCTSTR s, std::size_t n) {
    const void* zero = std::memchr(s, 0, n);
    return zero ? static_cast<std::size_t>(static_cast<LPCTSTR>(zero) - s) : n;
}

// A new buffer for nCapacity characters and a terminator.
LPTSTR NewBuffer(int nCapacity) {
    void* p = AfxAllocBytes(static_cast<std::size_t>(nCapacity) + 1);
    if (!p) {
        AfxThrowMemoryException();
    }
    return static_cast<LPTSTR>(p);
}
} // namespace

CString::CString() noexcept : m_pchData(g_emptyText), m_nLength(0), m_nCapacity(0) {}

CString::CString(const CString& stringSrc) : CString() {
    Assign(stringSrc.m_pchData, stringSrc.m_nLength);
}

CString::CString(LPCTSTR lpsz) : CString() {
    Assign(lpsz, LengthOf(lpsz));
}

CString::CString(LPCTSTR lpch, int nLength) : CString() {
    if (lpch && nLength > 0) {
        Assign(lpch, static_cast<int>(BoundedLength(lpch, static_cast<std::size_t>(nLength))));
    }
}

CString::CString(LPCWSTR lpsz) : CString() {
    if (!lpsz || !*lpsz) {
        return;
    }
    // The length -1 makes the count include the terminator: three single-byte characters give 4.
    // GetBuffer(3) then has room for all 4, and ReleaseBuffer(3) sets the length. A result of 0 is
    // a failure and 1 an empty text; both leave the string empty.
    const int needed = WideCharToMultiByte(CP_ACP, 0, lpsz, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) {
        return;
    }
    LPTSTR buffer = GetBuffer(needed - 1);
    WideCharToMultiByte(CP_ACP, 0, lpsz, -1, buffer, needed, nullptr, nullptr);
    ReleaseBuffer(needed - 1);
}

CString::~CString() {
    if (m_nCapacity) {
        AfxFreeBytes(m_pchData);
    }
}

CString& CString::operator=(const CString& stringSrc) {
    if (this != &stringSrc) {
        Assign(stringSrc.m_pchData, stringSrc.m_nLength);
    }
    return *this;
}

CString& CString::operator=(LPCTSTR lpsz) {
    // The range includes the terminator, so a pointer to the very end also counts as own text.
    if (lpsz >= m_pchData && lpsz <= m_pchData + m_nLength && m_nCapacity) {
        const CString copy(lpsz); // assignment from its own text
        Assign(copy.m_pchData, copy.m_nLength);
    } else {
        Assign(lpsz, LengthOf(lpsz));
    }
    return *this;
}

CString& CString::operator+=(const CString& string) {
    if (&string == this) {
        // Append may free the old buffer before it copies the source, so a string's own text has
        // to be copied first. The overload below copies every time, as its pointer may lie inside
        // this string.
        const CString copy(string);
        Append(copy.m_pchData, copy.m_nLength);
    } else {
        Append(string.m_pchData, string.m_nLength);
    }
    return *this;
}

CString& CString::operator+=(LPCTSTR lpsz) {
    const CString copy(lpsz);
    Append(copy.m_pchData, copy.m_nLength);
    return *this;
}

CString& CString::operator+=(TCHAR ch) {
    if (ch) {
        Append(&ch, 1);
    }
    return *this;
}

void CString::Empty() noexcept {
    if (m_nCapacity) {
        AfxFreeBytes(m_pchData);
    }
    m_pchData = g_emptyText;
    m_nLength = 0;
    m_nCapacity = 0;
}

int CString::Compare(LPCTSTR lpsz) const {
    return std::strcmp(m_pchData, lpsz ? lpsz : "");
}
int CString::CompareNoCase(LPCTSTR lpsz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_pchData);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(lpsz ? lpsz : "");
    for (;; ++a, ++b) {
        // The bytes are read as unsigned because tolower is not defined for negative values other
        // than EOF.
        const int ca = std::tolower(*a), cb = std::tolower(*b);
        if (ca != cb || !ca) {
            return ca - cb;
        }
    }
}

LPTSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength < m_nLength) {
        nMinBufLength = m_nLength;
    }
    if (nMinBufLength > m_nCapacity || !m_nCapacity) {
        LPTSTR buffer = NewBuffer(nMinBufLength);
        std::memcpy(buffer, m_pchData, static_cast<std::size_t>(m_nLength) + 1);
        if (m_nCapacity) {
            AfxFreeBytes(m_pchData);
        }
        m_pchData = buffer;
        m_nCapacity = nMinBufLength;
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (!m_nCapacity) {
        return;
    }
    // A negative or too large length means that the text is measured up to its first zero. If none
    // is found the length becomes the capacity, and the terminator goes into the extra byte.
    if (nNewLength < 0 || nNewLength > m_nCapacity) {
        nNewLength = static_cast<int>(BoundedLength(m_pchData, static_cast<std::size_t>(m_nCapacity)));
    }
    m_nLength = nNewLength;
    m_pchData[m_nLength] = 0;
}

// The caller owns the result and frees it with SysFreeString. An empty string gives an empty BSTR,
// not null.
BSTR CString::AllocSysString() const {
    const int needed = m_nLength ? MultiByteToWideChar(CP_ACP, 0, m_pchData, m_nLength, nullptr, 0) : 0;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(needed));
    if (!text) {
        AfxThrowMemoryException();
    }
    if (needed) {
        MultiByteToWideChar(CP_ACP, 0, m_pchData, m_nLength, text, needed);
    }
    return text;
}

// An existing buffer is reused when it is large enough, and a length of zero or less gives the
// buffer up.
void CString::Assign(LPCTSTR lpch, int nLength) {
    if (nLength <= 0) {
        Empty();
        return;
    }
    if (nLength > m_nCapacity) {
        LPTSTR buffer = NewBuffer(nLength); // throws before anything changes
        if (m_nCapacity) {
            AfxFreeBytes(m_pchData);
        }
        m_pchData = buffer;
        m_nCapacity = nLength;
    }
    std::memmove(m_pchData, lpch, static_cast<std::size_t>(nLength));
    m_pchData[nLength] = 0;
    m_nLength = nLength;
}

void CString::Append(LPCTSTR lpch, int nLength) {
    if (nLength <= 0) {
        return;
    }
    const int total = m_nLength + nLength;
    if (total > m_nCapacity) {
        // Half as much again is reserved so that repeated appending seldom reallocates: 4
        // characters plus 6 make 10, for which the capacity becomes 15.
        LPTSTR buffer = NewBuffer(total + total / 2);
        std::memcpy(buffer, m_pchData, static_cast<std::size_t>(m_nLength));
        if (m_nCapacity) {
            AfxFreeBytes(m_pchData);
        }
        m_pchData = buffer;
        m_nCapacity = total + total / 2;
    }
    std::memcpy(m_pchData + m_nLength, lpch, static_cast<std::size_t>(nLength));
    m_nLength = total;
    m_pchData[m_nLength] = 0;
}

CString operator+(const CString& a, LPCTSTR b) {
    CString result(a);
    result += b;
    return result;
}
