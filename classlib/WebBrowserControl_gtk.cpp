// The Web Browser control on Linux, in the back end's table of built-in controls: a WebKit view in its
// parent's window (classlib/internal/WebKitSite_gtk.h).
#include "classlib/internal/WebKitSite_gtk.h"
#include "classlib/internal/WndPlatform.h"

namespace {

// Returns null when there is no parent window, GTK cannot be initialised or the parent has no
// container for child widgets. These are checked before the site is built because its constructor
// places the view in that container straight away.
COleControlSite* CreateWebKitSite(const AFX_CONTROL_CREATE_PARAMS& params) {
    if (!params.pParentWnd || !AfxGtkInit()) {
        return nullptr;
    }
    GtkFixed* parent = AfxGtkChildContainer(params.pParentWnd->m_hWnd);
    if (!parent) {
        return nullptr;
    }
    return new qz::webkit_internal::CWebKitSite(params, parent);
}

} // namespace

// Must run before a control with this class identifier is created, since this call ties the
// identifier to the factory.
void AfxRegisterBuiltInControls() {
    AfxRegisterBuiltInControl(CLSID_QzWebBrowser, &CreateWebKitSite);
}
