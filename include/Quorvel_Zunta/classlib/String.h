// CString: the class library's narrow string, in the host's code page (UTF-8 on Linux).
//
// A value type: every object owns its own buffer (no sharing between copies), allocated from the class
// library's free store; a failed allocation throws CMemoryException* and leaves the string as it was.
// An empty string holds no buffer. Text may not contain 0 characters (the length stops at the first).
//
// Thread safety: none; a string belongs to one thread at a time.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

class CLASSLIB_API CString {
public:
    CString() noexcept;
    CString(const CString& stringSrc);
    CString(LPCTSTR lpsz); // null makes an empty string
    CString(LPCTSTR lpch, int nLength);
    // Wide text (a BSTR, say), converted from UTF-16 to the narrow code page; null makes an empty string.
    explicit CString(LPCWSTR lpsz);
    ~CString();

    CString& operator=(const CString& stringSrc);
    CString& operator=(LPCTSTR lpsz);
    CString& operator+=(const CString& string);
    CString& operator+=(LPCTSTR lpsz);
    CString& operator+=(TCHAR ch);

    int GetLength() const noexcept { return m_nLength; }
    BOOL IsEmpty() const noexcept { return m_nLength == 0; }
    void Empty() noexcept;
    TCHAR GetAt(int nIndex) const { return m_pchData[nIndex]; }

    operator LPCTSTR() const noexcept { return m_pchData; }
    LPCTSTR GetString() const noexcept { return m_pchData; }

    int Compare(LPCTSTR lpsz) const;
    int CompareNoCase(LPCTSTR lpsz) const;

    // Room for nMinBufLength characters and a terminator; ReleaseBuffer(-1) takes the length up to the first
    // 0 character.
    LPTSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

    // A new BSTR with the text in UTF-16; the caller frees it with SysFreeString. Throws CMemoryException*.
    BSTR AllocSysString() const;

private:
    void Assign(LPCTSTR lpch, int nLength);
    void Append(LPCTSTR lpch, int nLength);

    LPTSTR m_pchData; // never null: an empty string points at a shared empty text
    int m_nLength;
    int m_nCapacity; // 0: no buffer of its own
};

inline bool operator==(const CString& a, LPCTSTR b) {
    return a.Compare(b) == 0;
}
inline bool operator==(LPCTSTR a, const CString& b) {
    return b.Compare(a) == 0;
}
inline bool operator==(const CString& a, const CString& b) {
    return a.Compare(b) == 0;
}
inline bool operator!=(const CString& a, LPCTSTR b) {
    return a.Compare(b) != 0;
}
inline bool operator!=(const CString& a, const CString& b) {
    return a.Compare(b) != 0;
}
CLASSLIB_API CString operator+(const CString& a, LPCTSTR b);
