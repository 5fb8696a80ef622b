/// @file
/// CHtmlBrower: the HTML view with a navigation switch.
///
/// The class name CHtmlBrower (and this file's name) is the interface's own spelling, which hosts and the
/// export table use. It is deliberate; do not correct it.
///
/// @class CHtmlBrower
/// An HTML view with a navigation switch and a remembered address.
///
/// While the switch is off, Navigate only remembers the address; switching on loads the remembered address at
/// once if the view's window exists; switching off forgets it. The switch starts off, the address empty.
/// Navigate with the switch on and no window yet loads nothing and fails nothing; the address stays
/// remembered for the next EnableBrowser(true) after a switch-off, or the next Navigate.
///
/// The class adds no runtime class (GetRuntimeClass answers CHtmlView's) and an empty message map over
/// CHtmlView's. Threads: the window thread only; no lock.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/classlib/HtmlView.h"

class QUORVEL_ZUNTA_API CHtmlBrower : public CHtmlView {
public:
    /// The switch off, the address empty; no window until the view is created.
    CHtmlBrower();
    /// Destroys the view's window if it still exists.
    virtual ~CHtmlBrower();

    /// Remembers the address (an empty one too) and loads it while the switch is on.
    void Navigate(LPCTSTR pszUrl);
    /// Sets the switch; on loads the remembered address if the window exists, off forgets it. A call with the
    /// switch's present state changes nothing. Answers the switch after the call.
    bool EnableBrowser(bool bEnable);

protected:
    bool m_bEnableBrowser;    ///< the navigation switch
    CString m_strNavigateUrl; ///< the remembered address

    DECLARE_MESSAGE_MAP()
};
