// CWinFileInfo over fixtures built by the real resource compiler and linker. The same tests run on Linux,
// where the platform layer answers the version calls, and on Windows (under wine), where the system does.
#include "Quorvel_Zunta/fileinfo/WinFileInfo.h"

#include "module/internal/Version.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WinFileInfoText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The fixed part's version words, from the project's version (module/internal/Version.h).
constexpr DWORD kVersionMS = (QZ_VERSION_MAJOR << 16) | QZ_VERSION_MINOR;
constexpr DWORD kVersionLS = (QZ_VERSION_BUILD << 16) | QZ_VERSION_REVISION;

std::string Fixture(const std::string& name) {
    return std::string(QZ_FIXTURE_DIR) + "/" + name + ".dll";
}

// The reader's members, for checking what an opening leaves behind.
class Probe : public CWinFileInfo {
public:
    using CWinFileInfo::m_cbInfoBlock;
    using CWinFileInfo::m_dwInfoSize;
    using CWinFileInfo::m_dwTranslation;

    bool BlockIsZero() const {
        for (BYTE b : m_cbInfoBlock) {
            if (b != 0) {
                return false;
            }
        }
        return true;
    }

    bool InBlock(const void* p, size_t width) const {
        const BYTE* at = static_cast<const BYTE*>(p);
        return at >= m_cbInfoBlock && at + width <= m_cbInfoBlock + sizeof m_cbInfoBlock;
    }
};

const char* const kNamedKeys[] = {"FileVersion",    "ProductVersion",   "InternalName", "CompanyName",
                                  "LegalCopyright", "OriginalFilename", "ProductName",  "FileDescription"};

// The eight named getters, in the order of kNamedKeys.
std::vector<LPCTSTR> NamedGetters(CWinFileInfo& r) {
    return {r.GetFileVersion(),    r.GetProductVersion(),   r.GetInternalName(), r.GetCompanyName(),
            r.GetLegalCopyright(), r.GetOriginalFilename(), r.GetProductName(),  r.GetFileDescription()};
}

// What a reader that holds nothing answers.
void ExpectEmpty(Probe& r, bool sizeRecorded) {
    EXPECT_EQ(r.m_dwTranslation, 0u);
    if (!sizeRecorded) {
        EXPECT_EQ(r.m_dwInfoSize, 0u);
        EXPECT_TRUE(r.BlockIsZero());
    }
    EXPECT_EQ(r.GetFixedFileInfo(), nullptr);
    for (LPCTSTR text : NamedGetters(r)) {
        EXPECT_EQ(text, nullptr);
    }
    DWORD ms = 0xFFFFFFFF, ls = 0xFFFFFFFF;
    EXPECT_FALSE(r.GetFileVersion(ms, ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
    ms = ls = 0xFFFFFFFF;
    EXPECT_FALSE(r.GetProductVersion(ms, ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = Fixture(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Where the parts of a fixture DLL lie: its one resource section holds the directory of one resource
// (type, name, language, data entry, in that order) and then the resource itself.
struct Layout {
    size_t peHeader = 0, sectionTable = 0, rsrcHeader = 0, rsrc = 0, typeEntry = 0, nameDirectory = 0,
           languageEntry = 0, dataEntry = 0, tree = 0;
    uint32_t rsrcAddress = 0, rsrcRawSize = 0, treeSize = 0;
};

Layout Locate(const std::vector<uint8_t>& dll) {
    Layout l;
    l.peHeader = Get32(dll, 0x3C);
    const size_t optional = l.peHeader + 24;
    l.sectionTable = optional + (dll.at(l.peHeader + 20) | (dll.at(l.peHeader + 21) << 8));
    const int count = dll.at(l.peHeader + 6);
    for (int i = 0; i < count; ++i) {
        const size_t s = l.sectionTable + 40u * i;
        if (std::memcmp(&dll.at(s), ".rsrc", 5) == 0) {
            l.rsrcHeader = s;
            l.rsrcAddress = Get32(dll, s + 12);
            l.rsrcRawSize = Get32(dll, s + 16);
            l.rsrc = Get32(dll, s + 20);
        }
    }
    l.typeEntry = l.rsrc + 16;
    l.nameDirectory = l.rsrc + (Get32(dll, l.typeEntry + 4) & 0x7FFFFFFF);
    const size_t languageDirectory = l.rsrc + (Get32(dll, l.nameDirectory + 16 + 4) & 0x7FFFFFFF);
    l.languageEntry = languageDirectory + 16;
    l.dataEntry = l.rsrc + Get32(dll, l.languageEntry + 4);
    l.treeSize = Get32(dll, l.dataEntry + 4);
    const std::u16string key = u"VS_VERSION_INFO";
    const auto found = std::search(dll.begin(), dll.end(), reinterpret_cast<const uint8_t*>(key.data()),
                                   reinterpret_cast<const uint8_t*>(key.data() + key.size()));
    l.tree = static_cast<size_t>(found - dll.begin()) - 6;
    return l;
}

TEST(WinFileInfo, ReadsEveryNamedStringAndTheFixedPart) {
    const char* const expected[] = {"1, 2, 3, 4",      "5, 6, 7, 8",         "full",
                                    "Fixture Company", "Copyright 2026",     "full.dll",
                                    "Fixture Product", "Fixture description"};
    for (const char* file : {"full", "full64"}) {
        SCOPED_TRACE(file);
        Probe r;
        ASSERT_TRUE(r.OpenWinFile(Fixture(file).c_str()));
        EXPECT_EQ(r.m_dwTranslation, 0x080403A8u);
        EXPECT_GT(r.m_dwInfoSize, 0u);
        const std::vector<LPCTSTR> texts = NamedGetters(r);
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_NE(texts[i], nullptr) << kNamedKeys[i];
            EXPECT_STREQ(texts[i], expected[i]) << kNamedKeys[i];
            EXPECT_TRUE(r.InBlock(texts[i], std::strlen(texts[i]) + 1)) << kNamedKeys[i];
            EXPECT_EQ(r.QueryValue(kNamedKeys[i]), texts[i]);
        }
        // Keys match without regard to case; an empty value is an empty text, not a missing one.
        ASSERT_NE(r.QueryValue("fILEvERSION"), nullptr);
        EXPECT_STREQ(r.QueryValue("fILEvERSION"), "1, 2, 3, 4");
        ASSERT_NE(r.QueryValue("Comments"), nullptr);
        EXPECT_STREQ(r.QueryValue("Comments"), "");
        EXPECT_EQ(r.QueryValue("Comment"), nullptr);
        EXPECT_EQ(r.QueryValue("NoSuchKey"), nullptr);

        const VS_FIXEDFILEINFO* fixed = r.GetFixedFileInfo();
        ASSERT_NE(fixed, nullptr);
        EXPECT_TRUE(r.InBlock(fixed, sizeof *fixed));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
        EXPECT_EQ(fixed->dwFileOS, 0x40004u);
        EXPECT_EQ(fixed->dwFileType, 2u);
        DWORD ms = 0, ls = 0;
        EXPECT_TRUE(r.GetFileVersion(ms, ls));
        EXPECT_EQ(ms, 0x00010002u);
        EXPECT_EQ(ls, 0x00030004u);
        EXPECT_TRUE(r.GetProductVersion(ms, ls));
        EXPECT_EQ(ms, 0x00050006u);
        EXPECT_EQ(ls, 0x00070008u);
    }
}

TEST(WinFileInfo, TheModuleCarriesItsOwnVersion) {
    Probe r;
    ASSERT_TRUE(r.OpenWinFile(QZ_MODULE_PATH));
    EXPECT_EQ(r.m_dwTranslation, 0x080403A8u);
    ASSERT_NE(r.GetFileVersion(), nullptr);
    EXPECT_STREQ(r.GetFileVersion(), QZ_VERSION_TEXT);
    ASSERT_NE(r.GetProductVersion(), nullptr);
    EXPECT_STREQ(r.GetProductVersion(), QZ_VERSION_TEXT);
    ASSERT_NE(r.GetInternalName(), nullptr);
    EXPECT_STREQ(r.GetInternalName(), "Quorvel_Zunta.dll");
    ASSERT_NE(r.GetOriginalFilename(), nullptr);
    EXPECT_STREQ(r.GetOriginalFilename(), "Quorvel_Zunta.dll");
    EXPECT_EQ(r.GetCompanyName(), nullptr);
    DWORD ms = 0, ls = 0;
    EXPECT_TRUE(r.GetFileVersion(ms, ls));
    EXPECT_EQ(ms, kVersionMS);
    EXPECT_EQ(ls, kVersionLS);
    const VS_FIXEDFILEINFO* fixed = r.GetFixedFileInfo();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 4u);
    EXPECT_EQ(fixed->dwFileType, 2u);

    // The module's tree is the very tree of its resource script (on Linux: the tree built into the library's
    // section against the one the resource compiler makes of Quorvel_Zunta.rc). Only the tree: after it the
    // Windows functions keep the narrow copies of the texts asked for so far.
    Probe script;
    ASSERT_TRUE(script.OpenWinFile(Fixture("module").c_str()));
    EXPECT_EQ(r.m_dwInfoSize, script.m_dwInfoSize);
    const size_t treeLength = r.m_cbInfoBlock[0] | (r.m_cbInfoBlock[1] << 8);
    ASSERT_GT(treeLength, 92u);
    EXPECT_EQ(std::vector<BYTE>(r.m_cbInfoBlock, r.m_cbInfoBlock + treeLength),
              std::vector<BYTE>(script.m_cbInfoBlock, script.m_cbInfoBlock + treeLength));
}

TEST(WinFileInfo, TheFirstTranslationChoosesTheStringTable) {
    struct Case {
        const char* file;
        DWORD translation;
        const char* fileVersion; // null: not found
        const char* productName;
    } const cases[] = {
        {"notranslation", 0, "2, 0, 0, 1", "Untranslated"},
        {"othertranslation", 0x080403A8, nullptr, nullptr},
        {"severaltables", 0x040904B0, "english table", "english table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Probe r;
        EXPECT_TRUE(r.OpenWinFile(Fixture(c.file).c_str()));
        EXPECT_EQ(r.m_dwTranslation, c.translation);
        const LPCTSTR fileVersion = r.GetFileVersion();
        const LPCTSTR productName = r.GetProductName();
        if (c.fileVersion == nullptr) {
            for (LPCTSTR text : NamedGetters(r)) {
                EXPECT_EQ(text, nullptr);
            }
        } else {
            ASSERT_NE(fileVersion, nullptr);
            EXPECT_STREQ(fileVersion, c.fileVersion);
            ASSERT_NE(productName, nullptr);
            EXPECT_STREQ(productName, c.productName);
        }
        DWORD ms = 0, ls = 0;
        EXPECT_TRUE(r.GetFileVersion(ms, ls));
        EXPECT_NE(ms, 0u);
    }
}

// Which language of the version resource is read, as the system functions pick it for a user of US English:
// neutral, US English, English with the neutral sublanguage, else the first one listed. Each fixture's
// FILEVERSION ends in the language it was written under (except the oldest one's).
TEST(WinFileInfo, TheVersionResourceIsReadInTheLanguageTheSystemPicks) {
    struct Case {
        const char* file;
        DWORD language;
    } const cases[] = {
        {"languages", 3},            // German and US English (9.0.0.3), and a resource under a name
        {"languages_two", 0x007F},   // 0x0400 and 0x007F: neither is preferred
        {"languages_three", 0x0009}, // German, English with the neutral sublanguage, Austrian German
        {"languages_other", 0x0407}, // German, British English, Austrian German: the first one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Probe r;
        ASSERT_TRUE(r.OpenWinFile(Fixture(c.file).c_str()));
        DWORD ms = 0, ls = 0;
        EXPECT_TRUE(r.GetFileVersion(ms, ls));
        EXPECT_EQ(ms, 0x00090000u);
        EXPECT_EQ(ls & 0xFFFF, c.language);
    }
}

TEST(WinFileInfo, TextBeyondAsciiComesOutNarrow) {
    struct Case {
        const char* key;
        std::u16string wide;
        const char* utf8;
    } const cases[] = {
        {"CompanyName", u"Caf\u00e9 M\u00fcller \u00a9 2026", u8"Caf\u00e9 M\u00fcller \u00a9 2026"},
        {"ProductName", u"\u6e38\u620f\u5e73\u53f0", u8"\u6e38\u620f\u5e73\u53f0"},
        {"FileDescription", u"dice \U0001F3B2", u8"dice \U0001F3B2"},
    };
    Probe r;
    ASSERT_TRUE(r.OpenWinFile(Fixture("nonascii").c_str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const LPCTSTR text = r.QueryValue(c.key);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), ExpectedNarrowText(c.wide, c.utf8));
        EXPECT_TRUE(r.InBlock(text, std::strlen(text) + 1));
    }
}

TEST(WinFileInfo, VersionInformationOfExactly4096BytesLoadsAndOneSizeMoreDoesNot) {
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeA(Fixture("limit_at").c_str(), &handle), 4096u);
    Probe at;
    ASSERT_TRUE(at.OpenWinFile(Fixture("limit_at").c_str()));
    EXPECT_EQ(at.m_dwInfoSize, 4096u);
    ASSERT_NE(at.GetFileVersion(), nullptr);
    EXPECT_STREQ(at.GetFileVersion(), "6, 0, 0, 0");
    ASSERT_NE(at.QueryValue("Comments"), nullptr);
    EXPECT_GT(std::strlen(at.QueryValue("Comments")), 800u);

    EXPECT_GT(GetFileVersionInfoSizeA(Fixture("limit_over").c_str(), &handle), 4096u);
    Probe over;
    ASSERT_TRUE(over.OpenWinFile(Fixture("full").c_str()));
    EXPECT_FALSE(over.OpenWinFile(Fixture("limit_over").c_str()));
    ExpectEmpty(over, false);
}

TEST(WinFileInfo, AFreshReaderAnswersNothing) {
    Probe r;
    ExpectEmpty(r, false);
    EXPECT_EQ(r.QueryValue("FileVersion"), nullptr);
    EXPECT_EQ(r.QueryValue(""), nullptr);
    EXPECT_EQ(r.QueryValue(nullptr), nullptr);
}

struct HostileFile {
    const char* name;
    std::vector<uint8_t> bytes;
    bool fromFull; // the full fixture with bytes cut or changed in place
};

// Hostile files, made from the fixtures: each breaks the headers, the resource directory or the tree in a
// way that a reader trusting the file would follow out of the file or out of the block.
void MakeHostileFiles(std::vector<HostileFile>* files) {
    const std::vector<uint8_t> dll = ReadFile(Fixture("full"));
    ASSERT_GT(dll.size(), 512u);
    const Layout l = Locate(dll);
    auto truncated = [&](size_t size) { return std::vector<uint8_t>(dll.begin(), dll.begin() + size); };
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> copy = dll;
        Put32(copy, at, value);
        return copy;
    };
    auto patched16 = [&](size_t at, uint16_t value) {
        std::vector<uint8_t> copy = dll;
        Put16(copy, at, value);
        return copy;
    };
    // Two languages listed out of order: the system's search by halves and a reader that looks at every
    // entry would read different resources.
    std::vector<uint8_t> unsorted = ReadFile(Fixture("languages_two"));
    const Layout u = Locate(unsorted);
    std::swap_ranges(unsorted.begin() + static_cast<long>(u.languageEntry),
                     unsorted.begin() + static_cast<long>(u.languageEntry + 8),
                     unsorted.begin() + static_cast<long>(u.languageEntry + 8));
    ASSERT_GE(Get32(dll, l.rsrcHeader - 40 + 16), 0x200u); // the file data of the section before .rsrc
    const size_t stringFileInfo = l.tree + 92;
    const size_t varFileInfo = l.tree + Get32(dll, l.tree) % 0x10000 - 68; // the last child of the root
    ASSERT_EQ(std::memcmp(&dll.at(varFileInfo + 6), u"VarFileInfo", 22), 0);
    *files = {
        // Headers cut short.
        {"empty", truncated(0), true},
        {"only_mz", truncated(2), true},
        {"cut_in_pe_headers", truncated(l.peHeader + 30), true},
        {"cut_in_section_table", truncated(l.sectionTable + 20), true},
        {"cut_in_resource_directory", truncated(l.rsrc + 20), true},
        {"cut_in_fixed_part", truncated(l.tree + 60), true},
        {"no_pe_signature", patched(l.peHeader, 0x00005850), true},
        // The section before the resource's moved to end just past the directory's root: the system reads
        // the whole directory from the root's section.
        {"sections_overlap_at_the_directory", patched(l.rsrcHeader - 40 + 12, l.rsrcAddress - 0x1FF), true},
        // The data entry pointing outside the file or its section.
        {"resource_in_no_section", patched(l.dataEntry, 0x7FFF0000), true},
        {"resource_past_its_section", patched(l.dataEntry, l.rsrcAddress + l.rsrcRawSize - 16), true},
        {"resource_size_past_the_end", patched(l.dataEntry + 4, 0x7FFFFFF0), true},
        // Resource directories that loop.
        {"type_directory_points_at_itself", patched(l.typeEntry + 4, 0x80000000), true},
        {"name_level_points_at_the_root", patched(l.nameDirectory + 16 + 4, 0x80000000), true},
        {"language_level_is_a_directory",
         patched(l.languageEntry + 4, 0x80000000 | static_cast<uint32_t>(l.nameDirectory - l.rsrc)), true},
        {"languages_out_of_order", unsorted, false},
        // Tree lengths that pass what was read: the root past the resource, children past their parents.
        {"root_longer_than_the_resource", patched16(l.tree, 0x8000), true},
        {"child_longer_than_the_root", patched16(stringFileInfo, 0xFFF0), true},
        {"grandchild_longer_than_its_parent", patched16(varFileInfo + 32, 0x0400), true},
        {"child_shorter_than_its_header", patched16(stringFileInfo, 4), true},
        // A root type that the system takes for the 16-bit form of the tree.
        {"root_of_another_type", patched16(l.tree + 4, 0x41), true},
    };
}

// Opening each hostile file fails after the full fixture was opened, and nothing of either is left: the file
// is refused before the version calls read it, on every target.
TEST(WinFileInfo, HostileFilesAreRefusedWithNothingLoaded) {
    std::vector<std::string> paths = {Fixture("noversion"), Fixture("does_not_exist"), QZ_FIXTURE_DIR,
                                      Fixture("limit_over")};
    std::vector<HostileFile> files;
    ASSERT_NO_FATAL_FAILURE(MakeHostileFiles(&files));
    for (const HostileFile& h : files) {
        paths.push_back(WriteFile(std::string("hostile_") + h.name, h.bytes));
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Probe r;
        ASSERT_TRUE(r.OpenWinFile(Fixture("full").c_str()));
        ASSERT_NE(r.GetFileVersion(), nullptr);
        EXPECT_FALSE(r.OpenWinFile(path.c_str()));
        ExpectEmpty(r, false);
    }
}

// A file that another handle holds open for writing could change between the check and the system's read:
// Windows refuses it with nothing loaded, and loads it once that handle is closed. The Linux layer builds the
// block from the bytes it checked, so there it loads either way.
TEST(WinFileInfo, AFileHeldOpenForWritingIsRefusedWhereTheSystemReadsItAgain) {
#ifdef _WIN32
    constexpr bool kRefused = true;
#else
    constexpr bool kRefused = false;
#endif
    const std::string path = WriteFile("held_for_writing", ReadFile(Fixture("full")));
    FILE* writer = std::fopen(path.c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    Probe r;
    EXPECT_EQ(r.OpenWinFile(path.c_str()), !kRefused);
    if (kRefused) {
        ExpectEmpty(r, false);
    }
    std::fclose(writer);
    EXPECT_TRUE(r.OpenWinFile(path.c_str()));
    EXPECT_NE(r.GetFileVersion(), nullptr);
}

// Another thread rewrites one file over and over, the full fixture in turn with each hostile file made from
// it, while this thread opens it. The version calls never see bytes that the check did not: each opening
// either loads the full fixture whole or is refused with nothing loaded, and the process survives.
TEST(WinFileInfo, AFileRewrittenWhileItIsOpenedLoadsWholeOrNotAtAll) {
    std::vector<HostileFile> files;
    ASSERT_NO_FATAL_FAILURE(MakeHostileFiles(&files));
    const std::vector<uint8_t> full = ReadFile(Fixture("full"));
    std::vector<const std::vector<uint8_t>*> rotation;
    for (const HostileFile& h : files) {
        if (h.fromFull) {
            rotation.push_back(&full);
            rotation.push_back(&h.bytes);
        }
    }
    const std::string path = WriteFile("rewritten", full);
    Probe expected;
    ASSERT_TRUE(expected.OpenWinFile(path.c_str()));

    std::atomic<bool> stop{false};
    long writes = 0;
    std::thread rewriter([&] {
        for (size_t i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            const std::vector<uint8_t>& bytes = *rotation[i % rotation.size()];
            // On Windows the file cannot be opened for writing while a reader holds it.
            if (FILE* out = std::fopen(path.c_str(), "wb")) {
                if (!bytes.empty()) {
                    std::fwrite(bytes.data(), 1, bytes.size(), out);
                }
                std::fclose(out);
                ++writes;
            }
            std::this_thread::yield();
        }
    });
    // Until both outcomes have been seen a number of times: on a loaded machine the rewriter may get little
    // time, so a fixed window could end before any load was refused. The cap only stops a reader that never
    // sees one of them, which the expectations below then report.
    long loaded = 0, refused = 0;
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((loaded < 2000 || refused < 2000) && std::chrono::steady_clock::now() < cap) {
        Probe r;
        if (!r.OpenWinFile(path.c_str())) {
            ++refused;
            EXPECT_EQ(r.GetFixedFileInfo(), nullptr);
            continue;
        }
        ++loaded;
        EXPECT_EQ(r.m_dwInfoSize, expected.m_dwInfoSize);
        EXPECT_EQ(std::memcmp(r.m_cbInfoBlock, expected.m_cbInfoBlock, sizeof r.m_cbInfoBlock), 0);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    stop = true;
    rewriter.join();
    EXPECT_GT(writes, 0);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// Trees that load but hold no valid fixed part: false, no view, although the size was recorded.
//  - a fixed part of 50 bytes (the children still start where they are);
//  - a root typed as text whose narrow value is 52 bytes: the version calls answer that text for "\", at an
//    odd address, and a host would read the numbers through a misaligned pointer. The root's wLength is 143
//    (odd, so the narrow copy after the tree lands on an odd offset); its 52 text units are 51 letters and a
//    terminator just past the root's end, inside the resource of 148 bytes.
TEST(WinFileInfo, TreesWithoutAValidFixedPartAnswerFalse) {
    const std::vector<uint8_t> dll = ReadFile(Fixture("full"));
    const Layout l = Locate(dll);

    std::vector<uint8_t> shortFixed = dll;
    Put16(shortFixed, l.tree + 2, 50);

    std::vector<uint8_t> textRoot = dll;
    std::vector<uint8_t> tree = {143, 0, 52, 0, 1, 0};
    for (char16_t c : std::u16string(u"VS_VERSION_INFO") + u'\0') {
        tree.push_back(static_cast<uint8_t>(c));
        tree.push_back(0);
    }
    tree.resize(40, 0);
    for (int i = 0; i < 51; ++i) {
        tree.push_back('A');
        tree.push_back(0);
    }
    tree.resize(148, 0);
    std::copy(tree.begin(), tree.end(), textRoot.begin() + static_cast<long>(l.tree));
    Put32(textRoot, l.dataEntry + 4, static_cast<uint32_t>(tree.size()));

    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
    } const cases[] = {{"odd_short_fixed_part", shortFixed}, {"odd_text_root", textRoot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe r;
        EXPECT_FALSE(r.OpenWinFile(WriteFile(c.name, c.bytes).c_str()));
        EXPECT_GT(r.m_dwInfoSize, 0u);
        EXPECT_EQ(r.GetFixedFileInfo(), nullptr);
        DWORD ms = 1, ls = 1;
        EXPECT_FALSE(r.GetFileVersion(ms, ls));
        EXPECT_EQ(ms, 0u);
        EXPECT_EQ(ls, 0u);
    }
}

TEST(WinFileInfo, TextFromAnEarlierOpeningChangesOnReopening) {
    Probe r;
    ASSERT_TRUE(r.OpenWinFile(Fixture("full").c_str()));
    const LPCTSTR before = r.GetFileVersion();
    ASSERT_NE(before, nullptr);
    ASSERT_STREQ(before, "1, 2, 3, 4");
    ASSERT_TRUE(r.OpenWinFile(Fixture("notranslation").c_str()));
    // The old pointer still addresses the block, whose contents are now the other file's.
    EXPECT_STRNE(before, "1, 2, 3, 4");
    ASSERT_NE(r.GetFileVersion(), nullptr);
    EXPECT_STREQ(r.GetFileVersion(), "2, 0, 0, 1");
}

TEST(WinFileInfo, CopiesOwnTheirBlockAndView) {
    auto source = std::make_unique<Probe>();
    ASSERT_TRUE(source->OpenWinFile(Fixture("full").c_str()));

    Probe copied(*source);
    Probe assigned;
    ASSERT_TRUE(assigned.OpenWinFile(Fixture("notranslation").c_str()));
    assigned = *source;
    Probe fresh;
    Probe fromFresh(fresh);

    const size_t fixedOffset =
        reinterpret_cast<const BYTE*>(source->GetFixedFileInfo()) - source->m_cbInfoBlock;
    source.reset(); // the copies must not need their source

    for (Probe* r : {&copied, &assigned}) {
        EXPECT_EQ(r->m_dwTranslation, 0x080403A8u);
        ASSERT_NE(r->GetFixedFileInfo(), nullptr);
        EXPECT_EQ(reinterpret_cast<const BYTE*>(r->GetFixedFileInfo()), r->m_cbInfoBlock + fixedOffset);
        DWORD ms = 0, ls = 0;
        EXPECT_TRUE(r->GetFileVersion(ms, ls));
        EXPECT_EQ(ms, 0x00010002u);
        const LPCTSTR text = r->GetFileVersion();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "1, 2, 3, 4");
        EXPECT_TRUE(r->InBlock(text, 1));
    }
    ExpectEmpty(fromFresh, false);

    Probe& self = copied;
    copied = self;
    EXPECT_EQ(reinterpret_cast<const BYTE*>(copied.GetFixedFileInfo()), copied.m_cbInfoBlock + fixedOffset);
}

TEST(WinFileInfo, KeysUpTo102CharactersAreLookedUp) {
    const std::string key102 = "Key" + std::string(99, 'k');
    Probe r;
    ASSERT_TRUE(r.OpenWinFile(Fixture("full").c_str()));
    ASSERT_NE(r.QueryValue(key102.c_str()), nullptr);
    EXPECT_STREQ(r.QueryValue(key102.c_str()), "long key");
    // One more character would not fit the path buffer; cut to 102 it would name the key above.
    EXPECT_EQ(r.QueryValue((key102 + "k").c_str()), nullptr);
    EXPECT_EQ(r.QueryValue(std::string(4000, 'k').c_str()), nullptr);
}

} // namespace
