// CFile: a file of the host, the persistence stream that a control can be created from (CWnd::CreateControl).
//
// A thin owner of an open file: Open / Close, Read / Write at the current position, Seek, GetLength. Errors
// are results (false, or 0 bytes), never exceptions. The destructor closes a file still open. Thread safety:
// none.
#pragma once

#include "Quorvel_Zunta/classlib/Object.h"
#include "Quorvel_Zunta/classlib/String.h"

#include <cstdio>

class CLASSLIB_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags);
    virtual void Close();
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    virtual LONGLONG Seek(LONGLONG lOff, UINT nFrom); // the new position, -1 on failure
    virtual ULONGLONG GetLength() const;
    BOOL IsOpen() const { return m_pStream != nullptr; }
    const CString& GetFilePath() const { return m_strFileName; }

protected:
    std::FILE* m_pStream;
    CString m_strFileName;
};
