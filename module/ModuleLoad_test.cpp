// Loading and unloading the module, on both targets: registration once at load, nothing when threads come
// and go, its end exactly once at unload, and its runtime classes found by name while it is loaded.
// QZ_MODULE_LOAD_NAME is what a host passes to LoadLibraryA: the DLL's file name on Windows, the shared
// library's path elsewhere.
#include "tests/support/ModuleLoad.h"

#include "Quorvel_Zunta/classlib/Wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(ModuleLoad, RegistersOnceAndEndsTheRegistrationOnce) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();

    HMODULE module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    ASSERT_NE(module, nullptr);
    const AFX_REGISTRATION_STATS loaded = AfxGetRegistrationStats();
    EXPECT_EQ(loaded.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(loaded.nLiveLibraries, before.nLiveLibraries + 1);
    EXPECT_EQ(loaded.nTermCalls, before.nTermCalls);
    // The registration object records the module's own handle.
    EXPECT_NE(RegistrationOf(module), nullptr);

    // Threads coming and going change nothing (on Windows the loader tells every DLL of each one).
    std::thread([] {}).join();
    const AFX_REGISTRATION_STATS afterThread = AfxGetRegistrationStats();
    EXPECT_EQ(afterThread.nInitCalls, loaded.nInitCalls);
    EXPECT_EQ(afterThread.nTermCalls, loaded.nTermCalls);
    EXPECT_EQ(afterThread.nLiveLibraries, loaded.nLiveLibraries);

    // A second load of a loaded module neither registers again nor unregisters on its release.
    HMODULE again = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    EXPECT_EQ(again, module);
    ASSERT_TRUE(FreeLibrary(again));
    EXPECT_EQ(AfxGetRegistrationStats().nLiveLibraries, loaded.nLiveLibraries);

    ASSERT_TRUE(FreeLibrary(module));
    const AFX_REGISTRATION_STATS freed = AfxGetRegistrationStats();
    EXPECT_EQ(freed.nTermCalls, before.nTermCalls + 1);
    EXPECT_EQ(freed.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(RegistrationOf(module), nullptr);
}

// The file of a loaded module, and of the program, as the loader found it; a short buffer gets the name cut,
// with the buffer's size as the result.
TEST(ModuleLoad, FileNameOfTheModuleIsItsFileAndIsCutToAShortBuffer) {
    HMODULE module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    ASSERT_NE(module, nullptr);
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof path);
    EXPECT_EQ(std::strlen(path), length);
    const std::string loaded = QZ_MODULE_LOAD_NAME;
    const std::string fileName = loaded.substr(loaded.find_last_of("/\\") + 1);
    const std::string got = path;
    ASSERT_GE(got.size(), fileName.size());
    EXPECT_EQ(got.substr(got.size() - fileName.size()), fileName);

    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameA(module, small, sizeof small), DWORD(sizeof small));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // Whether the cut name is terminated differs between Windows versions (and wine): only its start is read.
    EXPECT_EQ(std::string(small, sizeof small - 1), got.substr(0, sizeof small - 1));

    char program[4096] = {};
    EXPECT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    EXPECT_NE(std::string(program), got);
    ASSERT_TRUE(FreeLibrary(module));
}

// The module's runtime classes are found by name through the chain while it is loaded, whatever order its
// static objects and its load hook ran in, and are gone with it.
TEST(ModuleLoad, RuntimeClassesOfTheModuleAreFoundByNameWhileItIsLoaded) {
    EXPECT_EQ(CRuntimeClass::FromName("CWebBrowser"), nullptr);
    HMODULE module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    ASSERT_NE(module, nullptr);
    CRuntimeClass* record = CRuntimeClass::FromName("CWebBrowser");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetBaseClass(), RUNTIME_CLASS(CWnd));
    CRuntimeClass* classes[8] = {};
    ASSERT_GE(AfxGetModuleClasses(module, classes, 8), 1);
    EXPECT_EQ(classes[0], record);

    CObject* browser = CRuntimeClass::CreateObject("CWebBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(static_cast<CWnd*>(browser)->m_hWnd, nullptr);
    delete browser;

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(CRuntimeClass::FromName("CWebBrowser"), nullptr);
}

} // namespace
