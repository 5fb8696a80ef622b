// How a name or a module's string is shown: as it is when it is plain, quoted for the shell otherwise, and
// never two texts alike.
#include "tools/ShownText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct ShownCase {
    std::string text, shown;
};

const ShownCase kCases[] = {
    {"plain/name.dll", "plain/name.dll"},
    {"O'Brien \\ caf\xc3\xa9 \xe6\xa8\xa1 \xf0\x9f\x8e\xb2",
     "O'Brien \\ caf\xc3\xa9 \xe6\xa8\xa1 \xf0\x9f\x8e\xb2"},
    {"odd/new\nline.dll", "'odd/new'$'\\n''line.dll'"},
    {"\x1b[31m", "$'\\033''[31m'"},
    {"\t\r\x7f", "$'\\t\\r\\177'"},
    {"it's\n", "'it'\\''s'$'\\n'"},
    {"'quoted'", "''\\''quoted'\\'''"},
    {"$HOME", "'$HOME'"},
    {"x\xff.dll", "'x'$'\\377''.dll'"},
    {"\xc2\x9b"
     "1m",
     "$'\\302\\233''1m'"},                  // a C1 control (CSI)
    {"\xc0\xaf", "$'\\300\\257'"},          // an overlong "/"
    {"\xed\xa0\x80", "$'\\355\\240\\200'"}, // a surrogate
    {"cut \xe6\xa8", "'cut '$'\\346\\250'"},
};

TEST(ShownText, PlainAsItIsOtherwiseQuotedForTheShell) {
    for (const ShownCase& c : kCases) {
        EXPECT_EQ(zunta::Shown(c.text), c.shown) << c.shown;
    }
}

TEST(ShownText, NoTwoTextsAlike) {
    std::set<std::string> shown;
    for (const ShownCase& c : kCases) {
        shown.insert(zunta::Shown(c.text));
        shown.insert(zunta::Shown(c.shown)); // a plain text that looks like a quoted one
    }
    EXPECT_EQ(shown.size(), 2 * std::size(kCases) - 2); // the two plain cases are their own shown forms
}

TEST(ShownText, Utf8IsWellFormedUtf8Only) {
    EXPECT_TRUE(zunta::IsUtf8("caf\xc3\xa9 \xf4\x8f\xbf\xbf"));
    for (const char* bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\xa8"}) {
        EXPECT_FALSE(zunta::IsUtf8(bad)) << bad;
    }
}

} // namespace
