// Loading and unloading the shared library: registration once at load, its end exactly once at unload, and
// a failed registration creating no registration object.
#include "classlib/ExtensionModule.h"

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
