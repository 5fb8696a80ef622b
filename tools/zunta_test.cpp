// The zunta tool as a user runs it: the built program started as a process with arguments and standard
// input, its standard output, standard error and exit status. Whatever a command answers is compared with
// what the library's classes answer for the same input. The window-free commands; zunta_browse_test.cpp
// has the window.
#include "tests/support/RunProcess.h"

#include "Quorvel_Zunta.h"
#include "fileinfo/internal/VersionStringKeys.h"
#include "module/internal/Version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using qztest::ProcessResult;
using ::testing::HasSubstr;

const std::string kFixtures = QZ_FIXTURE_DIR;

#ifdef _WIN32
// The system's version calls trust the file, so the tool never hands them one that the reader refused, and
// cannot tell why the reader did. Wine refuses to open devices and FIFOs, with its reason.
const std::string kNoVersionInformation =
    "no version information that the reader takes (none, more than its 4096 bytes, or not sound)";
// This is a part of kNoVersionInformation above, so on this target the oversized fixture is held
// to the same general message.
const std::string kTooLarge = "more than its 4096 bytes";
// It ends before the reason, which comes from the system; the test that uses it compares only the
// start of the line.
const std::string kNotARegularFile = "cannot be read: ";
#else
const std::string kNoVersionInformation = "no version information";
const std::string kTooLarge = "more than the reader's 4096";
// The line break at the end makes a comparison of the start cover the whole message on this
// target.
const std::string kNotARegularFile = "not a regular file\n";
#endif

// Without an input argument the tool gets an empty standard input, so a command that reads lines
// finds none.
ProcessResult Zunta(const std::vector<std::string>& arguments, const std::string& input = std::string()) {
    return qztest::RunProcess(QZ_ZUNTA, arguments, input);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the LF but keeps a CR, and a final LF adds no extra entry: "a\n\nb\n" gives
    // "a", "" and "b". Tests can therefore count the answers by the size of the result.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Md5(const std::string& text) {
    // An MD5 digest is 32 hexadecimal digits, and the last place is for the terminating NUL. The
    // text goes in as a C string without a length, so it must hold no NUL byte.
    char digest[33];
    CMD5Encrypt::EncryptData(text.c_str(), digest);
    return digest;
}

std::string Restore(const std::string& scrambled) {
    // The longest text the format carries is 255 characters, which with a NUL fills this buffer.
    char text[256];
    const WORD length = CXOREncrypt::CrevasseData(scrambled.c_str(), text, sizeof text);
    // A length that would not leave room for the terminator is not used to copy from the buffer;
    // the result is then empty, and a comparison with a non-empty text fails.
    return length < sizeof text ? std::string(text, length) : std::string();
}

std::string ReadFileBytes(const std::string& path) {
    // Binary mode keeps a CR LF pair or a 0x1A byte as it is. A file that does not open gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Scrambled(const std::string& text) {
    // The longest text of 255 characters makes 51 blocks of 20 digits, 1020 in all, and the NUL
    // brings it to 1021.
    char scrambled[1024];
    CXOREncrypt::EncryptData(text.c_str(), scrambled, sizeof scrambled);
    return scrambled;
}

// A scrambled text written by the library, with one of its characters changed.
std::string Damaged(const std::string& text, size_t at, char c) {
    char scrambled[1024];
    CXOREncrypt::EncryptData(text.c_str(), scrambled, sizeof scrambled);
    std::string out = scrambled;
    // The position counts from 0 while the tool's messages count from 1, so 1 here is character 2
    // there. '*' asks for some other digit whatever stands there: a '0' becomes '1' and anything
    // else becomes '0', so the text is certain to change.
    out[at] = c == '*' ? (out[at] == '0' ? '1' : '0') : c;
    return out;
}

// Every usage and input error: the status, the line on standard error, and what is still answered.
struct ErrorCase {
    // It becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    // 2 is for a command line that cannot be understood, 1 for input or a file that a command had
    // to refuse.
    int status;
    std::string error;    // a part of standard error
    std::string answered; // all of standard output
};

// GoogleTest finds this by the argument's type. Without it a failing case would be printed as raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases share no state; the fixture only carries the parameter.
class ZuntaErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ZuntaErrors, FailWithAClearLineAndStatus) {
    const ErrorCase& c = GetParam();
    const ProcessResult r = Zunta(c.arguments, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, HasSubstr(c.error));
    // Standard output is compared whole, unlike standard error, so an answer too many or too few
    // fails the case even when the message is right.
    EXPECT_EQ(r.out, c.answered);
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err; // no crash report
}

// The tool prints one digest to a line, so these are whole answers. They stand for the good lines
// on either side of a bad one in NulInLine.
const std::string kAbc = Md5("abc") + "\n", kXyz = Md5("xyz") + "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ZuntaErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", {"frobnicate"}, "", 2, "unknown command 'frobnicate'", ""},
        ErrorCase{"UnknownOption", {"md5", "--bogus"}, "", 2, "--bogus", ""},
        ErrorCase{"UnknownToolOption", {"--bogus"}, "", 2, "--bogus", ""},
        ErrorCase{"NoCommand", {}, "", 2, "subcommand", ""},
        ErrorCase{"MissingFile",
                  {"verinfo"},
                  "",
                  2,
                  "zunta: verinfo: a FILE, or a list of them (--files-from, --files-from0), is required",
                  ""},
        ErrorCase{"DashWhileStandardInputIsTheList",
                  {"verinfo", "--files-from", "-", "-"},
                  "",
                  2,
                  "zunta: verinfo: '-' among the files, while standard input is the list of names",
                  ""},
        ErrorCase{"DashInTheListOnStandardInput",
                  {"verinfo", "--files-from", "-"},
                  "-\n",
                  1,
                  "zunta: verinfo: -: standard input is the list of names, not a file",
                  ""},
        ErrorCase{"BothListsFromStandardInput",
                  {"verinfo", "--files-from", "-", "-0", "-"},
                  "",
                  2,
                  "would both read standard input",
                  ""},
        ErrorCase{"MissingFileList",
                  {"verinfo", "--files-from", "no-such-list.txt"},
                  "",
                  1,
                  "zunta: verinfo: --files-from: cannot read no-such-list.txt: No such file or directory",
                  ""},
        ErrorCase{"FileListIsADirectory",
                  {"verinfo", "--files-from0", kFixtures},
                  "",
                  1,
                  "--files-from0: cannot read " + kFixtures + ": is a directory",
                  ""},
        ErrorCase{"MissingAddress", {"browse"}, "", 2, "zunta: browse: ADDRESS is required", ""},
        ErrorCase{"MissingOptionValue", {"browse", "page.html", "--size"}, "", 2, "--size", ""},
        ErrorCase{"BadSize", {"browse", "page.html", "--size", "10x10"}, "", 2, "WIDTHxHEIGHT", ""},
        ErrorCase{"BadTimeout", {"browse", "page.html", "--timeout", "-1"}, "", 2, "--timeout", ""},
        ErrorCase{"TimeoutNan", {"browse", "page.html", "--timeout", "nan"}, "", 2, "--timeout", ""},
        ErrorCase{"TimeoutMinusNan", {"browse", "page.html", "--timeout", "-nan"}, "", 2, "--timeout", ""},
        ErrorCase{"TimeoutHex", {"browse", "page.html", "--timeout", "0x10"}, "", 2, "--timeout", ""},
        ErrorCase{"DrainEveryZero", {"queue", "--drain-every", "0"}, "", 2, "--drain-every", ""},
        ErrorCase{"DrainEveryHex",
                  {"queue", "--drain-every", "0x10"},
                  "",
                  2,
                  "zunta: queue: --drain-every: takes a decimal number from 1 to 1000000, not '0x10'",
                  ""},
        ErrorCase{"XorWithoutDirection", {"xor"}, "", 2, "subcommand", ""},
        ErrorCase{
            "LineBreakToScramble",
            {"xor", "encode", "a\nb"},
            "",
            1,
            "zunta: xor encode: argument 1: a line break (LF) at character 2; a text must fit on one line",
            ""},
        ErrorCase{"RestoresToALineBreak",
                  {"xor", "decode", "0309a3c197f4a2f155eb", Scrambled("ok"), Scrambled("a\rb")},
                  "",
                  1,
                  "zunta: xor decode: argument 1 (restored): a line break (LF) at character 1",
                  "ok\n"},
        ErrorCase{"NulInLine",
                  {"md5"},
                  std::string("abc\na\0b\nxyz\r\n", 13),
                  1,
                  "zunta: md5: line 2: a NUL byte at character 2",
                  kAbc + kXyz},
        ErrorCase{"TooLongText",
                  {"xor", "encode", std::string(256, 'a'), ""},
                  "",
                  1,
                  "zunta: xor encode: argument 1: 256 characters; the scrambled format carries at most 255",
                  "\n"},
        ErrorCase{"NotHex",
                  {"xor", "decode", "0362a3c197f4a2f1zz5eb"},
                  "",
                  1,
                  "argument 1: character 17 ('z') is not a hexadecimal digit",
                  ""},
        ErrorCase{"NotHexByte",
                  {"xor", "decode"},
                  "0362\x01",
                  1,
                  "line 1: character 5 (byte 0x01) is not a hexadecimal digit",
                  ""},
        ErrorCase{"ShortHex", {"xor", "decode", "0362a3c197f4a2f155e"}, "", 1, "19 digits long", ""},
        ErrorCase{"EmptyHex", {"xor", "decode"}, "\n", 1, "line 1: empty text", ""},
        ErrorCase{"CountDoesNotMatch",
                  {"xor", "decode", Damaged("abc", 1, '6')},
                  "",
                  1,
                  "the count (characters 1-2) is 06, 6 characters, which take 40 digits; the text has 20",
                  ""},
        ErrorCase{"ZeroCount", {"xor", "decode", Damaged("abc", 1, '0')}, "", 1, "is 00", ""},
        ErrorCase{"BrokenKeyRound",
                  {"xor", "decode", Damaged("abcdef", 21, '*')},
                  "",
                  1,
                  "group 6 (characters 21-22) has key",
                  ""},
        ErrorCase{"MissingFileToRead",
                  {"verinfo", kFixtures + "/no-such-file.dll"},
                  "",
                  1,
                  kFixtures + "/no-such-file.dll: no such file",
                  ""},
        ErrorCase{"Directory", {"verinfo", kFixtures}, "", 1, kFixtures + ": is a directory", ""},
        ErrorCase{"NoVersionInformation",
                  {"verinfo", kFixtures + "/noversion.dll"},
                  "",
                  1,
                  kFixtures + "/noversion.dll: no version information",
                  ""}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// Where the tool cannot take a picture of the view, it says so instead of writing an empty one.
TEST(Zunta, ScreenshotRefusedWhereTheViewCannotBeCaptured) {
    if (!QZ_SCREENSHOT_REFUSED) {
        GTEST_SKIP() << "this target takes pictures (zunta_browse_test)";
    }
    const std::string png = "zunta-test-never-written.png";
    const ProcessResult r = Zunta({"browse", "--screenshot", png, QZ_TOOLS_SOURCE "/demo/index.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Where the build makes no window at all, that is said first.
    EXPECT_THAT(r.err, HasSubstr(QZ_TOOL_MAKES_WINDOWS ? "zunta: browse: --screenshot: not available "
                                                       : "zunta: browse: not available in this build"));
    EXPECT_THAT(Zunta({"browse", "--help"}).out, HasSubstr("exit (not available "));
    FILE* written = std::fopen(png.c_str(), "rb");
    EXPECT_EQ(written, nullptr);
    if (written) {
        std::fclose(written);
    }
}

TEST(Zunta, HelpOnTheToolAndOnEveryCommand) {
    const std::vector<std::vector<std::string>> calls = {{"--help"},
                                                         {"md5", "--help"},
                                                         {"xor", "--help"},
                                                         {"xor", "encode", "--help"},
                                                         {"xor", "decode", "--help"},
                                                         {"verinfo", "--help"},
                                                         {"browse", "--help"},
                                                         {"queue", "--help"}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.front() + " " + call.back());
        const ProcessResult r = Zunta(call);
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.out, HasSubstr("Usage:"));
        EXPECT_EQ(r.err, "");
    }
    EXPECT_THAT(Zunta({"--help"}).out, HasSubstr("verinfo"));
    EXPECT_THAT(Zunta({"browse", "--help"}).out, HasSubstr("--screenshot"));
    EXPECT_THAT(Zunta({"verinfo", "--help"}).out,
                HasSubstr("Requires a FILE, or a list of them (--files-from, --files-from0)"));
    EXPECT_THAT(Zunta({"queue", "--help"}).out, HasSubstr("--drain-every"));
}

TEST(Zunta, VersionComesFromTheModulesVersionResource) {
    CWinFileInfo module;
    ASSERT_TRUE(module.OpenWinFile(QZ_MODULE_PATH));
    DWORD ms = 0, ls = 0;
    ASSERT_TRUE(module.GetFileVersion(ms, ls));
    const std::string number = std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
                               std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
    EXPECT_EQ(number, QZ_VERSION_DOTTED); // the resource carries the project's version
    const ProcessResult r = Zunta({"--version"});
    EXPECT_EQ(r.status, 0);
    // The number comes from the resource, which was just compared with the project's version, so
    // the three must agree. What follows "module" is left open.
    EXPECT_THAT(r.out, HasSubstr("zunta " + number + " (Quorvel_Zunta module "));
    EXPECT_EQ(r.err, "");
}

TEST(Zunta, Md5OfArgumentsAndOfEachLine) {
    // The empty text must give a digest too. 64 characters fill one MD5 block exactly, so the
    // padding needs a second one. The last text has bytes that are not valid UTF-8, which must be
    // hashed as they are.
    const std::vector<std::string> texts = {
        "", "a", "abc", "message digest", std::string(64, 'x'), "\xc3\xa9t\xc3\xa9 \xff\x80"};
    std::string input, expected;
    for (const std::string& text : texts) {
        // All texts go through one run, so the order of the answers is checked as well.
        input += text + "\n";
        expected += Md5(text) + "\n";
    }
    ProcessResult r = Zunta({"md5"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");

    r = Zunta({"md5", "abc", "", "message digest"});
    EXPECT_EQ(r.status, 0);
    // These digests are written out and not taken from Md5, so a mistake that the tool and the
    // library share would still show.
    EXPECT_EQ(r.out, "900150983cd24fb0d6963f7d28e17f72\nd41d8cd98f00b204e9800998ecf8427e\n"
                     "f96b697d7cb7938d525a2f31aaf161d0\n");
}

TEST(Zunta, XorRoundTripsThroughTheLibrarysReader) {
    // The lengths matter, as the format works in blocks of five characters: 3 leaves a block
    // partly filled, 5 fills one, 6 starts a second, and 255 is the most a text may have.
    const std::vector<std::string> texts = {"abc",
                                            "hello",
                                            "hello!",
                                            std::string(255, 'z'),
                                            "caf\xc3\xa9 \xff\x80\x7f",
                                            "with spaces and \"quotes\""};
    std::string input;
    for (const std::string& text : texts) {
        input += text + "\n";
    }
    const ProcessResult encoded = Zunta({"xor", "encode"}, input);
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    const std::vector<std::string> scrambled = Lines(encoded.out);
    // The loop below indexes both lists with the same i, so it must not run with a line missing.
    ASSERT_EQ(scrambled.size(), texts.size());
    std::string hexInput;
    for (size_t i = 0; i < texts.size(); ++i) {
        // A started block of five counts as a whole one of 20 digits: "hello" gives (5 + 4) / 5 =
        // 1 block, 20 digits, and "hello!" gives 10 / 5 = 2 blocks, 40 digits.
        EXPECT_EQ(scrambled[i].size(), (texts[i].size() + 4) / 5 * 20);
        // The library restores what the tool wrote. The tool's own decoder is tried only
        // afterwards, so an error made alike in both directions cannot hide.
        EXPECT_EQ(Restore(scrambled[i]), texts[i]) << scrambled[i];
        hexInput += scrambled[i] + "\n";
    }
    // The count 3 is the byte 03, and 'a' (0x61) XOR 0x03 is 0x62.
    EXPECT_EQ(scrambled[0].substr(0, 4), "0362"); // the count, then 'a' under it

    const ProcessResult decoded = Zunta({"xor", "decode"}, hexInput);
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, input);

    // Arguments, upper-case digits too; a bad text among good ones leaves the others answered.
    std::string upper = scrambled[1];
    for (char& c : upper) {
        // toupper is undefined for a negative value other than EOF, so the character is made
        // unsigned first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // "0362" is valid hexadecimal but only 4 digits, less than one block. It stands in the middle
    // to show that the text after it is still restored, while the status becomes 1.
    const ProcessResult mixed = Zunta({"xor", "decode", scrambled[0], "0362", upper});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, "abc\nhello\n");
    EXPECT_THAT(mixed.err, HasSubstr("argument 2: 4 digits long"));
}

// The reader, with the translation its strings are looked up under.
class Reader : public CWinFileInfo {
public:
    // The base class has the value within reach of derived classes only, so this subclass hands it
    // to the tests.
    DWORD Translation() const { return m_dwTranslation; }
};

// Keys are looked up by name here, so their order has no effect; the order of output is tested
// against the library's own table further down.
const char* const kKeys[] = {"FileVersion",    "ProductVersion",   "InternalName", "CompanyName",
                             "LegalCopyright", "OriginalFilename", "ProductName",  "FileDescription",
                             "Comments",       "LegalTrademarks",  "PrivateBuild", "SpecialBuild"};

// One JSON object against what the library's reader answers for the same file.
void ExpectSameAsReader(const json& info, const std::string& path) {
    SCOPED_TRACE(path);
    Reader reader;
    const bool ok = reader.OpenWinFile(path.c_str());
    EXPECT_EQ(info.at("file"), path);
    ASSERT_EQ(info.at("ok"), ok);
    EXPECT_EQ(info.at("error").is_null(), ok);
    if (!ok) {
        return;
    }
    const VS_FIXEDFILEINFO* fixed = reader.GetFixedFileInfo();
    ASSERT_NE(fixed, nullptr);
    const json& f = info.at("fixed");
    EXPECT_EQ(f.at("signature"), fixed->dwSignature);
    EXPECT_EQ(f.at("struc_version"), fixed->dwStrucVersion);
    EXPECT_EQ(f.at("file_version_ms"), fixed->dwFileVersionMS);
    EXPECT_EQ(f.at("file_version_ls"), fixed->dwFileVersionLS);
    EXPECT_EQ(f.at("product_version_ms"), fixed->dwProductVersionMS);
    EXPECT_EQ(f.at("product_version_ls"), fixed->dwProductVersionLS);
    EXPECT_EQ(f.at("flags"), fixed->dwFileFlags);
    EXPECT_EQ(f.at("flags_mask"), fixed->dwFileFlagsMask);
    EXPECT_EQ(f.at("os"), fixed->dwFileOS);
    EXPECT_EQ(f.at("type"), fixed->dwFileType);
    EXPECT_EQ(f.at("subtype"), fixed->dwFileSubtype);
    EXPECT_EQ(f.at("date"), (static_cast<uint64_t>(fixed->dwFileDateMS) << 32) | fixed->dwFileDateLS);
    EXPECT_EQ(info.at("translation").at("language"), reader.Translation() >> 16);
    EXPECT_EQ(info.at("translation").at("code_page"), reader.Translation() & 0xFFFF);
    const json& strings = info.at("strings");
    for (const char* key : kKeys) {
        LPCTSTR value = reader.QueryValue(key);
        EXPECT_EQ(strings.contains(key), value != nullptr) << key;
        const auto ascii = [](const std::string& text) {
            return std::all_of(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        };
        // Beyond ASCII, the reader's narrow text is the code page's (question marks where that has no
        // character) and the tool's is the string whole, in UTF-8.
        if (value != nullptr && ascii(value) && ascii(strings.at(key))) {
            EXPECT_EQ(strings.at(key), value) << key;
        }
    }
    EXPECT_EQ(strings.size(), std::count_if(std::begin(kKeys), std::end(kKeys), [&](const char* key) {
                  return reader.QueryValue(key) != nullptr;
              }));
}

TEST(Zunta, VerinfoJsonIsWhatTheReaderAnswers) {
    std::vector<std::string> files;
    for (const char* name : {"full", "full64", "notranslation", "othertranslation", "severaltables",
                             "nonascii", "languages", "limit_at", "noversion", "limit_over"}) {
        files.push_back(kFixtures + "/" + name + ".dll");
    }
    files.push_back(QZ_MODULE_PATH);
    std::vector<std::string> arguments = {"verinfo", "--json"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ProcessResult r = Zunta(arguments);
    EXPECT_EQ(r.status, 1); // two of them have no version information the reader takes
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        ExpectSameAsReader(json::parse(lines[i]), files[i]);
    }
    const json full = json::parse(lines[0]);
    EXPECT_EQ(full["fixed"]["file_version"], "1.2.3.4");
    EXPECT_EQ(full["fixed"]["os_name"], "NT, Windows32");
    EXPECT_EQ(full["fixed"]["type_name"], "DLL");
    EXPECT_EQ(full["translation"]["key"], "080403a8");
    // The strings whole on every target, whatever the system's code page carries.
    const json nonAscii = json::parse(lines[5])["strings"];
    EXPECT_EQ(nonAscii["CompanyName"], "Caf\xc3\xa9 M\xc3\xbcller \xc2\xa9 2026");
    EXPECT_EQ(nonAscii["ProductName"], "\xe6\xb8\xb8\xe6\x88\x8f\xe5\xb9\xb3\xe5\x8f\xb0");
    EXPECT_EQ(nonAscii["FileDescription"], "dice \xf0\x9f\x8e\xb2");
    EXPECT_EQ(json::parse(lines[8])["error"], kNoVersionInformation);
    EXPECT_THAT(json::parse(lines[9])["error"].get<std::string>(), HasSubstr(kTooLarge));
    EXPECT_THAT(r.err, HasSubstr("noversion.dll: " + kNoVersionInformation + "\n"));
}

TEST(Zunta, VerinfoTextIsAlignedAndSkipsNothingButFailures) {
    // The absent file stands between two good ones, so the second good one shows that a failure
    // does not end the run.
    const ProcessResult r = Zunta(
        {"verinfo", kFixtures + "/full.dll", kFixtures + "/absent.dll", kFixtures + "/notranslation.dll"});
    EXPECT_EQ(r.status, 1);
    // A label is indented by two spaces and padded to 19 characters, so a value starts at
    // character 22 of its line. The spaces are compared too.
    EXPECT_THAT(r.out, HasSubstr(kFixtures + "/full.dll\n"
                                             "  file version       1.2.3.4\n"
                                             "  product version    5.6.7.8\n"
                                             "  flags              none (0x00 of mask 0x3f)\n"
                                             "  OS                 NT, Windows32 (0x00040004)\n"
                                             "  type               DLL (2)\n"));
    EXPECT_THAT(r.out, HasSubstr("  translation        080403a8 (language 0x0804, code page 936)\n"
                                 "  FileVersion        1, 2, 3, 4\n"));
    // A blank line comes before the second file's name, which parts it from the text of the first.
    EXPECT_THAT(r.out, HasSubstr("\n\n" + kFixtures + "/notranslation.dll\n"));
    EXPECT_THAT(r.out, HasSubstr("  translation        00000000"));
    // The whole of standard error is compared: the two readable files must add nothing to it.
    EXPECT_EQ(r.err, "zunta: verinfo: " + kFixtures + "/absent.dll: no such file\n");
}

// A file's bytes with the text from (a string key or value) replaced by to, of the same length, in the
// UTF-16 of the resource; empty when from is not in the file exactly once.
std::string WithTextReplaced(std::string bytes, const std::string& from, const std::string& to) {
    auto wide = [](const std::string& key) {
        std::string out;
        for (char c : key + '\0') {
            out += c;
            out += '\0';
        }
        return out;
    };
    const size_t at = bytes.find(wide(from));
    if (from.size() != to.size() || at == std::string::npos ||
        bytes.find(wide(from), at + 1) != std::string::npos) {
        return {};
    }
    return bytes.replace(at, wide(to).size(), wide(to));
}

// The tool lists the standard keys itself, since it includes only the headers that a host of the packages
// has: it must show a file's strings as the library's table of keys names and orders them. full.dll holds
// nine of the twelve; with two of its keys renamed, and with one renamed another way, it holds them all.
TEST(Zunta, VerinfoShowsTheStandardKeysInTheLibrarysOrder) {
    const std::string full = ReadFileBytes(kFixtures + "/full.dll");
    Reader reader;
    ASSERT_TRUE(reader.OpenWinFile((kFixtures + "/full.dll").c_str()));
    std::vector<std::string> held; // the standard keys full.dll answers
    for (const qz::fileinfo_internal::VersionStringKeyName& key : qz::fileinfo_internal::kVersionStringKeys) {
        if (reader.QueryValue(key.name) != nullptr) {
            held.push_back(key.name);
        }
    }
    ASSERT_EQ(held.size(), 9u);
    const std::vector<std::vector<std::pair<std::string, std::string>>> renamings = {
        {},
        {{"InternalName", "PrivateBuild"}, {"FileDescription", "LegalTrademarks"}},
        {{"InternalName", "SpecialBuild"}},
    };
    std::vector<std::string> seen;
    for (const auto& renaming : renamings) {
        std::string bytes = full;
        std::vector<std::string> keys = held;
        for (const auto& [from, to] : renaming) {
            bytes = WithTextReplaced(bytes, from, to);
            ASSERT_FALSE(bytes.empty()) << from;
            keys.erase(std::find(keys.begin(), keys.end(), from));
            keys.push_back(to);
        }
        std::vector<std::string> expected; // in the table's order
        for (const qz::fileinfo_internal::VersionStringKeyName& key :
             qz::fileinfo_internal::kVersionStringKeys) {
            if (std::find(keys.begin(), keys.end(), key.name) != keys.end()) {
                expected.push_back(key.name);
            }
        }
        SCOPED_TRACE(expected.back());

        const ProcessResult asJson = Zunta({"verinfo", "--json", "-"}, bytes);
        ASSERT_EQ(asJson.status, 0) << asJson.err;
        const nlohmann::ordered_json info = nlohmann::ordered_json::parse(asJson.out);
        std::vector<std::string> inJson;
        for (const auto& item : info.at("strings").items()) {
            inJson.push_back(item.key());
        }
        EXPECT_EQ(inJson, expected);

        const ProcessResult asText = Zunta({"verinfo", "-"}, bytes);
        ASSERT_EQ(asText.status, 0) << asText.err;
        const std::vector<std::string> lines = Lines(asText.out);
        const auto translation = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("  translation ", 0) == 0;
        });
        ASSERT_NE(translation, lines.end());
        std::vector<std::string> inText;
        for (auto line = translation + 1; line != lines.end(); ++line) {
            inText.push_back(line->substr(2, line->find(' ', 2) - 2));
        }
        EXPECT_EQ(inText, expected);
        seen.insert(seen.end(), expected.begin(), expected.end());
    }
    for (const qz::fileinfo_internal::VersionStringKeyName& key : qz::fileinfo_internal::kVersionStringKeys) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), key.name), seen.end()) << key.name << " never shown";
    }
}

TEST(Zunta, VerinfoTakesThousandsOfFilesInOneCall) {
    // More than a command line holds on Windows: the names come from standard input.
    std::string list;
    const size_t count = 3000;
    for (size_t i = 0; i < count; ++i) {
        // Every third name is a file without version information, which makes 1000 failures among
        // 3000 and puts them all through the list.
        list += kFixtures + (i % 3 == 2 ? "/noversion.dll" : "/full.dll") + "\n";
    }
    const ProcessResult r = Zunta({"verinfo", "--json", "--files-from", "-"}, list);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), count);
    for (size_t i = 0; i < count; ++i) {
        // The pattern of good and bad answers must be that of the list, which shows that the order
        // was kept.
        EXPECT_EQ(json::parse(lines[i])["ok"], i % 3 != 2) << i;
    }
}

TEST(Zunta, QueueHandsPacketsBackInOrderWithTheirStamps) {
    std::string input;
    const int packets = 60;
    for (int i = 0; i < packets; ++i) {
        // The identifiers run from 1000 to 1059, so a packet out of place is seen by its number as
        // well as by its payload.
        input += std::to_string(1000 + i) + " payload number " + std::to_string(i) + "\n";
    }
    // Three special lines end the input: an empty one, which makes no packet, an identifier
    // without payload, and the largest identifier. That gives 60 + 2 = 62 packets.
    input += "\n7\n65535 last one\n";
    // A stamp is the time in seconds divided by 1000, so the limits are divided in the same way.
    // The two differ if the quotient steps up during the run, and a stamp from either side then
    // passes.
    const DWORD before = static_cast<DWORD>(std::time(nullptr) / 1000);
    for (const char* every : {"1", "4"}) {
        SCOPED_TRACE(every);
        const ProcessResult r = Zunta({"queue", "--drain-every", every}, input);
        const DWORD after = static_cast<DWORD>(std::time(nullptr) / 1000);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        // One heading line, 60 numbered packets, the 2 special ones and 2 lines of summary make
        // 65.
        ASSERT_EQ(lines.size(), 1 + packets + 2 + 2u);
        for (int i = 0; i < packets + 2; ++i) {
            std::istringstream line(lines[1 + i]);
            unsigned id = 0, stamp = 0, held = 0;
            std::string payload;
            line >> id >> stamp >> held;
            // The extraction stops at a space, so the payload, which has spaces in it, is read as
            // the rest of the line after the padding.
            std::getline(line >> std::ws, payload);
            if (i < packets) {
                EXPECT_EQ(id, 1000u + i);
                EXPECT_EQ(payload, "payload number " + std::to_string(i));
            }
            // With a larger interval packets may wait in the queue, so their held value is not
            // fixed here.
            if (std::string(every) == "1" && i < packets) {
                EXPECT_EQ(held, 0u); // the reader keeps up
            }
            EXPECT_GE(stamp, before);
            EXPECT_LE(stamp, after);
        }
        // Identifiers are set to the right in five characters, so 7 has four spaces before it and
        // 65535 has none.
        EXPECT_THAT(lines[1 + packets], HasSubstr("    7  "));
        EXPECT_THAT(lines[2 + packets], HasSubstr("65535  "));
        EXPECT_THAT(lines[3 + packets], HasSubstr("packets: 62 in, 62 out"));
        EXPECT_THAT(lines[4 + packets], HasSubstr("now 0 bytes in 0 packets"));
    }
    // A line that is not a packet is reported; the others go through.
    const ProcessResult bad = Zunta({"queue"}, "1 one\nx two\n70000 three\n-1 four\n4 four\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.out, HasSubstr("packets: 2 in, 2 out"));
    EXPECT_EQ(bad.err, "zunta: queue: line 2: identifier 'x' is not a number from 0 to 65535\n"
                       "zunta: queue: line 3: identifier '70000' is not a number from 0 to 65535\n"
                       "zunta: queue: line 4: identifier '-1' is not a number from 0 to 65535\n");

    // A reader that keeps up leaves the first buffer and laps it; one that falls behind makes it grow.
    EXPECT_THAT(Zunta({"queue"}, input).out, HasSubstr("after 1 growths"));
    // The space before the 0 matters: without it, "10 new laps" would match as well.
    EXPECT_THAT(Zunta({"queue"}, input).out, ::testing::Not(HasSubstr(" 0 new laps")));
    EXPECT_THAT(Zunta({"queue", "--drain-every", "4"}, input).out,
                ::testing::Not(HasSubstr("after 1 growths")));
}

// Bytes that a text-mode stream would change or stop at pass unchanged: a 0x1A byte inside a line, and a
// payload's NUL, backslash and control bytes, which come out escaped on the payload's one line.
TEST(Zunta, InputBytesPassUnchanged) {
    // The literal is split after \x1a because a hexadecimal escape takes in all digits that
    // follow, and the b would become part of it. The CR before the LF belongs to the line's end
    // and not to the text.
    const ProcessResult md5 = Zunta({"md5"}, std::string("a\x1a"
                                                         "b\r\nc\n"));
    EXPECT_EQ(md5.status, 0) << md5.err;
    EXPECT_EQ(md5.out, Md5("a\x1a"
                           "b") +
                           "\n" + Md5("c") + "\n");

    const ProcessResult queue = Zunta({"queue"}, std::string("1 a\0b\\c\x01\x1a\xc3\xa9\n", 13));
    EXPECT_EQ(queue.status, 0) << queue.err;
    // The backslash itself is doubled, so an escape in the output cannot be mistaken for payload.
    // The two bytes of the accented letter are valid UTF-8 and come out as they are.
    EXPECT_THAT(queue.out, HasSubstr("  a\\x00b\\\\c\\x01\\x1a\xc3\xa9\n"));
}

// Lines too long for a packet are refused after the first bytes, with a message that quotes a short
// prefix; the lines around them go through, and a payload of the largest size is taken.
TEST(Zunta, QueueRefusesOverlongLinesWithAShortMessage) {
    // The second line has no space, so all of it counts as the identifier. The third has a payload
    // of exactly 65535 bytes and ends in CR LF; were the CR counted, it would be one byte too
    // long.
    const std::string input = "1 " + std::string(70000, 'B') + "\n" + std::string(200000, 'A') + "\n2 " +
                              std::string(65535, 'C') + "\r\n3 ok\n";
    const ProcessResult r = Zunta({"queue"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zunta: queue: line 1: a payload of 70000 bytes; a packet carries at most 65535\n"
                     "zunta: queue: line 2: identifier 'AAAAAAAAAAAAAAAAAAAA...' is not a number from 0 to "
                     "65535\n");
    EXPECT_THAT(r.out, HasSubstr("    2  "));
    // The line break straight after the last C shows that the payload was neither shortened nor
    // given the CR.
    EXPECT_THAT(r.out, HasSubstr(std::string(65535, 'C') + "\n"));
    EXPECT_THAT(r.out, HasSubstr("packets: 2 in, 2 out"));
}

// "-" names standard input as the file to read, and as a list of files; --files-from0 takes names ended by
// NUL bytes. Standard input is a file here (the harness writes it to one).
TEST(Zunta, VerinfoReadsStandardInputAndNulSeparatedLists) {
    const ProcessResult file = Zunta({"verinfo", "--json", "-"}, ReadFileBytes(kFixtures + "/full.dll"));
    EXPECT_EQ(file.status, 0) << file.err;
    const json info = json::parse(file.out);
    // The name is reported as it was given, not as a path behind standard input.
    EXPECT_EQ(info["file"], "-");
    EXPECT_EQ(info["fixed"]["file_version"], "1.2.3.4");

    // Each '\0' is added as a character; a string literal "\0" would add nothing. The last one
    // ends an empty name, which must be passed over, so two answers are expected and not three.
    const std::string list = kFixtures + "/full.dll" + '\0' + kFixtures + "/noversion.dll" + '\0' + '\0';
    const ProcessResult listed = Zunta({"verinfo", "--json", "-0", "-"}, list);
    EXPECT_EQ(listed.status, 1);
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["ok"], true);
    EXPECT_EQ(json::parse(lines[1])["error"], kNoVersionInformation);
}

// A device is refused at once with the reason, on every target.
TEST(Zunta, VerinfoRefusesWhatIsNoRegularFile) {
    // Reading this device has no end, so a tool that tried to read it whole would not come back.
    // The prefix lets each target reach the path on the host.
    const std::string device = QZ_HOST_PATH_PREFIX "/dev/zero";
    const ProcessResult r = Zunta({"verinfo", device});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, ::testing::StartsWith("zunta: verinfo: " + device + ": " + kNotARegularFile));
}

#ifndef _WIN32
// What a shell user meets with pipes, FIFOs and a full disk.
TEST(Zunta, PipesFifosAndWriteErrorsOnTheShell) {
    const std::string zunta = qztest::TargetCommandLine(QZ_ZUNTA), full = kFixtures + "/full.dll";
    // mkdtemp writes the final name over the X's, so this must be an array of its own and not a
    // pointer to a literal.
    char fifo[] = "/tmp/qz-zunta-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(fifo), nullptr);
    const std::string fifoPath = std::string(fifo) + "/fifo";
    // Nothing writes to this FIFO, so an ordinary open for reading would wait for ever. The tool
    // has to find out what it is without that.
    ASSERT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
    struct Case {
        std::string command, error;
    };
    // In a pipeline the shell returns the status of the last command, which is the tool. A pipe is
    // refused under both names, with a message of its own for "-". /dev/full accepts an open but
    // fails a write for lack of space, so the tool must notice errors on output that may be
    // buffered until the end.
    std::vector<Case> cases = {
        {zunta + " verinfo " + fifoPath, "zunta: verinfo: " + fifoPath + ": not a regular file\n"},
        {"cat " + full + " | " + zunta + " verinfo /dev/stdin",
         "zunta: verinfo: /dev/stdin: not a regular file\n"},
        {"cat " + full + " | " + zunta + " verinfo -",
         "zunta: verinfo: -: standard input is not a regular file\n"},
        {zunta + " md5 abc >/dev/full", "zunta: write error: No space left on device\n"},
        {zunta + " xor encode abc >/dev/full", "zunta: write error: No space left on device\n"},
        {zunta + " verinfo --json " + full + " >/dev/full", "zunta: write error: No space left on device\n"},
    };
    if (!QZ_SCREENSHOT_REFUSED) { // where the picture is refused, that comes first
        cases.push_back({zunta + " browse --screenshot " + fifo + "/no-such-folder/p.png " +
                             QZ_TOOLS_SOURCE "/demo/index.html",
                         "zunta: browse: --screenshot: " + std::string(fifo) +
                             "/no-such-folder/p.png: cannot be written: No such file or directory\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The redirections and pipes need a shell, and it runs on the host; only the command
        // inside it is the target's.
        const ProcessResult r = qztest::RunHostProcess("/bin/sh", {"-c", c.command});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error);
    }
    // The FIFO goes first, because rmdir removes only an empty folder.
    unlink(fifoPath.c_str());
    rmdir(fifo);
}
#endif

// Every number is decimal: a leading zero does not make it octal.
TEST(Zunta, NumbersAreDecimal) {
    std::string input;
    for (int i = 0; i < 30; ++i) {
        input += std::to_string(i) + " packet\n";
    }
    std::vector<std::string> figures; // the queue's last line for each --drain-every
    for (const char* every : {"10", "010", "8"}) {
        const ProcessResult r = Zunta({"queue", "--drain-every", every}, input);
        ASSERT_EQ(r.status, 0) << every << ": " << r.err;
        figures.push_back(Lines(r.out).back());
    }
    EXPECT_EQ(figures[1], figures[0]);
    EXPECT_NE(figures[1], figures[2]);
}

// Each run seeds the generator afresh, so the same text scrambles under another key every time.
TEST(Zunta, XorDrawsAFreshKeyEachRun) {
    std::vector<std::string> runs;
    for (int i = 0; i < 3; ++i) {
        const ProcessResult r = Zunta({"xor", "encode", "four hearts"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(Lines(r.out).size(), 1u);
        EXPECT_EQ(Restore(Lines(r.out)[0]), "four hearts");
        runs.push_back(r.out);
    }
    EXPECT_NE(runs[0], runs[1]);
    EXPECT_NE(runs[1], runs[2]);
    EXPECT_NE(runs[0], runs[2]);
}

// A module's strings come from outside: in the text report a control character is escaped, so that one
// string is one line and nothing of it reaches the terminal. JSON carries the string as it is.
TEST(Zunta, VerinfoShowsAModulesStringsInert) {
    const std::string forged = "\x1b\n  FileVersion 9!!";
    const std::string bytes =
        WithTextReplaced(ReadFileBytes(kFixtures + "/full.dll"), "Fixture description", forged);
    ASSERT_FALSE(bytes.empty());
    const ProcessResult text = Zunta({"verinfo", "-"}, bytes);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("\n  FileDescription    $'\\033\\n''  FileVersion 9!!'\n"));
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
    for (const std::string& line : Lines(text.out)) {
        EXPECT_NE(line.rfind("  FileVersion 9", 0), 0u) << line;
    }
    const ProcessResult asJson = Zunta({"verinfo", "--json", "-"}, bytes);
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    EXPECT_EQ(json::parse(asJson.out)["strings"]["FileDescription"], forged);
}

#ifdef _WIN32
std::wstring WideOf(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

// The text in the system's ANSI code page, false when that cannot carry it.
bool InCodePage(const std::string& text, std::string& bytes) {
    const std::wstring wide = WideOf(text);
    BOOL replaced = FALSE;
    char out[256] = {};
    const int length =
        WideCharToMultiByte(GetACP(), WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out,
                            sizeof out, nullptr, &replaced);
    bytes.assign(out, static_cast<size_t>(length));
    return length > 0 && !replaced;
}

// The command line reaches the tool as the system holds it. A text goes to the library in the code page, as
// any host there hands it over; one that the code page cannot carry is refused, never digested or scrambled
// as question marks.
TEST(Zunta, TextsBeyondTheCodePageAreRefusedNotReplaced) {
    const std::string refused = "the system's code page (" + std::to_string(GetACP()) + ") cannot carry it\n";
    for (const std::string& text :
         {std::string("\xe6\xa8\xa1\xe5\x9d\x97"), std::string("\xe6\xb8\xb8\xe6\x88\x8f"),
          std::string("caf\xc3\xa9"), std::string("abc")}) {
        SCOPED_TRACE(text);
        std::string bytes;
        const bool carried = InCodePage(text, bytes);
        const ProcessResult md5 = Zunta({"md5", text});
        const ProcessResult scrambled = Zunta({"xor", "encode", text});
        if (carried) {
            EXPECT_EQ(md5.status, 0) << md5.err;
            EXPECT_EQ(md5.out, Md5(bytes) + "\n");
            ASSERT_EQ(scrambled.status, 0) << scrambled.err;
            EXPECT_EQ(Restore(Lines(scrambled.out).at(0)), bytes);
        } else {
            EXPECT_EQ(md5.status, 1);
            EXPECT_EQ(md5.out, "");
            EXPECT_EQ(md5.err, "zunta: md5: argument 1: " + refused);
            EXPECT_EQ(scrambled.status, 1);
            EXPECT_EQ(scrambled.err, "zunta: xor encode: argument 1: " + refused);
        }
    }
}

// Names open whatever their characters, and are reported as given (UTF-8), in JSON and in the text report.
TEST(Zunta, NamesOpenWhateverTheirCharacters) {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder =
        std::wstring(temp) + L"qz-zunta-names-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::string folderUtf8(MAX_PATH * 4, '\0');
    folderUtf8.resize(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, &folderUtf8[0],
                                                static_cast<int>(folderUtf8.size()), nullptr, nullptr) -
                            1));
    std::vector<std::string> names;
    for (const char* name : {"\xe6\xa8\xa1\xe5\x9d\x97.dll",
                             "m\xc3\xb3"
                             "dulo.dll",
                             "\xf0\x9f\x8e\xb2.dll"}) {
        names.push_back(folderUtf8 + "\\" + name);
        ASSERT_TRUE(CopyFileW(WideOf(kFixtures + "/full.dll").c_str(), WideOf(names.back()).c_str(), TRUE));
    }
    std::vector<std::string> arguments = {"verinfo", "--json"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const ProcessResult r = Zunta(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const json info = json::parse(lines[i]);
        EXPECT_EQ(info["file"], names[i]);
        EXPECT_EQ(info["ok"], true) << info["error"];
        EXPECT_FALSE(info.contains("file_bytes"));
    }
    const ProcessResult text = Zunta({"verinfo", names[0]});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(Lines(text.out).at(0), names[0]);
    for (const std::string& name : names) {
        DeleteFileW(WideOf(name).c_str());
    }
    RemoveDirectoryW(folder.c_str());
}
#endif

// What each command's input would make it say last, were it still reading: the tool must stop before.
struct LeavingReaderCase {
    const char* command;
    std::string line, last;
};

const LeavingReaderCase kLeavingReaderCases[] = {
    {"md5", "abc", std::string("a\0b", 3)},
    {"xor encode", "abc", std::string("a\0b", 3)},
    {"queue", "1 abc", "x not a packet"},
};

// Far more output than a pipe holds.
std::string LeavingReaderInput(const LeavingReaderCase& c) {
    std::string input;
    for (int i = 0; i < 200000; ++i) {
        input += c.line + "\n";
    }
    return input + c.last + "\n";
}

#ifdef _WIN32
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}
#endif

#ifndef _WIN32
// A folder of the test's own, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/qz-zunta-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~ScratchFolder() {
        if (!path.empty()) {
            qztest::RunHostProcess("/bin/rm", {"-rf", path});
        }
    }
    std::string Put(const std::string& name, const std::string& bytes) const {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string path;
};

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

// A name with a line end or an escape is one line of the report and of a message, quoted as the shell reads
// it back.
TEST(Zunta, FileNamesAreShownOneLineEach) {
    const ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string odd = folder.Put("new\nline.dll", ReadFileBytes(kFixtures + "/full.dll"));
    const ProcessResult r = Zunta({"verinfo", odd, folder.path + "/no\x1bsuch.dll", kFixtures + "/full.dll"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> headers;
    for (const std::string& line : Lines(r.out)) {
        if (!line.empty() && line[0] != ' ') {
            headers.push_back(line);
        }
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"'" + folder.path + "/new'$'\\n''line.dll'",
                                                 kFixtures + "/full.dll"}));
    EXPECT_EQ(r.err, "zunta: verinfo: '" + folder.path + "/no'$'\\033''such.dll': no such file\n");
}

// JSON stays valid for names that are not UTF-8, and two such names never print alike: their bytes are kept
// in a field of their own.
TEST(Zunta, VerinfoJsonKeepsNamesThatAreNotUtf8) {
    const ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string module = ReadFileBytes(kFixtures + "/full.dll");
    const std::vector<std::string> names = {folder.Put("x\xff.dll", module), folder.Put("x\xfe.dll", module),
                                            kFixtures + "/full.dll"};
    const ProcessResult r = Zunta({"verinfo", "--json", names[0], names[1], names[2]});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        const json info = json::parse(lines[i]);
        EXPECT_EQ(info["file"], folder.path + "/x\xef\xbf\xbd.dll");
        EXPECT_EQ(info["file_bytes"], Hex(names[i]));
        EXPECT_EQ(info["ok"], true);
    }
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_FALSE(json::parse(lines[2]).contains("file_bytes"));
}

// Standard input that cannot be read is an error with the system's reason, as for any file.
TEST(Zunta, StandardInputThatCannotBeRead) {
    const std::string zunta = qztest::TargetCommandLine(QZ_ZUNTA);
    for (const char* command : {"md5", "xor encode", "xor decode", "queue"}) {
        for (const auto& [redirection, reason] :
             {std::make_pair("<" + kFixtures, "Is a directory"),
              std::make_pair(std::string("<&-"), "Bad file descriptor")}) {
            SCOPED_TRACE(std::string(command) + " " + redirection);
            const ProcessResult r =
                qztest::RunHostProcess("/bin/sh", {"-c", zunta + " " + command + " " + redirection});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "zunta: " + std::string(command) + ": -: " + reason + "\n");
        }
    }
}

// The manual page's example of a list from find runs as written on the system the package is for, where the
// library is installed under /usr/lib: here, on the build's own library folder.
TEST(Zunta, TheManualsListExampleFindsTheLibrary) {
    std::ifstream manual(QZ_TOOLS_SOURCE "/zunta.1");
    std::string example;
    for (std::string line; std::getline(manual, line);) {
        if (line.rfind(".B find ", 0) == 0) {
            example = line.substr(3);
        }
    }
    ASSERT_FALSE(example.empty());
    const auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t at = example.find(from); at != std::string::npos;
             at = example.find(from, at + to.size())) {
            example.replace(at, from.size(), to);
        }
    };
    replaceAll("\\-", "-");
    replaceAll("\\(aq", "'");
    example = example.substr(0, example.find(" | jq")); // the JSON lines themselves
    const std::string module = QZ_MODULE_PATH;
    replaceAll("/usr/lib ", module.substr(0, module.rfind('/')) + " ");
    replaceAll("| zunta ", "| " + qztest::TargetCommandLine(QZ_ZUNTA) + " ");
    const ProcessResult r = qztest::RunHostProcess("/bin/sh", {"-c", example});
    EXPECT_EQ(r.status, 0) << example << "\n" << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << example;
    EXPECT_EQ(json::parse(lines[0])["fixed"]["file_version"], QZ_VERSION_DOTTED);
}

// A reader that goes away ends the tool at the first write that fails, where SIGPIPE is ignored too: it
// does not read on to the end of its input.
TEST(Zunta, AReaderThatLeavesEndsTheTool) {
    const ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string zunta = qztest::TargetCommandLine(QZ_ZUNTA);
    for (const LeavingReaderCase& c : kLeavingReaderCases) {
        SCOPED_TRACE(c.command);
        const std::string input = folder.Put("input", LeavingReaderInput(c));
        const ProcessResult r = qztest::RunHostProcess(
            "/bin/sh", {"-c", "trap '' PIPE; { " + zunta + " " + c.command + " <" + input +
                                  "; echo \"status $?\" >&2; } | head -1 >/dev/null"});
        EXPECT_EQ(r.err, "zunta: write error: Broken pipe\nstatus 1\n");
    }
}
#else
TEST(Zunta, AReaderThatLeavesEndsTheTool) {
    for (const LeavingReaderCase& c : kLeavingReaderCases) {
        SCOPED_TRACE(c.command);
        const ProcessResult r =
            qztest::RunProcessIntoReaderThatLeaves(QZ_ZUNTA, Words(c.command), LeavingReaderInput(c));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "zunta: write error: Broken pipe\n");
        EXPECT_EQ(Lines(r.out).size(), 1u);
    }
}
#endif

} // namespace
