// What a host keeps after the HTML view has shown pages: its locale and number formatting, and a home folder
// without the browser's files. The host is the probe (WebViewHostProbe_gtk.cpp), a process of its
// own in the environment each test sets; it makes windows, so it needs a display (xvfb-run).
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RunProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A folder of its own under /tmp, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        char path[] = "/tmp/qz-webview-host-XXXXXX";
        if (mkdtemp(path)) {
            m_path = path;
        }
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            Remove(m_path);
        }
    }
    const std::string& Path() const { return m_path; }

    // Every file and folder under the folder, as paths relative to it.
    std::vector<std::string> Contents() const {
        std::vector<std::string> found;
        List(m_path, "", found);
        return found;
    }

    // A file in the folder; its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = m_path + "/" + name;
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return path;
    }

private:
    static void List(const std::string& folder, const std::string& prefix, std::vector<std::string>& found) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            return;
        }
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            found.push_back(prefix + name);
            struct stat status {};
            if (lstat((folder + "/" + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
                List(folder + "/" + name, prefix + name + "/", found);
            }
        }
        closedir(dir);
    }
    static void Remove(const std::string& path) {
        struct stat status {};
        if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            if (DIR* dir = opendir(path.c_str())) {
                std::vector<std::string> names;
                while (const dirent* entry = readdir(dir)) {
                    const std::string name = entry->d_name;
                    if (name != "." && name != "..") {
                        names.push_back(name);
                    }
                }
                closedir(dir);
                for (const std::string& name : names) {
                    Remove(path + "/" + name);
                }
            }
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
    std::string m_path;
};

// The probe's output lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// A page whose script asks for the website data that WebKit would otherwise keep in files: a cookie and
// local storage. Its title says that the script ran.
const char kStoringPage[] =
    "<html><head><script>document.cookie = 'seat=north';"
    "localStorage.setItem('deal', '7');"
    "document.title = 'Stored ' + localStorage.getItem('deal');</script></head></html>";

TEST(WebViewHost, KeepsTheHostsLocaleAndNumberFormatting) {
    // The case needs an environment whose locale writes numbers with a decimal comma; scripts/setup.sh
    // generates this one.
    const char kCommaLocale[] = "de_DE.UTF-8";
    locale_t comma = newlocale(LC_ALL_MASK, kCommaLocale, nullptr);
    ASSERT_NE(comma, nullptr) << kCommaLocale << " is not installed (scripts/setup.sh linux generates it)";
    EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, comma), ",");
    freelocale(comma);

    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string page = folder.Write("page.html", "<html><head><title>Locale</title></head></html>");
    const std::string environment = std::string("LC_ALL=") + kCommaLocale;
    const qztest::ProcessResult r = qztest::RunProcess(
        "/usr/bin/env", {environment, std::string("LANG=") + kCommaLocale, QZ_HOST_PROBE, page});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(Lines(r.out), ElementsAre("loaded Locale", "locale=C", "printf=1.5", "strtod=2.25")) << r.err;
}

TEST(WebViewHost, WritesNothingIntoTheUsersHome) {
    ScratchFolder home, runtime, pages;
    ASSERT_FALSE(home.Path().empty() || runtime.Path().empty() || pages.Path().empty());
    const std::string filePage = pages.Write("stored.html", kStoringPage);
    qztest::LocalHttpServer server;
    // The user's folders are the defaults under the scratch home. The session's runtime folder is a folder of
    // its own, as a desktop session has one: without it GLib makes ~/.cache in its place to look for the
    // session bus there.
    const qztest::ProcessResult r = qztest::RunProcess(
        "/usr/bin/env", {"-u", "XDG_CACHE_HOME", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "-u",
                         "XDG_STATE_HOME", "HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + runtime.Path(),
                         QZ_HOST_PROBE, filePage, server.Url("/a.html"), filePage});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out << r.err;
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 3),
                ElementsAre("loaded Stored 7", "loaded Page A", "loaded Stored 7"));
    EXPECT_THAT(home.Contents(), IsEmpty());
}

} // namespace
