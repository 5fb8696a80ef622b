// zunta browse as a user runs it, under a display (Xvfb): the title of the shipped demo page, a picture of
// it, pages that fail to load, and which commands load the GUI libraries.
#include "tests/support/RunProcess.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using qztest::ProcessResult;
using ::testing::HasSubstr;

// Starts the built program as a separate process with these arguments; the tests judge it by its
// exit status, standard output and standard error alone.
ProcessResult Zunta(const std::vector<std::string>& arguments) {
    return qztest::RunProcess(QZ_ZUNTA, arguments);
}

// Channels from 0 to 255, kept as int so that CountNear can subtract two of them and get a
// negative difference.
struct Rgb {
    int r, g, b;
};

// Pixels within a small distance of the colour (the renderer may round a channel).
int CountNear(cairo_surface_t* image, Rgb colour) {
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int count = 0;
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4, so each row is found from the byte
        // pointer before it is read as 32-bit pixels.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo keeps a 32-bit pixel as one native-endian number: red in bits 16 to 23, green
            // in 8 to 15, blue in 0 to 7.
            const int r = (row[x] >> 16) & 0xFF, g = (row[x] >> 8) & 0xFF, b = row[x] & 0xFF;
            // Adds 1 when all three channels are at most 3 away, otherwise 0: for a red of 0xfa,
            // 0xf7 to 0xfd pass.
            count +=
                std::abs(r - colour.r) <= 3 && std::abs(g - colour.g) <= 3 && std::abs(b - colour.b) <= 3;
        }
    }
    return count;
}

// Checks no bounds: x and y must lie inside the image, at most width - 1 and height - 1.
Rgb PixelAt(cairo_surface_t* image, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(image);
    const uint32_t pixel =
        reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(image))[x];
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

int DistinctColours(cairo_surface_t* image) {
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::set<uint32_t> colours;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // The top byte is no part of the colour and is masked off, so that pixels differing
            // only there count as one.
            colours.insert(row[x] & 0xFFFFFF);
        }
    }
    return static_cast<int>(colours.size());
}

TEST(ZuntaBrowse, TitleOfTheDemoPage) {
    const ProcessResult r = Zunta({"browse", "--title", QZ_DEMO_PAGE});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Quorvel_Zunta demo page\n");
}

TEST(ZuntaBrowse, ScreenshotOfTheDemoPageHasItsSizeAndColours) {
    // The address of png is already fixed while its own initializer runs; only that address goes
    // into the name, not the string's value.
    const std::string png = "/tmp/qz-zunta-browse-" +
                            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                            std::to_string(reinterpret_cast<uintptr_t>(&png)) + ".png";
    const ProcessResult r = Zunta({"browse", "--screenshot", png, "--size", "720x450", QZ_DEMO_PAGE});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, png + "\n");
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // checked before any pixel is read.
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 720);
    EXPECT_EQ(cairo_image_surface_get_height(image), 450);
    // A blank picture would have one colour, and the four flat colours counted below would not be
    // enough either.
    EXPECT_GT(DistinctColours(image), 8);
    // The view fills the window: the page's background reaches the picture's far corner.
    const Rgb corner = PixelAt(image, 719, 449);
    EXPECT_EQ(corner.r, 0xfa);
    EXPECT_EQ(corner.g, 0xf4);
    EXPECT_EQ(corner.b, 0xe6);
    // 324000 pixels, so the least counts below are 32400, 6480, 6480 and 3240.
    const int area = 720 * 450;
    EXPECT_GT(CountNear(image, {0xfa, 0xf4, 0xe6}), area / 10);  // the page's background
    EXPECT_GT(CountNear(image, {0x1b, 0x7f, 0x3b}), area / 50);  // the picture's felt
    EXPECT_GT(CountNear(image, {0x24, 0x57, 0xc5}), area / 50);  // the board that the script paints
    EXPECT_GT(CountNear(image, {0xf2, 0xb7, 0x05}), area / 100); // and its disc
    cairo_surface_destroy(image);
    std::remove(png.c_str());
}

TEST(ZuntaBrowse, PagesThatFailToLoad) {
    const char* const kNeverWritten = "/tmp/qz-zunta-never-written.png";
    // A picture left by an earlier run would otherwise be taken for one written here.
    std::remove(kNeverWritten);
    struct Case {
        std::string address, error;
    };
    // The plain path is refused as a missing file, while the same path as a file URL gets as far
    // as a failed load.
    const Case cases[] = {
        {"/tmp/qz-zunta-no-such-page.html", "/tmp/qz-zunta-no-such-page.html: no such file"},
        {"file:///tmp/qz-zunta-no-such-page.html",
         "file:///tmp/qz-zunta-no-such-page.html: failed to load: Error opening file"},
        // A port that WebKit blocks: the control reports it as a failed load.
        {"http://127.0.0.1:6000/page.html",
         "http://127.0.0.1:6000/page.html: failed to load: Not allowed to use restricted network port"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Each address is tried in both modes, since a failed page must give neither a title nor a
        // picture; only --screenshot takes a path before the address.
        for (const char* mode : {"--title", "--screenshot"}) {
            std::vector<std::string> arguments = {"browse", mode};
            if (std::string(mode) == "--screenshot") {
                arguments.push_back(kNeverWritten);
            }
            arguments.push_back(c.address);
            const ProcessResult r = Zunta(arguments);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_THAT(r.err, HasSubstr("zunta: browse: " + c.error));
        }
    }
    // Opening for reading creates nothing, so a null result is what shows that none of the runs
    // left a picture.
    FILE* written = std::fopen(kNeverWritten, "rb");
    EXPECT_EQ(written, nullptr) << "a picture of a page that failed";
    if (written) {
        std::fclose(written);
        std::remove(kNeverWritten);
    }
}

// Only the commands that make a window load GTK: the dynamic loader's own account (LD_DEBUG=files) of each
// command's libraries.
TEST(ZuntaBrowse, OnlyWindowCommandsLoadTheGuiLibraries) {
    const struct {
        std::vector<std::string> arguments;
        bool gui;
    } cases[] = {
        {{"md5", "abc"}, false},
        {{"xor", "encode", "abc"}, false},
        {{"verinfo", QZ_ZUNTA}, false},
        {{"--version"}, false},
        {{"browse", "--title", QZ_DEMO_PAGE}, true},
        {{"browse", "--screenshot", "/tmp/qz-zunta-loaded.png", "--size", "64x48", QZ_DEMO_PAGE}, true},
    };
    for (const auto& c : cases) {
        // env sets the variable and then becomes the tool, so the loader reports on the tool's
        // libraries and not on env's own.
        std::vector<std::string> arguments = {"LD_DEBUG=files", QZ_ZUNTA};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult r = qztest::RunProcess("/usr/bin/env", arguments);
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : std::string()));
        // Without this check, the cases that expect no GUI libraries would pass on an empty
        // report.
        ASSERT_THAT(r.err, HasSubstr("libQuorvel_Zunta.so")) << "the loader told nothing";
        // Compares both ways: a window command must load GTK and WebKit, and any other command
        // must load neither.
        EXPECT_EQ(r.err.find("libgtk-3") != std::string::npos, c.gui);
        EXPECT_EQ(r.err.find("libwebkit2gtk") != std::string::npos, c.gui);
    }
    std::remove("/tmp/qz-zunta-loaded.png");
}

} // namespace
