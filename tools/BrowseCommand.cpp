// zunta browse: a window with the library's HTML view on an address; optionally the page's title or a
// picture of it, then the tool exits.
#include "tools/Commands.h"
#include "tools/Numbers.h"
#include "tools/Output.h"
#include "tools/ShownText.h"
#include "tools/ToolPlatform.h"
#include "tools/ViewPicture.h"

#include "Quorvel_Zunta.h"
#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace zunta {
namespace {

constexpr LONG kReadyStateComplete = 4;

// Whether this build makes windows at all (cmake/Targets.cmake: QZ_MAKES_WINDOWS).
#if QZ_TOOL_MAKES_WINDOWS
constexpr bool kMakesWindows = true;
#else
constexpr bool kMakesWindows = false;
#endif
constexpr char kNoWindows[] =
    "not available in this build: it was built without the window back end (GTK 3 and WebKitGTK)";

// An address as given ("scheme:..."), or a path turned into a file address. A letter and a colon is a
// drive (C:\...), not a scheme.
bool IsAddress(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

// The browser control's StatusText property, which tells why the last load failed. The view has no accessor
// of its own for it; the browser window inside the view answers the control's dispatch.
std::string StatusText(CHtmlBrower& view) {
    CString text;
    try {
        view.GetBrowserWnd()->InvokeHelper(WebBrowserDispid::StatusText, DISPATCH_PROPERTYGET, VT_BSTR, &text,
                                           nullptr);
    } catch (CException* e) {
        e->Delete();
        return {};
    }
    return static_cast<LPCTSTR>(text);
}

// Whether the picture's file can be written, tried before the page loads: the file is opened for appending
// (made when missing, never cut short), and a file made for the trial is removed again.
bool CanWriteFile(const std::string& path, std::string& problem) {
    struct stat status {};
    const bool existed = stat(path.c_str(), &status) == 0;
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        problem = Shown(path) + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    if (!existed) {
        std::remove(path.c_str());
    }
    return true;
}

struct BrowseOptions {
    std::string address;
    bool title = false;
    std::string screenshot; // a PNG to write, or empty
    int width = 1024, height = 768;
    double timeoutSeconds = 30;
};

int RunBrowse(const BrowseOptions& options) {
    if (!kMakesWindows) {
        Complain("browse", kNoWindows);
        return kExitFailed;
    }
    std::string reason;
    if (!options.screenshot.empty() &&
        (!CanWriteViewPicture(reason) || !CanWriteFile(options.screenshot, reason))) {
        Complain("browse", "--screenshot: " + reason);
        return kExitFailed;
    }
    std::string address = options.address;
    if (!IsAddress(address)) {
        if (!PathExists(address)) {
            Complain("browse", Shown(address) + ": no such file");
            return kExitFailed;
        }
        address = FileAddressOf(options.address);
        if (address.empty()) {
            Complain("browse", Shown(options.address) + ": cannot make a file address of it");
            return kExitFailed;
        }
    }

    PrepareWindowing();
    CWnd frame;
    const RECT frameRect = {0, 0, options.width, options.height};
    if (!frame.Create(nullptr, "zunta", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frameRect, nullptr, 0)) {
        Complain("browse", "cannot open a window (no display? run under xvfb-run -a)");
        return kExitFailed;
    }
    RECT client{};
    frame.GetClientRect(&client);
    CHtmlBrower view;
    if (!view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, client, &frame, AFX_IDW_PANE_FIRST)) {
        Complain("browse", "cannot make the HTML view");
        return kExitFailed;
    }
    view.EnableBrowser(true);
    view.Navigate(address.c_str());

    const unsigned timeoutMs = static_cast<unsigned>(options.timeoutSeconds * 1000);
    if (!AfxPumpUntilTrue([&] { return view.GetReadyState() == kReadyStateComplete; }, timeoutMs)) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", options.timeoutSeconds);
        Complain("browse", Shown(address) + ": the page did not finish loading within " + seconds + " s");
        return kExitFailed;
    }
    const std::string failure = StatusText(view);
    if (!failure.empty()) {
        Complain("browse", Shown(address) + ": failed to load: " + Shown(failure));
        return kExitFailed;
    }
    const std::string title = static_cast<LPCTSTR>(view.GetLocationName());
    if (options.title) {
        WriteLine(Shown(title));
    }
    if (!options.screenshot.empty()) {
        std::string problem;
        if (!WriteViewPicture(options.screenshot, options.width, options.height, timeoutMs, problem)) {
            Complain("browse", "--screenshot: " + problem);
            return kExitFailed;
        }
        WriteLine(Shown(options.screenshot));
    }
    if (options.title || !options.screenshot.empty()) {
        return kExitOk;
    }
    // Shown until the window is closed.
    std::fprintf(stderr, "zunta: browse: showing %s; close the window to end\n",
                 Shown("\"" + title + "\"").c_str());
    while (frame.GetSafeHwnd() && AfxPumpMessages()) {
        AfxPumpUntilTrue([&] { return frame.GetSafeHwnd() == nullptr; }, 1000);
    }
    return kExitOk;
}

// "WxH" with both sides from 16 to 8192 pixels.
std::string CheckSize(const std::string& text) {
    unsigned width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%ux%u%c", &width, &height, &rest) != 2 || width < 16 || height < 16 ||
        width > 8192 || height > 8192) {
        return "takes WIDTHxHEIGHT, each from 16 to 8192 pixels, not '" + text + "'";
    }
    return {};
}

class BrowseCommand : public Command {
public:
    CLI::App* Register(CLI::App& tool) override {
        CLI::App* browse = tool.add_subcommand(
            "browse", std::string("Open a window with the HTML view on ADDRESS (a path is turned into a file "
                                  "address) until it is closed; with --title or --screenshot, load the page, "
                                  "answer and exit") +
                          (kMakesWindows ? "" : std::string(". ") + kNoWindows));
        browse->add_option("ADDRESS", options_.address, "An address, or the path of a file")
            ->type_name("")
            ->required();
        browse->add_flag("--title", options_.title, "Print the loaded page's title and exit");
        std::string screenshot = "Write a PNG picture of the loaded page to this file and exit";
        std::string unavailable;
        if (!QZ_TOOL_SCREENSHOT) { // the reason is then known without loading anything
            CanWriteViewPicture(unavailable);
            screenshot += " (" + unavailable + ")";
        }
        browse->add_option("--screenshot", options_.screenshot, screenshot)->type_name("FILE.png");
        browse->add_option("--size", size_, "The window's size, WIDTHxHEIGHT in pixels")
            ->capture_default_str()
            ->type_name("WxH")
            ->check(CLI::Validator(CheckSize, "WxH"));
        browse
            ->add_option("--timeout", options_.timeoutSeconds,
                         "Give up on a page that has not loaded after S seconds")
            ->capture_default_str()
            ->type_name("S")
            ->check(DecimalSeconds(0.1, 3600.0));
        return browse;
    }

    int Run() override {
        std::sscanf(size_.c_str(), "%dx%d", &options_.width, &options_.height);
        return RunBrowse(options_);
    }

private:
    BrowseOptions options_;
    std::string size_ = "1024x768";
};

} // namespace

std::unique_ptr<Command> MakeBrowseCommand() {
    return std::make_unique<BrowseCommand>();
}

} // namespace zunta
