// The window back end is loaded when the first window is made, not before: a process that makes no window
// never maps GTK or WebKitGTK; and a class library without its back end makes no window and fails cleanly.
// Makes windows: needs a display (scripts/test.sh runs ctest under xvfb-run).
#include "Quorvel_Zunta/classlib/MessagePump.h"
#include "Quorvel_Zunta/classlib/Wnd.h"
#include "classlib/internal/ControlSite.h"
#include "tests/support/ProcessMaps.h"
#include "tests/support/RunProcess.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;

// The GUI libraries and the back end, by the names their files start with.
const char* const kGuiLibraries[] = {"libgtk-3", "libwebkit2gtk", "libQuorvel_Zunta_classlib_gtk"};

std::string ClasslibFile() {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&AfxGetControlFactory), &info) && info.dli_fname ? info.dli_fname
                                                                                           : "";
}

TEST(WindowBackend, GuiLibrariesAreMappedOnlyOnceAWindowIsMade) {
    for (const char* library : kGuiLibraries) {
        EXPECT_FALSE(MappedInThisProcess(library)) << library << " mapped at the start";
    }
    // Everything an object without a window can be asked, and the control table.
    {
        CWnd idle;
        EXPECT_FALSE(idle.ShowWindow(SW_SHOW));
        EXPECT_FALSE(idle.IsWindowVisible());
        EXPECT_FALSE(idle.IsWindowEnabled());
        idle.MoveWindow(1, 2, 3, 4);
        RECT rect = {1, 1, 1, 1};
        idle.GetWindowRect(&rect);
        EXPECT_EQ(rect.right, 0);
        EXPECT_FALSE(idle.DestroyWindow());
        EXPECT_EQ(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(0x10000)), nullptr);
        EXPECT_NE(AfxGetControlFactory(CLSID_QzWebBrowser), nullptr);
    }
    for (const char* library : kGuiLibraries) {
        EXPECT_FALSE(MappedInThisProcess(library)) << library << " mapped without a window";
    }

    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0))
        << "no display: run under xvfb-run";
    for (const char* library : kGuiLibraries) {
        EXPECT_TRUE(MappedInThisProcess(library)) << library << " not mapped with a window";
    }
    EXPECT_EQ(CWnd::FromHandlePermanent(frame.GetSafeHwnd()), &frame);
    EXPECT_TRUE(frame.DestroyWindow());
    EXPECT_EQ(frame.GetSafeHwnd(), nullptr);
}

// The probe (WindowBackendProbe.cpp) as a process; its "name=value" lines.
std::string Probe(const std::string& libraryPath, std::string& all) {
    const std::vector<std::string> arguments =
        libraryPath.empty() ? std::vector<std::string>{}
                            : std::vector<std::string>{"LD_LIBRARY_PATH=" + libraryPath, QZ_PROBE};
    const qztest::ProcessResult r =
        qztest::RunProcess(libraryPath.empty() ? QZ_PROBE : "/usr/bin/env", arguments);
    all = r.out + r.err;
    return r.status == 0 ? r.out : "status " + std::to_string(r.status) + "\n" + all;
}

bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in && out.good();
}

TEST(WindowBackend, WithItsBackEndTheClassLibraryMakesWindowsAndTheBrowser) {
    std::string all;
    const std::string out = Probe("", all);
    EXPECT_THAT(out, HasSubstr("frame=1\nbrowser=1\npump_until=1\npump=0\nloop=7\ngtk=1\nwebkit=1\n")) << all;
}

TEST(WindowBackend, WithoutItsBackEndTheClassLibraryFailsCleanly) {
    // A copy of the class library in a folder of its own, without the back end beside it.
    char folder[] = "/tmp/qz-no-backend-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string original = ClasslibFile();
    const std::string name = original.substr(original.rfind('/') + 1);
    const std::string copy = std::string(folder) + "/" + name;
    ASSERT_TRUE(CopyFile(original, copy)) << original;

    std::string all;
    const std::string out = Probe(folder, all);
    EXPECT_THAT(out, HasSubstr("classlib=" + copy + "\n")) << all; // the copy, not the build's file
    // No window, no browser, a pump that still waits for its condition and takes a quit; no GUI library.
    EXPECT_THAT(out, HasSubstr("frame=0\nbrowser=0\npump_until=1\npump=0\nloop=7\ngtk=0\nwebkit=0\n")) << all;
    std::remove(copy.c_str());
    rmdir(folder);
}

} // namespace
