// The window back end's entry table (WindowBackend.h): the GTK layer's CWndPlatform members and message
// pump as they are, and the built-in controls its AfxRegisterBuiltInControls names, kept here for the class
// library to ask for by class identifier.
#include "classlib/internal/WindowBackend.h"

#include "Quorvel_Zunta/Export.h"

#include <vector>

namespace {

struct BuiltIn {
    CLSID clsid;
    AFX_CONTROL_FACTORY factory;
};

std::vector<BuiltIn>& BuiltIns() {
    static auto* builtIns = new std::vector<BuiltIn>;
    return *builtIns;
}

AFX_CONTROL_FACTORY BuiltInControl(REFCLSID clsid) {
    for (const BuiltIn& entry : BuiltIns()) {
        if (IsEqualGUID(entry.clsid, clsid)) {
            return entry.factory;
        }
    }
    return nullptr;
}

} // namespace

// The back end's own: its AfxRegisterBuiltInControls (WebBrowserControl_gtk.cpp) registers here, not in the
// class library's table, which holds the class library's forwarding factories instead.
void AfxRegisterBuiltInControl(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory) {
    BuiltIns().push_back(BuiltIn{clsid, pfnFactory});
}

extern "C" QZ_DLL_EXPORT const AFX_WINDOW_BACKEND* QzWindowBackend() {
    static const bool registered = (AfxRegisterBuiltInControls(), true);
    static const AFX_WINDOW_BACKEND table{sizeof(AFX_WINDOW_BACKEND),
                                          &CWndPlatform::Create,
                                          &CWndPlatform::Destroy,
                                          &CWndPlatform::Forget,
                                          &CWndPlatform::Enable,
                                          &CWndPlatform::IsEnabled,
                                          &CWndPlatform::Show,
                                          &CWndPlatform::IsVisible,
                                          &CWndPlatform::Move,
                                          &CWndPlatform::GetRect,
                                          &CWndPlatform::DefWindowProc,
                                          &CWndPlatform::FromHandle,
                                          &BuiltInControl,
                                          &AfxPumpMessages,
                                          &AfxPumpUntil,
                                          &AfxRunMessageLoop,
                                          &AfxQuitMessageLoop};
    return registered ? &table : nullptr;
}
