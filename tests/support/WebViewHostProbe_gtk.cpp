// A host of the HTML view that leaves its locale as every program starts ("C") and shows each page named on
// its command line, for WebViewHost_gtk_test.cpp to run as a process in the environment a test sets. Prints
// a line a page ("loaded TITLE", "failed REASON" or "not ended"), then, with the windows gone, what the
// host's own number formatting has become: its locale, 1.5 through printf and "2.25" through strtod.
#include "Quorvel_Zunta.h"
#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

CString StatusText(CHtmlBrower& view) {
    CString text;
    try {
        view.GetBrowserWnd()->InvokeHelper(WebBrowserDispid::StatusText, DISPATCH_PROPERTYGET, VT_BSTR, &text,
                                           nullptr);
    } catch (COleDispatchException* e) {
        e->Delete();
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    CWnd frame;
    const RECT rect = {0, 0, 640, 480};
    if (!frame.Create(nullptr, "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect, nullptr, 0)) {
        std::fprintf(stderr, "no window (no display?)\n");
        return 1;
    }
    CHtmlBrower view;
    if (!view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, rect, &frame, AFX_IDW_PANE_FIRST)) {
        std::fprintf(stderr, "no HTML view\n");
        return 1;
    }
    view.EnableBrowser(true);
    for (int i = 1; i < argc; ++i) {
        view.Navigate(argv[i]);
        if (!AfxPumpUntilTrue([&] { return view.GetReadyState() == 4; }, 30000)) {
            std::printf("not ended\n");
        } else if (const CString failure = StatusText(view); !failure.IsEmpty()) {
            std::printf("failed %s\n", static_cast<LPCTSTR>(failure));
        } else {
            std::printf("loaded %s\n", static_cast<LPCTSTR>(view.GetLocationName()));
        }
    }
    view.DestroyWindow();
    frame.DestroyWindow();
    std::printf("locale=%s\n", std::setlocale(LC_ALL, nullptr));
    std::printf("printf=%.1f\n", 1.5);
    std::printf("strtod=%.2f\n", std::strtod("2.25", nullptr));
    return 0;
}
