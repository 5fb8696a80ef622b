/*
 * Wraps a C stdio stream as an object that holds at most one open file. Open closes the previous
 * file first, and while no stream is open, reads, writes and seeks report failure or zero.
 */
#include "Quorvel_Zunta/classlib/File.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() : m_pStream(nullptr) {}

CFile::~CFile() {
    Close();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags) {
    Close();
    if (!lpszFileName) {
        return FALSE;
    }
    const bool create = (nOpenFlags & modeCreate) != 0;
    const char* mode = "rb";
    if (nOpenFlags & modeReadWrite) {
        // "r+b" needs an existing file and keeps its contents; "w+b" creates the file or empties
        // it.
        mode = create ? "w+b" : "r+b";
    } else if (nOpenFlags & modeWrite) {
        mode = create ? "wb" : "r+b";
    }
    m_pStream = std::fopen(lpszFileName, mode);
    if (!m_pStream) {
        return FALSE;
    }
    m_strFileName = lpszFileName;
    return TRUE;
}

void CFile::Close() {
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
    }
    m_strFileName.Empty();
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    return m_pStream && lpBuf ? static_cast<UINT>(std::fread(lpBuf, 1, nCount, m_pStream)) : 0;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount) {
    // A short write counts as failure, though part of the data may have been written.
    return m_pStream && (lpBuf || nCount == 0) && std::fwrite(lpBuf, 1, nCount, m_pStream) == nCount;
}

LONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (!m_pStream || nFrom > end) {
        return -1;
    }
    const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : SEEK_END;
    if (std::fseek(m_pStream, static_cast<long>(lOff), whence) != 0) {
        return -1;
    }
    return static_cast<LONGLONG>(std::ftell(m_pStream));
}

ULONGLONG CFile::GetLength() const {
    if (!m_pStream) {
        return 0;
    }
    // The length is found by seeking to the end, so the position is saved and put back for the
    // next Read or Write.
    const long here = std::ftell(m_pStream);
    std::fseek(m_pStream, 0, SEEK_END);
    const long length = std::ftell(m_pStream);
    std::fseek(m_pStream, here, SEEK_SET);
    return length < 0 ? 0 : static_cast<ULONGLONG>(length);
}
