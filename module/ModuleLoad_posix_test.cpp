// Loading and unloading the shared library: registration once at load, its end exactly once at unload, and
// a failed registration creating no registration object.
#include "classlib/ExtensionModule.h"
#include "classlib/Wnd.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Finder {
    static bool Visit(CDynLinkLibrary* library, void* context) {
        return library->m_hModule != *static_cast<HMODULE*>(context);
    }
};

TEST(ModuleLoad, RegistersOnceAndEndsTheRegistrationOnce) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();

    HMODULE module = LoadLibraryA(QZ_MODULE_PATH);
    ASSERT_NE(module, nullptr);
    const AFX_REGISTRATION_STATS loaded = AfxGetRegistrationStats();
    EXPECT_EQ(loaded.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(loaded.nLiveLibraries, before.nLiveLibraries + 1);
    EXPECT_EQ(loaded.nTermCalls, before.nTermCalls);
    EXPECT_NE(AfxForEachDynLinkLibrary(&Finder::Visit, &module), nullptr);

    std::thread([] {}).join(); // threads coming and going change nothing
    const AFX_REGISTRATION_STATS afterThread = AfxGetRegistrationStats();
    EXPECT_EQ(afterThread.nInitCalls, loaded.nInitCalls);
    EXPECT_EQ(afterThread.nLiveLibraries, loaded.nLiveLibraries);

    // A second load of a loaded module neither registers again nor unregisters on its release.
    HMODULE again = LoadLibraryA(QZ_MODULE_PATH);
    EXPECT_EQ(again, module);
    ASSERT_TRUE(FreeLibrary(again));
    EXPECT_EQ(AfxGetRegistrationStats().nLiveLibraries, loaded.nLiveLibraries);

    ASSERT_TRUE(FreeLibrary(module));
    const AFX_REGISTRATION_STATS freed = AfxGetRegistrationStats();
    EXPECT_EQ(freed.nTermCalls, before.nTermCalls + 1);
    EXPECT_EQ(freed.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(AfxForEachDynLinkLibrary(&Finder::Visit, &module), nullptr);
}

// The module's runtime classes are found by name through the chain while it is loaded, whatever order its
// static objects and its load hook ran in, and are gone with it.
TEST(ModuleLoad, RuntimeClassesOfTheModuleAreFoundByNameWhileItIsLoaded) {
    EXPECT_EQ(CRuntimeClass::FromName("CWebBrowser"), nullptr);
    HMODULE module = LoadLibraryA(QZ_MODULE_PATH);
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

TEST(ModuleLoad, FailedRegistrationCreatesNoObject) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();
    AfxSetExtensionInitFailure(TRUE);
    HMODULE module = LoadLibraryA(QZ_MODULE_PATH);
    AfxSetExtensionInitFailure(FALSE);

    // The library stays loaded (a load cannot be refused from its constructors) but is not registered.
    ASSERT_NE(module, nullptr);
    const AFX_REGISTRATION_STATS after = AfxGetRegistrationStats();
    EXPECT_EQ(after.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(after.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(AfxForEachDynLinkLibrary(&Finder::Visit, &module), nullptr);

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(AfxGetRegistrationStats().nTermCalls, before.nTermCalls); // nothing to end
}

} // namespace
