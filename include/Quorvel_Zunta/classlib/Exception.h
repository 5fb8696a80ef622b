// The exceptions the class library reports. They are thrown as pointers, the caller catches the pointer and
// ends it with Delete():
//
//     try { browser.Navigate(...); } catch (COleDispatchException* e) { use(e->m_scError); e->Delete(); }
//
// CMemoryException: a failed allocation of the free store, a string or a window object. The object thrown
// is one static instance (no memory is needed to report the lack of it); its Delete() does nothing.
// COleDispatchException: a failed dispatch invocation (CWnd::InvokeHelper), with the failing code in
// m_scError and, when the control filled in its exception record, the control's own code, source and
// description; also a call made on a window object that has no control.
#pragma once

#include "Quorvel_Zunta/classlib/Object.h"
#include "Quorvel_Zunta/classlib/String.h"

class CLASSLIB_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    virtual ~CException();

    // Ends a caught exception: deletes it unless it is a static instance.
    void Delete();
    // The description, when there is one, copied into lpszError; false when there is none.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;

protected:
    BOOL m_bAutoDelete;
};

class CLASSLIB_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    explicit CMemoryException(BOOL bAutoDelete = TRUE);
    virtual ~CMemoryException();
};

class CLASSLIB_API COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode);
    virtual ~COleDispatchException();
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    WORD m_wCode;        // the control's own error number, 0 when it gave a code in m_scError
    SCODE m_scError;     // the failing result
    CString m_strSource; // what the control named as the source, if anything
    CString m_strDescription;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;
};

[[noreturn]] CLASSLIB_API void AfxThrowMemoryException();
[[noreturn]] CLASSLIB_API void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription,
                                                            UINT nHelpID = 0);
// A failed invocation: sc is the call's result; pInfo, when the call answered DISP_E_EXCEPTION, the control's
// record, whose strings are taken over and freed.
[[noreturn]] CLASSLIB_API void AfxThrowOleDispatchException(SCODE sc, EXCEPINFO* pInfo);
