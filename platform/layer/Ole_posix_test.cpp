// The Linux layer's wide strings, variants and text conversions, against what Windows does with the same
// calls.
#include "Quorvel_Zunta/platform/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string ToWide(const std::string& text, int length) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, &out[0], n), n);
    return out;
}

TEST(OleText, NarrowToWide) {
    struct Case {
        std::string narrow;
        std::u16string wide;
    } const cases[] = {
        {"plain", u"plain"},
        {"gr\xC3\xBC\xC3\x9F"
         "e",
         u"gr\u00FC\u00DFe"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
        {"a\xFF"
         "b",
         u"a\uFFFD"
         "b"},                                   // not UTF-8
        {"\xC3", u"\uFFFD"},                     // cut short
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"}, // an overlong form, each byte refused
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate written in UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(c.narrow, static_cast<int>(c.narrow.size())), c.wide) << c.narrow;
    }
    // Length -1 converts and counts the terminator; too small a destination fails the call.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    WCHAR small[2];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 0), 0); // only UTF-8 here
}

TEST(OleText, WideToNarrow) {
    struct Case {
        std::u16string wide;
        std::string narrow;
    } const cases[] = {
        {u"plain", "plain"},
        {u"gr\u00FC\u00DFe", "gr\xC3\xBC\xC3\x9F"
                             "e"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "?x"}, // a lone surrogate
    };
    for (const Case& c : cases) {
        const int length = static_cast<int>(c.wide.size());
        const int n = WideCharToMultiByte(CP_ACP, 0, c.wide.data(), length, nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<size_t>(n), '\0');
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.wide.data(), length, &out[0], n, nullptr, nullptr), n);
        EXPECT_EQ(out, c.narrow);
    }
    char small[2];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC", 1, small, 2, nullptr, nullptr), 0);
}

TEST(OleStrings, BstrCarriesItsLength) {
    BSTR text = SysAllocStringLen(u"a\0b", 3); // a BSTR may hold 0 characters
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], 0);
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(blank[0], 0);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    SysFreeString(blank);

    VARIANT source, copy;
    VariantInit(&source);
    VariantInit(&copy);
    source.vt = VT_BSTR;
    source.bstrVal = text;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_NE(copy.bstrVal, text); // a string of its own
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);

    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_VARIANT | VT_BYREF;
    reference.pvarVal = &source;
    EXPECT_EQ(VariantClear(&reference), S_OK); // owns nothing: the string it points at stays
    EXPECT_EQ(source.bstrVal, text);
    EXPECT_EQ(VariantClear(&source), S_OK);
}

} // namespace
