/*
 * Defines the class library's exceptions, which are thrown as pointers, and the functions that
 * throw them. A catcher ends with Delete, which frees a heap-made COleDispatchException but leaves
 * the single, statically allocated CMemoryException alone. For a failed dispatch call, the
 * EXCEPINFO overload moves the record's details into a new exception object and leaves the record
 * without strings.
 */
#include "Quorvel_Zunta/classlib/Exception.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)

namespace {
// Constructed at start-up, so reporting a lack of memory never needs any.
CMemoryException g_memoryException(FALSE);

void CopyOut(const CString& text, LPTSTR lpszError, UINT nMaxError) {
    if (!lpszError || nMaxError == 0) {
        return;
    }
    // One place is kept for the terminator: with nMaxError 4, "Failure" comes out as "Fai".
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), nMaxError - 1);
    std::memcpy(lpszError, text.GetString(), n);
    lpszError[n] = 0;
}

// Takes over a BSTR of an exception record: its text, and the string freed.
CString TakeText(BSTR& text) {
    CString result(static_cast<LPCWSTR>(text));
    SysFreeString(text);
    text = nullptr;
    return result;
}
} // namespace

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

void CException::Delete() {
    if (m_bAutoDelete) {
        delete this;
    }
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) {
        *pnHelpContext = 0;
    }
    CopyOut(CString(), lpszError, nMaxError);
    return FALSE;
}

CMemoryException::CMemoryException(BOOL bAutoDelete) : CException(bAutoDelete) {}
CMemoryException::~CMemoryException() = default;

// Only one of the two codes is set: wCode 5 gives m_scError 0, while wCode 0 gives
// DISP_E_EXCEPTION.
COleDispatchException::COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
    : CException(TRUE), m_wCode(wCode), m_scError(wCode ? 0 : DISP_E_EXCEPTION),
      m_strDescription(lpszDescription), m_dwHelpContext(nHelpID) {}
COleDispatchException::~COleDispatchException() = default;

BOOL COleDispatchException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
    if (pnHelpContext) {
        *pnHelpContext = m_dwHelpContext;
    }
    CopyOut(m_strDescription, lpszError, nMaxError);
    return !m_strDescription.IsEmpty();
}

void AfxThrowMemoryException() {
    throw &g_memoryException;
}

void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID) {
    throw new COleDispatchException(lpszDescription, nHelpID, wCode);
}

void AfxThrowOleDispatchException(SCODE sc, EXCEPINFO* pInfo) {
    // An object may postpone filling the record, so its callback has to run before the fields are
    // read. Clearing the pointer prevents a second run.
    if (pInfo && pInfo->pfnDeferredFillIn) {
        pInfo->pfnDeferredFillIn(pInfo);
        pInfo->pfnDeferredFillIn = nullptr;
    }
    // Take the record's strings before anything can throw, so none of them leaks.
    CString source, description, helpFile;
    WORD wCode = 0;
    SCODE scError = sc;
    DWORD helpContext = 0;
    if (pInfo) {
        try {
            source = TakeText(pInfo->bstrSource);
            description = TakeText(pInfo->bstrDescription);
            helpFile = TakeText(pInfo->bstrHelpFile);
        } catch (...) {
            // TakeText nulls each string it has freed, and SysFreeString ignores null, so only the
            // strings not yet taken are freed here.
            SysFreeString(pInfo->bstrSource);
            SysFreeString(pInfo->bstrDescription);
            SysFreeString(pInfo->bstrHelpFile);
            pInfo->bstrSource = pInfo->bstrDescription = pInfo->bstrHelpFile = nullptr;
            throw;
        }
        wCode = pInfo->wCode;
        helpContext = pInfo->dwHelpContext;
        // With scode E_FAIL the exception reports E_FAIL; with scode 0 it keeps DISP_E_EXCEPTION,
        // and wCode can carry the reason.
        if (sc == DISP_E_EXCEPTION && pInfo->scode != 0) {
            scError = pInfo->scode; // the control's own reason
        }
    }
    auto* e = new COleDispatchException(nullptr, 0, 0);
    e->m_wCode = wCode;
    e->m_scError = scError;
    e->m_strSource = source;
    e->m_strDescription = description;
    e->m_strHelpFile = helpFile;
    e->m_dwHelpContext = helpContext;
    throw e;
}
