// CCmdTarget and message maps: how a class of the class library names the window messages it handles.
//
// A class declares DECLARE_MESSAGE_MAP() and defines its table between BEGIN_MESSAGE_MAP(theClass, baseClass)
// and END_MESSAGE_MAP(). The table (the function-local static _messageEntries) ends with an end mark; the
// map (messageMap) points at the table and at the base class's GetThisMessageMap. A message goes to the first
// entry that matches it in the object's own map, then in its base's, and so on up to CCmdTarget's, whose map
// is empty and has no base. An entry's handler is reached through a small typed thunk, so a handler declared
// in a base class can be named in a derived class's table.
//
// Entries: ON_WM_SIZE, ON_WM_DESTROY, ON_MESSAGE(message, handler), ON_COMMAND(id, handler).
#pragma once

#include "Quorvel_Zunta/classlib/Object.h"

class CCmdTarget;

enum AfxSig {
    AfxSig_end = 0,
    AfxSig_vv,   // void ()
    AfxSig_vwii, // void (UINT, int, int)
    AfxSig_lwl,  // LRESULT (WPARAM, LPARAM)
};

// Calls the entry's handler on the object for a message with these parameters and answers its result.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message
    UINT nCode;    // control notification code, 0 for plain messages and commands
    UINT nID;      // command identifier (WM_COMMAND), 0 for plain messages
    UINT nLastID;  // last identifier of a range, equal to nID otherwise
    UINT_PTR nSig; // the handler's signature (AfxSig)
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The entry of a map that handles a message, searching the base maps too; null when none does.
CLASSLIB_API const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                                         UINT nID);

class CLASSLIB_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    virtual ~CCmdTarget();

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

public:
    // The map of the object's class (for tests and tools; GetMessageMap is protected as in derived classes).
    const AFX_MSGMAP* GetClassMessageMap() const { return GetMessageMap(); }
};

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                                      \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                                                 \
        typedef theClass ThisClass;                                                                          \
        typedef baseClass TheBaseClass;                                                                      \
        static_cast<void>(sizeof(ThisClass*));                                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    { 0, 0, 0, 0, AfxSig_end, nullptr }                                                                      \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// The thunks behind the entries: T is the class whose table names the handler, pfn the handler (which may
// be declared in a base of T).
template <class T, auto pfn>
LRESULT AfxThunk_vv(CCmdTarget* p, WPARAM, LPARAM) {
    (static_cast<T*>(p)->*pfn)();
    return 0;
}
template <class T, auto pfn>
LRESULT AfxThunk_vwii(CCmdTarget* p, WPARAM w, LPARAM l) {
    (static_cast<T*>(p)->*pfn)(static_cast<UINT>(w), static_cast<SHORT>(LOWORD(l)),
                               static_cast<SHORT>(HIWORD(l)));
    return 0;
}
template <class T, auto pfn>
LRESULT AfxThunk_lwl(CCmdTarget* p, WPARAM w, LPARAM l) {
    return (static_cast<T*>(p)->*pfn)(w, l);
}

#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, &AfxThunk_vwii<ThisClass, &ThisClass::OnSize>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AfxSig_vv, &AfxThunk_vv<ThisClass, &ThisClass::OnDestroy>},
#define ON_MESSAGE(message, memberFxn)                                                                       \
    {message, 0, 0, 0, AfxSig_lwl, &AfxThunk_lwl<ThisClass, &ThisClass::memberFxn>},
#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, 0, id, id, AfxSig_vv, &AfxThunk_vv<ThisClass, &ThisClass::memberFxn>},

#ifndef afx_msg
#define afx_msg
#endif
