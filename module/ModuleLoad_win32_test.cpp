// A failed registration of the DLL refuses its load and creates no registration object.
#include "tests/support/ModuleLoad.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleLoad, FailedRegistrationRefusesTheLoadAndCreatesNoObject) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();
    AfxSetExtensionInitFailure(TRUE);
    HMODULE module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    AfxSetExtensionInitFailure(FALSE);

    EXPECT_EQ(module, nullptr);
    const AFX_REGISTRATION_STATS after = AfxGetRegistrationStats();
    EXPECT_EQ(after.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(after.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(after.nTermCalls, before.nTermCalls);

    // The refusal leaves nothing behind: the next load registers normally.
    module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(AfxGetRegistrationStats().nLiveLibraries, before.nLiveLibraries + 1);
    FreeLibrary(module);
    EXPECT_EQ(AfxGetRegistrationStats().nLiveLibraries, before.nLiveLibraries);
}

} // namespace
