#include "fileinfo/WinFileInfo.h"

#include <cstdio>
#include <cstring>

CWinFileInfo::CWinFileInfo() {
    Reset();
}

CWinFileInfo::~CWinFileInfo() = default;

CWinFileInfo::CWinFileInfo(const CWinFileInfo& other) : m_pFixedFileInfo(nullptr) {
    *this = other;
}

CWinFileInfo& CWinFileInfo::operator=(const CWinFileInfo& other) {
    if (this == &other) {
        return *this;
    }
    m_dwTranslation = other.m_dwTranslation;
    m_dwInfoSize = other.m_dwInfoSize;
    std::memcpy(m_cbInfoBlock, other.m_cbInfoBlock, sizeof m_cbInfoBlock);
    // The view moves to the same place in this block: a copy may outlive its source.
    m_pFixedFileInfo = nullptr;
    if (other.m_pFixedFileInfo != nullptr) {
        const BYTE* at = reinterpret_cast<const BYTE*>(other.m_pFixedFileInfo);
        m_pFixedFileInfo = reinterpret_cast<VS_FIXEDFILEINFO*>(m_cbInfoBlock + (at - other.m_cbInfoBlock));
    }
    return *this;
}

void CWinFileInfo::Reset() {
    m_dwTranslation = 0;
    m_dwInfoSize = 0;
    m_pFixedFileInfo = nullptr;
    std::memset(m_cbInfoBlock, 0, sizeof m_cbInfoBlock);
}

bool CWinFileInfo::OpenWinFile(LPCTSTR lpszFileName) {
    Reset();

    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(lpszFileName, &dwHandle);
    if (dwSize == 0 || dwSize > kInfoBlockSize) {
        return false;
    }
    m_dwInfoSize = dwSize;

    // Always the whole block, never the reported size.
    if (!GetFileVersionInfoA(lpszFileName, dwHandle, kInfoBlockSize, m_cbInfoBlock)) {
        return false;
    }

    LPVOID pTranslation = nullptr;
    UINT uLength = 0;
    if (VerQueryValueA(m_cbInfoBlock, "\\VarFileInfo\\Translation", &pTranslation, &uLength) &&
        pTranslation != nullptr) {
        // The first entry: language, then code page. Read only if both words lie inside the block.
        const BYTE* at = static_cast<const BYTE*>(pTranslation);
        if (at >= m_cbInfoBlock && at + 2 * sizeof(WORD) <= m_cbInfoBlock + kInfoBlockSize) {
            WORD wLanguage = 0, wCodePage = 0;
            std::memcpy(&wLanguage, at, sizeof wLanguage);
            std::memcpy(&wCodePage, at + sizeof wLanguage, sizeof wCodePage);
            m_dwTranslation = (static_cast<DWORD>(wLanguage) << 16) | wCodePage;
        }
    }

    LPVOID pFixed = nullptr;
    uLength = 0;
    if (!VerQueryValueA(m_cbInfoBlock, "\\", &pFixed, &uLength) || pFixed == nullptr ||
        uLength != sizeof(VS_FIXEDFILEINFO)) {
        // No view onto a fixed part that is not one: the numeric getters then report false.
        return false;
    }
    const BYTE* at = static_cast<const BYTE*>(pFixed);
    if (at < m_cbInfoBlock || at + sizeof(VS_FIXEDFILEINFO) > m_cbInfoBlock + kInfoBlockSize) {
        return false;
    }
    m_pFixedFileInfo = static_cast<VS_FIXEDFILEINFO*>(pFixed);
    return true;
}

LPCTSTR CWinFileInfo::QueryValue(LPCTSTR lpszValueName) {
    // An empty name would name the string table itself, and a longer one than the buffer holds would be cut
    // into another key's name: neither is a value.
    const int nLength = lstrlenA(lpszValueName);
    if (nLength == 0 || nLength > kMaxKeyLength) {
        return nullptr;
    }
    char szSubBlock[kPathBufferSize] = {};
    std::snprintf(szSubBlock, sizeof szSubBlock, "\\StringFileInfo\\%08lx\\%s",
                  static_cast<unsigned long>(m_dwTranslation), lpszValueName);

    LPVOID pValue = nullptr;
    UINT uLength = 0;
    VerQueryValueA(m_cbInfoBlock, szSubBlock, &pValue, &uLength);
    return static_cast<LPCTSTR>(pValue);
}

LPCTSTR CWinFileInfo::GetFileVersion() {
    return QueryValue("FileVersion");
}
LPCTSTR CWinFileInfo::GetProductVersion() {
    return QueryValue("ProductVersion");
}
LPCTSTR CWinFileInfo::GetInternalName() {
    return QueryValue("InternalName");
}
LPCTSTR CWinFileInfo::GetCompanyName() {
    return QueryValue("CompanyName");
}
LPCTSTR CWinFileInfo::GetLegalCopyright() {
    return QueryValue("LegalCopyright");
}
LPCTSTR CWinFileInfo::GetOriginalFilename() {
    return QueryValue("OriginalFilename");
}
LPCTSTR CWinFileInfo::GetProductName() {
    return QueryValue("ProductName");
}
LPCTSTR CWinFileInfo::GetFileDescription() {
    return QueryValue("FileDescription");
}

bool CWinFileInfo::GetFileVersion(DWORD& dwFileVersionMS, DWORD& dwFileVersionLS) const {
    if (m_pFixedFileInfo == nullptr) {
        dwFileVersionMS = dwFileVersionLS = 0;
        return false;
    }
    dwFileVersionMS = m_pFixedFileInfo->dwFileVersionMS;
    dwFileVersionLS = m_pFixedFileInfo->dwFileVersionLS;
    return true;
}

bool CWinFileInfo::GetProductVersion(DWORD& dwProductVersionMS, DWORD& dwProductVersionLS) const {
    if (m_pFixedFileInfo == nullptr) {
        dwProductVersionMS = dwProductVersionLS = 0;
        return false;
    }
    dwProductVersionMS = m_pFixedFileInfo->dwProductVersionMS;
    dwProductVersionLS = m_pFixedFileInfo->dwProductVersionLS;
    return true;
}

VS_FIXEDFILEINFO* CWinFileInfo::GetFixedFileInfo() const {
    return m_pFixedFileInfo;
}
