#include "Quorvel_Zunta/fileinfo/WinFileInfo.h"

#include "fileinfo/internal/VersionStringKeys.h"
#include "versionreader/internal/ByteReader.h"
#include "versionreader/internal/VersionFile.h"
#include "versionreader/internal/VersionTree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

static_assert(CWinFileInfo::kInfoBlockSize == qz::version_internal::VersionFile::kCapacity,
              "the version file fills the reader's block");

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

bool CWinFileInfo::InBlock(const void* p, size_t width) const {
    const BYTE* at = static_cast<const BYTE*>(p);
    return at >= m_cbInfoBlock && at <= m_cbInfoBlock + kInfoBlockSize &&
           width <= static_cast<size_t>(m_cbInfoBlock + kInfoBlockSize - at);
}

bool CWinFileInfo::BlockIsSound() const {
    // The tree leads the block on every target, and the narrow text follows it: the system writes the narrow
    // copy of a value at the value's own offset past the tree and 4 bytes, so the size it reported must hold
    // the tree twice and those 4 bytes. The layer's size always does.
    const DWORD treeLength = m_cbInfoBlock[0] | (m_cbInfoBlock[1] << 8);
    return 2 * treeLength + 4 <= m_dwInfoSize &&
           qz::version_internal::VersionTree::IsWellFormed(
               qz::version_internal::ByteReader(m_cbInfoBlock, treeLength));
}

bool CWinFileInfo::OpenWinFile(LPCTSTR lpszFileName) {
    Reset();

    // The system's functions trust the file: they read only one that the bounded reader found sound, and
    // only while it still holds what was checked (versionreader/internal/VersionFile.h).
    qz::version_internal::VersionFile file;
    if (!file.Open(lpszFileName)) {
        return false;
    }

    uint32_t handle = 0;
    const DWORD dwSize = file.InfoSize(&handle);
    if (dwSize == 0 || dwSize > kInfoBlockSize) {
        return false;
    }
    m_dwInfoSize = dwSize;

    // Always the whole block, never the reported size. A block that does not hold what the size promised
    // is not kept: every later query would run over it.
    if (!file.ReadInfo(handle, m_cbInfoBlock) || !BlockIsSound()) {
        std::memset(m_cbInfoBlock, 0, sizeof m_cbInfoBlock);
        return false;
    }

    LPVOID pTranslation = nullptr;
    UINT uLength = 0;
    if (VerQueryValueA(m_cbInfoBlock, "\\VarFileInfo\\Translation", &pTranslation, &uLength) &&
        InBlock(pTranslation, 2 * sizeof(WORD))) {
        // The first entry: language, then code page.
        const BYTE* at = static_cast<const BYTE*>(pTranslation);
        WORD wLanguage = 0, wCodePage = 0;
        std::memcpy(&wLanguage, at, sizeof wLanguage);
        std::memcpy(&wCodePage, at + sizeof wLanguage, sizeof wCodePage);
        m_dwTranslation = (static_cast<DWORD>(wLanguage) << 16) | wCodePage;
    }

    // A fixed part is 52 bytes inside the block, on its 4-byte boundary: a host reads it through the view.
    // What a root typed as text answers (its narrow copy, at any offset) is no fixed part.
    LPVOID pFixed = nullptr;
    uLength = 0;
    if (!VerQueryValueA(m_cbInfoBlock, "\\", &pFixed, &uLength) || uLength != sizeof(VS_FIXEDFILEINFO) ||
        !InBlock(pFixed, sizeof(VS_FIXEDFILEINFO)) ||
        reinterpret_cast<uintptr_t>(pFixed) % alignof(VS_FIXEDFILEINFO) != 0) {
        // No view onto a fixed part that is not one: the numeric getters then report false.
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
    // Only text that lies inside the block with its terminator is handed out, whatever the query claims.
    if (pValue == nullptr || !InBlock(pValue, uLength)) {
        return nullptr;
    }
    const BYTE* at = static_cast<const BYTE*>(pValue);
    if (std::memchr(at, 0, static_cast<size_t>(m_cbInfoBlock + kInfoBlockSize - at)) == nullptr) {
        return nullptr;
    }
    return static_cast<LPCTSTR>(pValue);
}

LPCTSTR CWinFileInfo::GetFileVersion() {
    return QueryValue(KeyName(qz::fileinfo_internal::kFileVersion));
}
LPCTSTR CWinFileInfo::GetProductVersion() {
    return QueryValue(KeyName(qz::fileinfo_internal::kProductVersion));
}
LPCTSTR CWinFileInfo::GetInternalName() {
    return QueryValue(KeyName(qz::fileinfo_internal::kInternalName));
}
LPCTSTR CWinFileInfo::GetCompanyName() {
    return QueryValue(KeyName(qz::fileinfo_internal::kCompanyName));
}
LPCTSTR CWinFileInfo::GetLegalCopyright() {
    return QueryValue(KeyName(qz::fileinfo_internal::kLegalCopyright));
}
LPCTSTR CWinFileInfo::GetOriginalFilename() {
    return QueryValue(KeyName(qz::fileinfo_internal::kOriginalFilename));
}
LPCTSTR CWinFileInfo::GetProductName() {
    return QueryValue(KeyName(qz::fileinfo_internal::kProductName));
}
LPCTSTR CWinFileInfo::GetFileDescription() {
    return QueryValue(KeyName(qz::fileinfo_internal::kFileDescription));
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
