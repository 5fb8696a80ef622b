// The file address encoder, byte by byte: what stays, what is encoded, and the drive of a Windows path.
#include "tools/FileAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileAddress, EncodesEveryByteAnAddressCannotCarryAsItIs) {
    struct Case {
        std::string path, address;
    } const cases[] = {
        {"/home/user/page.html", "file:///home/user/page.html"},
        {"/a b/c", "file:///a%20b/c"},
        {"/100%/x#1?y", "file:///100%25/x%231%3Fy"},
        {"/Az09-._~:", "file:///Az09-._~:"},
        {"/caf\xc3\xa9", "file:///caf%C3%A9"},
        {std::string("/a\tb\x7f\nc"), "file:///a%09b%7F%0Ac"},
        {"/a&b=c;d+e'f\"g<h>i\\j", "file:///a%26b%3Dc%3Bd%2Be%27f%22g%3Ch%3Ei%5Cj"},
        {"C:/Games/a b.html", "file:///C:/Games/a%20b.html"},
        {"Z:/tmp/#x", "file:///Z:/tmp/%23x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zunta::FileAddressOfAbsolutePath(c.path), c.address) << c.path;
    }
}

} // namespace
