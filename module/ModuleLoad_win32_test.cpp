// Loading and unloading the DLL: registration once at process attach, nothing at thread attach and detach,
// its end exactly once at process detach, and a failed registration refusing the load.
#include "classlib/ExtensionModule.h"
#include "classlib/Wnd.h"

#include <gtest/gtest.h>

namespace {

DWORD WINAPI DoNothing(LPVOID) {
    return 0;
}

// Starts and ends a thread, so the loader sends thread attach and thread detach to every loaded DLL.
void RunOneThread() {
    HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(ModuleLoad, RegistersOnceAndEndsTheRegistrationOnce) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();

    HMODULE module = LoadLibraryA(QZ_MODULE_FILE);
    ASSERT_NE(module, nullptr);
    AFX_REGISTRATION_STATS loaded = AfxGetRegistrationStats();
    EXPECT_EQ(loaded.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(loaded.nLiveLibraries, before.nLiveLibraries + 1);
    EXPECT_EQ(loaded.nTermCalls, before.nTermCalls);

    RunOneThread();
    AFX_REGISTRATION_STATS afterThread = AfxGetRegistrationStats();
    EXPECT_EQ(afterThread.nInitCalls, loaded.nInitCalls);
    EXPECT_EQ(afterThread.nTermCalls, loaded.nTermCalls);
    EXPECT_EQ(afterThread.nLiveLibraries, loaded.nLiveLibraries);

    // The registration object records the module's own handle.
    struct Finder {
        static bool Visit(CDynLinkLibrary* library, void* context) {
            return library->m_hModule != *static_cast<HMODULE*>(context);
        }
    };
    EXPECT_NE(AfxForEachDynLinkLibrary(&Finder::Visit, &module), nullptr);

    ASSERT_TRUE(FreeLibrary(module));
    AFX_REGISTRATION_STATS freed = AfxGetRegistrationStats();
    EXPECT_EQ(freed.nTermCalls, before.nTermCalls + 1);
    EXPECT_EQ(freed.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(AfxForEachDynLinkLibrary(&Finder::Visit, &module), nullptr);
}

// The module's runtime classes are found by name through the chain while it is loaded, whatever order its
// static objects and its load hook ran in, and are gone with it.
TEST(ModuleLoad, RuntimeClassesOfTheModuleAreFoundByNameWhileItIsLoaded) {
    EXPECT_EQ(CRuntimeClass::FromName("CWebBrowser"), nullptr);
    HMODULE module = LoadLibraryA(QZ_MODULE_FILE);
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

TEST(ModuleLoad, FailedRegistrationRefusesTheLoadAndCreatesNoObject) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();
    AfxSetExtensionInitFailure(TRUE);
    HMODULE module = LoadLibraryA(QZ_MODULE_FILE);
    AfxSetExtensionInitFailure(FALSE);

    EXPECT_EQ(module, nullptr);
    const AFX_REGISTRATION_STATS after = AfxGetRegistrationStats();
    EXPECT_EQ(after.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(after.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(after.nTermCalls, before.nTermCalls);

    // The refusal leaves nothing behind: the next load registers normally.
    module = LoadLibraryA(QZ_MODULE_FILE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(AfxGetRegistrationStats().nLiveLibraries, before.nLiveLibraries + 1);
    FreeLibrary(module);
    EXPECT_EQ(AfxGetRegistrationStats().nLiveLibraries, before.nLiveLibraries);
}

} // namespace
