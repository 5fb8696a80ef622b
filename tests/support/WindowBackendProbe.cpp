// A host of the class library that tries each way into the window layer and prints what came of it, one
// "name=value" a line, for WindowBackend_linux_test.cpp to run as a process: with the window back end beside
// the class library and without it.
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/Wnd.h"
#include "classlib/internal/ControlSite.h"
#include "tests/support/ProcessMaps.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

int main() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&AfxGetControlFactory), &info);
    std::printf("classlib=%s\n", info.dli_fname ? info.dli_fname : "");
    const RECT rect = {0, 0, 320, 240};
    CWnd frame;
    std::printf("frame=%d\n", frame.Create(nullptr, "probe", WS_OVERLAPPEDWINDOW, rect, nullptr, 0));
    CWnd browser;
    std::printf("browser=%d\n", browser.CreateControl(CLSID_QzWebBrowser, "browser", WS_CHILD | WS_VISIBLE,
                                                      rect, &frame, AFX_IDW_PANE_FIRST));
    int polls = 0;
    std::printf("pump_until=%d\n", AfxPumpUntilTrue([&] { return ++polls >= 3; }, 5000));
    AfxQuitMessageLoop(7);
    std::printf("pump=%d\n", AfxPumpMessages());
    std::printf("loop=%d\n", AfxRunMessageLoop());
    std::printf("gtk=%d\n", MappedInThisProcess("libgtk-3"));
    std::printf("webkit=%d\n", MappedInThisProcess("libwebkit2gtk"));
    return 0;
}
