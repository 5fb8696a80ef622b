// A failed registration of the shared library: no registration object. A shared library's constructors
// cannot refuse its load, so it stays loaded, unregistered.
#include "tests/support/ModuleLoad.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleLoad, FailedRegistrationCreatesNoObject) {
    const AFX_REGISTRATION_STATS before = AfxGetRegistrationStats();
    AfxSetExtensionInitFailure(TRUE);
    HMODULE module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    AfxSetExtensionInitFailure(FALSE);

    ASSERT_NE(module, nullptr);
    const AFX_REGISTRATION_STATS after = AfxGetRegistrationStats();
    EXPECT_EQ(after.nInitCalls, before.nInitCalls + 1);
    EXPECT_EQ(after.nLiveLibraries, before.nLiveLibraries);
    EXPECT_EQ(RegistrationOf(module), nullptr);

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(AfxGetRegistrationStats().nTermCalls, before.nTermCalls); // nothing to end
}

// The layer cuts a name that does not fit to nSize - 1 characters and terminates it.
TEST(ModuleLoad, FileNameCutToAShortBufferIsTerminated) {
    HMODULE module = LoadLibraryA(QZ_MODULE_LOAD_NAME);
    ASSERT_NE(module, nullptr);
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetModuleFileNameA(module, small, sizeof small), DWORD(sizeof small));
    EXPECT_EQ(small[sizeof small - 1], '\0');
    ASSERT_TRUE(FreeLibrary(module));
}

// The layer's own answer for a handle that is no module's load base (the Windows loader's differs by
// version).
TEST(ModuleLoad, FileNameOfANonModuleIsNotFound) {
    int local = 0;
    char path[64] = {};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&local), path, sizeof path), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

} // namespace
