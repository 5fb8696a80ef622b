// The guide's example as a user runs it on a page file: a page that loads prints its title, and a page that
// does not load ends with status 1 and the reason, whether the file is named by an absolute or a relative
// name. Opens windows: needs a display (xvfb-run).
#include "tests/support/RunProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::MatchesRegex;

TEST(GuideExample, BrowseTellsALoadedPageFromAFailedOne) {
    const std::string source = QZ_SOURCE_DIR;
    struct Case {
        std::string folder, file; // the working folder, and the page file as the user names it
        int status;
        std::string out; // a regular expression
    } const cases[] = {
        {"/", source + "/tools/demo/index.html", 0, "Quorvel_Zunta demo page\n"},
        // A relative name is the user's: it is taken from the working folder.
        {source, "tools/demo/index.html", 0, "Quorvel_Zunta demo page\n"},
        {"/", "/nonexistent/x.html", 1, "/nonexistent/x\\.html: failed to load: .+\n"},
        {source + "/tools", "demo/nonexistent.html", 1,
         source + "/tools/demo/nonexistent\\.html: failed to load: .+\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + ": " + c.file);
        const qztest::ProcessResult r = qztest::RunProcess(
            "/usr/bin/env", {"-C", c.folder, "NO_AT_BRIDGE=1", QZ_GUIDE_EXAMPLE, "--browse", c.file});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_THAT(r.out, MatchesRegex(c.out)) << r.err;
    }
}

} // namespace
