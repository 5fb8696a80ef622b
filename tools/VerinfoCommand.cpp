// zunta verinfo: everything the version reader answers for each file, as aligned text or as JSON lines.
#include "tools/Commands.h"
#include "tools/Output.h"
#include "tools/ShownText.h"
#include "tools/ToolPlatform.h"
#include "tools/VersionNames.h"

#include "Quorvel_Zunta.h"
#include "fileinfo/internal/VersionStringKeys.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace zunta {
namespace {

using json = nlohmann::ordered_json; // fields in the order written

// The reader, with the translation it looks strings up under and its block (protected members of the
// exported class).
class Reader : public CWinFileInfo {
public:
    DWORD Translation() const { return m_dwTranslation; }
    DWORD InfoSize() const { return m_dwInfoSize; }
    const unsigned char* Block() const { return m_cbInfoBlock; }
};

// What the reader's refusal of a readable file means, and whether its block still answers strings.
std::string RefusalReason(const Reader& reader, const std::string& path, bool& blockLoaded) {
    if (reader.InfoSize() != 0) { // the block was delivered; it has no valid fixed part
        blockLoaded = true;
        return "version information without a valid fixed part";
    }
    // From here no block was delivered. Where the platform cannot tell the size, the reason has to
    // name all the possible causes at once.
    unsigned long size = 0;
    if (!SizeOfRefusedVersionInfo(path, size)) {
        return "no version information that the reader takes (none, more than its " +
               std::to_string(CWinFileInfo::kInfoBlockSize) + " bytes, or not sound)";
    }
    // The size separates the causes: above the reader's limit it is too large, 0 means that there
    // is none, and any other size means that the reader rejected the content.
    if (size > CWinFileInfo::kInfoBlockSize) {
        return "version information of " + std::to_string(size) + " bytes, more than the reader's " +
               std::to_string(CWinFileInfo::kInfoBlockSize);
    }
    return size == 0 ? "no version information" : "version information that the reader finds unsound";
}

// The bytes of a name as hexadecimal digits, for a name that JSON cannot carry as it is.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// What the reader answers for one file: ok, or an error with whatever the reader still holds. "-" is the
// file that standard input is, unless standard input was the list of names (inputIsList).
json Describe(Reader& reader, const std::string& given, bool inputIsList) {
    json out = {{"file", given}};
    if (!IsUtf8(given)) { // "file" then holds the replacement character where the name does not decode
        out["file_bytes"] = Hex(given);
    }
    out["ok"] = false;
    out["error"] = nullptr;
    std::string path = given;
    std::string problem;
    if (given == "-") {
        path = inputIsList ? std::string() : StandardInputFile();
        if (inputIsList) {
            problem = "standard input is the list of names, not a file";
        } else if (path.empty()) {
            problem = "standard input is not a regular file";
        }
    }
    if (problem.empty()) {
        problem = FileProblem(path);
    }
    const std::string readerPath = problem.empty() ? ReaderPath(path, problem) : std::string();
    const bool opened = problem.empty() && reader.OpenWinFile(readerPath.c_str());
    bool blockLoaded = opened; // a block without a valid fixed part still answers its strings
    if (problem.empty() && !opened) {
        problem = RefusalReason(reader, readerPath, blockLoaded);
    }
    if (!problem.empty()) {
        out["error"] = problem;
    }
    if (const VS_FIXEDFILEINFO* fixed = reader.GetFixedFileInfo(); opened && fixed) {
        json names = json::array();
        for (const std::string& name : FileFlagNames(fixed->dwFileFlags, fixed->dwFileFlagsMask)) {
            names.push_back(name);
        }
        out["fixed"] = {
            {"signature", fixed->dwSignature},
            {"struc_version", fixed->dwStrucVersion},
            {"file_version", VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS)},
            {"file_version_ms", fixed->dwFileVersionMS},
            {"file_version_ls", fixed->dwFileVersionLS},
            {"product_version", VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS)},
            {"product_version_ms", fixed->dwProductVersionMS},
            {"product_version_ls", fixed->dwProductVersionLS},
            {"flags_mask", fixed->dwFileFlagsMask},
            {"flags", fixed->dwFileFlags},
            {"flag_names", names},
            {"os", fixed->dwFileOS},
            {"os_name", FileOsName(fixed->dwFileOS)},
            {"type", fixed->dwFileType},
            {"type_name", FileTypeName(fixed->dwFileType)},
            {"subtype", fixed->dwFileSubtype},
            {"subtype_name", FileSubtypeName(fixed->dwFileType, fixed->dwFileSubtype)},
            {"date", (static_cast<uint64_t>(fixed->dwFileDateMS) << 32) | fixed->dwFileDateLS},
        };
    }
    if (blockLoaded) {
        char key[9];
        std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(reader.Translation()));
        out["translation"] = {{"key", key},
                              {"language", reader.Translation() >> 16},
                              {"code_page", reader.Translation() & 0xFFFF}};
        json strings = json::object();
        // The named strings in the order of the library's table of standard keys.
        for (const qz::fileinfo_internal::VersionStringKeyName& standard :
             qz::fileinfo_internal::kVersionStringKeys) {
            std::string value;
            if (VersionStringUtf8(reader, reader.Block(), CWinFileInfo::kInfoBlockSize, reader.Translation(),
                                  standard.name, value)) {
                strings[standard.name] = value;
            }
        }
        out["strings"] = strings;
    }
    out["ok"] = opened;
    return out;
}

// Throws when the value is not a string, so "error" may be passed only for a failed file; it is
// null otherwise.
std::string Text(const json& value) {
    return value.get<std::string>();
}

// The aligned report of one file. The name and the module's strings come from outside: they are shown inert,
// one line each.
void PrintText(const std::string& file, const json& info) {
    WriteLine(Shown(file));
    auto field = [](const char* name, const std::string& value) {
        Print("  %-18s %s\n", name, Shown(value).c_str());
    };
    char hex[64];
    if (info.contains("fixed")) {
        const json& fixed = info["fixed"];
        field("file version", Text(fixed["file_version"]));
        field("product version", Text(fixed["product_version"]));
        std::string flags;
        for (const json& name : fixed["flag_names"]) {
            flags += (flags.empty() ? "" : ", ") + Text(name);
        }
        std::snprintf(hex, sizeof hex, " (0x%02x of mask 0x%02x)", fixed["flags"].get<unsigned>(),
                      fixed["flags_mask"].get<unsigned>());
        field("flags", (flags.empty() ? "none" : flags) + hex);
        std::snprintf(hex, sizeof hex, " (0x%08x)", fixed["os"].get<unsigned>());
        field("OS", Text(fixed["os_name"]) + hex);
        std::snprintf(hex, sizeof hex, " (%u)", fixed["type"].get<unsigned>());
        field("type", Text(fixed["type_name"]) + hex);
        const std::string subtype = Text(fixed["subtype_name"]);
        std::snprintf(hex, sizeof hex, "%u", fixed["subtype"].get<unsigned>());
        field("subtype", subtype.empty() ? hex : subtype + " (" + hex + ")");
        std::snprintf(hex, sizeof hex, "0x%016llx", fixed["date"].get<unsigned long long>());
        field("date", hex);
        std::snprintf(hex, sizeof hex, "0x%08x, structure %u.%u", fixed["signature"].get<unsigned>(),
                      fixed["struc_version"].get<unsigned>() >> 16,
                      fixed["struc_version"].get<unsigned>() & 0xFFFF);
        field("signature", hex);
    }
    if (info.contains("translation")) {
        const json& translation = info["translation"];
        std::snprintf(hex, sizeof hex, " (language 0x%04x, code page %u)",
                      translation["language"].get<unsigned>(), translation["code_page"].get<unsigned>());
        field("translation", Text(translation["key"]) + hex);
        for (const auto& [key, value] : info["strings"].items()) {
            field(key.c_str(), Text(value));
        }
    }
}

struct VerinfoOptions {
    std::vector<std::string> files;
    bool json = false;
    bool inputIsList = false; // standard input was read as a list of names
};

int RunVerinfo(const VerinfoOptions& options) {
    int status = kExitOk;
    Reader reader; // one reader, opened again for each file
    bool first = true;
    for (const std::string& path : options.files) {
        const json info = Describe(reader, path, options.inputIsList);
        if (!info["ok"].get<bool>()) {
            Complain("verinfo", Shown(path) + ": " + Text(info["error"]));
            status = kExitFailed;
        }
        if (options.json) {
            // A name that is not UTF-8 has its bytes in "file_bytes"; "file" and a string that is not UTF-8
            // are written with the replacement character.
            WriteLine(info.dump(-1, ' ', false, json::error_handler_t::replace));
        } else if (info["ok"].get<bool>()) {
            if (!first) {
                WriteLine({});
            }
            PrintText(path, info);
            first = false;
        }
    }
    return status;
}

// Appends the paths listed in the file ("-": standard input), separated by line ends or, with nul, by NUL
// bytes; empty names are skipped. False with the reason when the list cannot be read.
bool ReadFileList(const std::string& list, bool nul, std::vector<std::string>& files, std::string& problem) {
    FILE* in = stdin;
    if (list != "-") {
        if (FileProblem(list) == "is a directory") {
            problem = "is a directory";
            return false;
        }
        in = OpenForReading(list);
        if (in == nullptr) {
            problem = std::strerror(errno);
            return false;
        }
    }
    const char separator = nul ? '\0' : '\n';
    std::string name;
    auto take = [&] {
        if (!nul && !name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        if (!name.empty()) {
            files.push_back(name);
        }
        name.clear();
    };
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == separator) {
                take();
            } else {
                name += chunk[i];
            }
        }
    }
    take();
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    if (in != stdin) {
        std::fclose(in);
    }
    if (failed) {
        problem = std::strerror(error);
        return false;
    }
    return true;
}

class VerinfoCommand : public Command {
public:
    CLI::App* Register(CLI::App& tool) override {
        CLI::App* verinfo = tool.add_subcommand(
            "verinfo",
            "Everything the version resource of each FILE holds: the fixed part with its flags, OS and "
            "type, the translation and the named strings. Requires a FILE, or a list of them "
            "(--files-from, --files-from0). A file that fails gets a line on standard error; the others "
            "are still reported. In the text report and in messages, a name or string that holds a "
            "control character is quoted as the shell reads it back, on one line");
        verinfo->add_flag("--json", options_.json,
                          "One JSON object a line for each file: \"file\", \"ok\", \"error\", \"fixed\", "
                          "\"translation\", \"strings\"");
        verinfo
            ->add_option("FILE", options_.files,
                         "Module files (executables, libraries); '-': the file that standard "
                         "input is")
            ->type_name("");
        verinfo
            ->add_option(
                "--files-from", filesFrom_,
                "Also the files named in LIST, one a line ('-': standard input), for more files than a "
                "command line holds")
            ->type_name("LIST");
        verinfo
            ->add_option(
                "-0,--files-from0", filesFrom0_,
                "Also the files named in LIST, separated by NUL bytes, as find -print0 writes them; names "
                "may then hold line ends")
            ->type_name("LIST");
        return verinfo;
    }

    int Run() override {
        if (options_.files.empty() && filesFrom_.empty() && filesFrom0_.empty()) {
            return UsageError("verinfo",
                              "a FILE, or a list of them (--files-from, --files-from0), is required");
        }
        // Standard input is read once: as a list of names, or as the file "-", never both.
        options_.inputIsList = filesFrom_ == "-" || filesFrom0_ == "-";
        if (filesFrom_ == "-" && filesFrom0_ == "-") {
            return UsageError("verinfo", "--files-from - and --files-from0 - would both read standard input");
        }
        if (options_.inputIsList &&
            std::find(options_.files.begin(), options_.files.end(), "-") != options_.files.end()) {
            return UsageError("verinfo", "'-' among the files, while standard input is the list of names");
        }
        for (const auto& [list, option, nul] : {std::make_tuple(filesFrom_, "--files-from", false),
                                                std::make_tuple(filesFrom0_, "--files-from0", true)}) {
            std::string problem;
            if (!list.empty() && !ReadFileList(list, nul, options_.files, problem)) {
                Complain("verinfo", std::string(option) + ": cannot read " + Shown(list) + ": " + problem);
                return kExitFailed;
            }
        }
        return RunVerinfo(options_);
    }

private:
    VerinfoOptions options_;
    std::string filesFrom_, filesFrom0_;
};

} // namespace

std::unique_ptr<Command> MakeVerinfoCommand() {
    return std::make_unique<VerinfoCommand>();
}

} // namespace zunta
