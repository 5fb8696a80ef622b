// CString: value semantics, the buffer interface, wide conversion, and a failed allocation leaving the
// string as it was.
#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/String.h"
#include "classlib/internal/FreeStore.h"

#include <gtest/gtest.h>

namespace {

// Answers every request alike, whatever its size, so the first allocation that consults the hook
// fails by throwing.
AfxAllocOutcome Refuse(std::size_t) {
    return afxAllocThrow;
}

TEST(String, ValueSemantics) {
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty, "");
    EXPECT_STREQ(CString(static_cast<LPCTSTR>(nullptr)), "");

    CString a("address");
    CString b(a);
    b += "/page";
    EXPECT_STREQ(a, "address"); // copies own their text
    EXPECT_STREQ(b, "address/page");
    EXPECT_EQ(b.GetLength(), 12);
    a = b;
    // Source and target are the same text here: the 12 characters must still be readable while the
    // string grows to 24.
    a += a; // appending itself
    EXPECT_STREQ(a, "address/pageaddress/page");
    // The source points into the target's own text; skipping the 8 characters of "address/" leaves
    // the last 16 of 24.
    a = static_cast<LPCTSTR>(a) + 8; // assigning from its own text
    EXPECT_STREQ(a, "pageaddress/page");
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b == "address/page");
    EXPECT_EQ(CString("abc", 2), "ab");
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
}

TEST(String, BufferAndWideText) {
    CString s;
    LPTSTR buffer = s.GetBuffer(16);
    // GetBuffer(16) gives room for 16 characters besides the terminator, hence the limit of 17.
    std::snprintf(buffer, 17, "%s", "written");
    // Called without a length, so the new length, 7, is found from the terminator.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "written");
    EXPECT_EQ(s.GetLength(), 7);

    BSTR wide = s.AllocSysString();
    EXPECT_EQ(SysStringLen(wide), 7u);
    EXPECT_EQ(wide[0], static_cast<OLECHAR>('w'));
    EXPECT_STREQ(CString(static_cast<LPCWSTR>(wide)), "written");
    SysFreeString(wide);
    BSTR none = CString().AllocSysString(); // an empty string, not null
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(SysStringLen(none), 0u);
    SysFreeString(none);
}

TEST(String, FailedAllocationThrowsAndKeepsTheOldText) {
    CString s("short");
    AFX_ALLOC_FAULT_HOOK previous = AfxSetAllocFaultHook(&Refuse);
    bool thrown = false;
    try {
        s = "a longer text that needs a new buffer";
    } catch (CMemoryException* e) {
        thrown = true;
        e->Delete();
    }
    // Put back before the checks, so that nothing they or later tests allocate is refused.
    AfxSetAllocFaultHook(previous);
    EXPECT_TRUE(thrown);
    EXPECT_STREQ(s, "short");
}

} // namespace
