// zunta: the Quorvel_Zunta library from the command line.
//
// Results go to standard output, every error to standard error. Exit status: 0 when everything succeeded,
// 1 when a file, a text or a page failed (the others are still answered), 2 on a usage error.
#include "tools/Commands.h"
#include "tools/ToolPlatform.h"
#include "tools/VersionNames.h"

#include "Quorvel_Zunta.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <tuple>

namespace zunta {

void Complain(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "zunta: %s: %s\n", command.c_str(), message.c_str());
}

bool VersionLine(std::string& text) {
    const std::string module = ModuleFilePath();
    CWinFileInfo reader;
    DWORD ms = 0, ls = 0;
    if (module.empty() || !reader.OpenWinFile(module.c_str()) || !reader.GetFileVersion(ms, ls)) {
        text = "zunta: cannot read the version resource of the module" + (module.empty() ? "" : " " + module);
        return false;
    }
    text = "zunta " + VersionText(ms, ls) + " (Quorvel_Zunta module " + module + ")";
    return true;
}

} // namespace zunta

namespace {

using namespace zunta;

const char* const kCommands[] = {"md5", "xor", "verinfo", "browse", "queue"};

// "WxH" with both sides from 16 to 8192 pixels.
std::string CheckSize(const std::string& text) {
    unsigned width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%ux%u%c", &width, &height, &rest) != 2 || width < 16 || height < 16 ||
        width > 8192 || height > 8192) {
        return "takes WIDTHxHEIGHT, each from 16 to 8192 pixels, not '" + text + "'";
    }
    return {};
}

// Appends the paths listed in the file ("-": standard input), separated by line ends or, with nul, by NUL
// bytes; empty names are skipped. False with the reason when the list cannot be read.
bool ReadFileList(const std::string& list, bool nul, std::vector<std::string>& files, std::string& problem) {
    FILE* in = stdin;
    if (list != "-") {
        struct stat status {};
        if (stat(list.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            problem = "is a directory";
            return false;
        }
        in = std::fopen(list.c_str(), "rb");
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

// The command that argv names ("verinfo", "xor decode"), for messages; empty when there is none.
std::string CommandOf(int argc, char** argv) {
    if (argc < 2) {
        return {};
    }
    const std::string first = argv[1];
    for (const char* command : kCommands) {
        if (first == command) {
            if (first == "xor" && argc > 2 &&
                (std::string(argv[2]) == "encode" || std::string(argv[2]) == "decode")) {
                return first + " " + argv[2];
            }
            return first;
        }
    }
    return {};
}

// A usage error: "zunta: COMMAND: message" and the way to help.
int UsageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "zunta: %s%s\nRun 'zunta %s%s--help' for more information.\n",
                 command.empty() ? "" : (command + ": ").c_str(), message.c_str(), command.c_str(),
                 command.empty() ? "" : " ");
    return kExitUsage;
}

int Run(int argc, char** argv) {
    CLI::App app{"The Quorvel_Zunta library from the command line: MD5 digests, XOR scrambling, version "
                 "resources of module files, the HTML view and the packet queue.\n"
                 "Exit status: 0 success, 1 a file, text or page failed, 2 usage error.",
                 "zunta"};
    app.require_subcommand(1);
    app.set_version_flag(
        "--version",
        [] {
            std::string text;
            if (!VersionLine(text)) {
                throw CLI::RuntimeError(text, kExitFailed);
            }
            return text;
        },
        "Print the version, as the module's own version resource tells it, and exit");

    TextInput md5Input, encodeInput, decodeInput;
    md5Input.lines = encodeInput.lines = decodeInput.lines = &std::cin;
    CLI::App* md5 =
        app.add_subcommand("md5", "The MD5 digest of each TEXT, or of each line of standard input "
                                  "when there is none, as 32 hexadecimal digits a line");
    md5->add_option("TEXT", md5Input.texts, "Texts to digest")->type_name("");

    CLI::App* xorCommand = app.add_subcommand("xor", "Scramble text into hexadecimal text under a fresh key, "
                                                     "and restore it");
    xorCommand->require_subcommand(1);
    CLI::App* encode = xorCommand->add_subcommand(
        "encode", "Scramble each TEXT (or each line of standard input); at most 255 characters a text");
    encode->add_option("TEXT", encodeInput.texts, "Texts to scramble")->type_name("");
    CLI::App* decode = xorCommand->add_subcommand(
        "decode", "Restore each scrambled HEX text (or each line of standard input)");
    decode->add_option("HEX", decodeInput.texts, "Scrambled texts")->type_name("");

    VerinfoOptions verinfo;
    CLI::App* verinfoCommand = app.add_subcommand(
        "verinfo",
        "Everything the version resource of each FILE holds: the fixed part with its flags, OS and "
        "type, the translation and the named strings. A file that fails gets a line on standard "
        "error; the others are still reported");
    verinfoCommand->add_flag("--json", verinfo.json,
                             "One JSON object a line for each file: \"file\", \"ok\", \"error\", \"fixed\", "
                             "\"translation\", \"strings\"");
    verinfoCommand
        ->add_option("FILE", verinfo.files,
                     "Module files (executables, libraries); '-': the file that standard "
                     "input is")
        ->type_name("");
    std::string filesFrom, filesFrom0;
    verinfoCommand
        ->add_option("--files-from", filesFrom,
                     "Also the files named in LIST, one a line ('-': standard input), for more files than a "
                     "command line holds")
        ->type_name("LIST");
    verinfoCommand
        ->add_option(
            "-0,--files-from0", filesFrom0,
            "Also the files named in LIST, separated by NUL bytes, as find -print0 writes them; names "
            "may then hold line ends")
        ->type_name("LIST");

    BrowseOptions browse;
    std::string size = "1024x768";
    CLI::App* browseCommand = app.add_subcommand(
        "browse", "Open a window with the HTML view on ADDRESS (a path is turned into a file address) until "
                  "it is closed; with --title or --screenshot, load the page, answer and exit");
    browseCommand->add_option("ADDRESS", browse.address, "An address, or the path of a file")
        ->type_name("")
        ->required();
    browseCommand->add_flag("--title", browse.title, "Print the loaded page's title and exit");
    browseCommand
        ->add_option("--screenshot", browse.screenshot,
                     "Write a PNG picture of the loaded page to this file and exit")
        ->type_name("FILE.png");
    browseCommand->add_option("--size", size, "The window's size, WIDTHxHEIGHT in pixels")
        ->capture_default_str()
        ->type_name("WxH")
        ->check(CLI::Validator(CheckSize, "WxH"));
    browseCommand
        ->add_option("--timeout", browse.timeoutSeconds,
                     "Give up on a page that has not loaded after S seconds")
        ->capture_default_str()
        ->type_name("S")
        ->check(CLI::Range(0.1, 3600.0));

    QueueOptions queue;
    queue.lines = &std::cin;
    CLI::App* queueCommand = app.add_subcommand(
        "queue", "Pass the packets of standard input (IDENTIFIER PAYLOAD a line) through a packet queue and "
                 "write them back oldest first with their time stamps (units of 1000 s), then the queue's "
                 "load figures");
    queueCommand
        ->add_option("--drain-every", queue.drainEvery,
                     "The reader takes one packet after every N packets added (1: it keeps up; more: it "
                     "falls behind and the ring grows)")
        ->capture_default_str()
        ->type_name("N")
        ->check(CLI::Range(1u, 1000000u));

    // A first word that the tool does not know: say what it knows. (The parser would first complain that
    // a command is missing.)
    if (argc > 1 && argv[1][0] == '-') {
        const std::string option = argv[1];
        if (option != "--help" && option != "-h" && option != "--version") {
            std::fprintf(stderr,
                         "zunta: unknown option '%s' (the options before a command: --help, --version)\n"
                         "Run 'zunta --help' for more information.\n",
                         argv[1]);
            return kExitUsage;
        }
    } else if (argc > 1) {
        bool known = false;
        for (const char* command : kCommands) {
            known = known || std::string(argv[1]) == command;
        }
        if (!known) {
            std::fprintf(stderr,
                         "zunta: unknown command '%s' (commands: md5, xor, verinfo, browse, queue)\n"
                         "Run 'zunta --help' for more information.\n",
                         argv[1]);
            return kExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);                // --help, --version
    } catch (const CLI::RuntimeError& e) { // the version resource could not be read
        std::fprintf(stderr, "%s\n", e.what());
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        return UsageError(CommandOf(argc, argv), e.what());
    }
    std::sscanf(size.c_str(), "%dx%d", &browse.width, &browse.height);

    if (md5->parsed()) {
        return RunMd5(md5Input);
    }
    if (encode->parsed()) {
        return RunXorEncode(encodeInput);
    }
    if (decode->parsed()) {
        return RunXorDecode(decodeInput);
    }
    if (verinfoCommand->parsed()) {
        for (const auto& [list, option, nul] : {std::make_tuple(filesFrom, "--files-from", false),
                                                std::make_tuple(filesFrom0, "--files-from0", true)}) {
            std::string problem;
            if (!list.empty() && !ReadFileList(list, nul, verinfo.files, problem)) {
                Complain("verinfo", std::string(option) + ": cannot read " + list + ": " + problem);
                return kExitFailed;
            }
        }
        if (verinfo.files.empty() && filesFrom.empty() && filesFrom0.empty()) {
            return UsageError("verinfo", "FILE is required");
        }
        return RunVerinfo(verinfo);
    }
    if (browseCommand->parsed()) {
        return RunBrowse(browse);
    }
    return RunQueue(queue);
}

} // namespace

namespace {

// Results that could not all be written are a failure, as a full disk or a closed pipe makes them.
int FinishOutput(int status) {
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
    const int error = errno;
    if (!failed) {
        return status;
    }
    std::fprintf(stderr, "zunta: write error: %s\n", std::strerror(error != 0 ? error : EIO));
    return status == kExitOk ? kExitFailed : status;
}

} // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    // Lines are read through std::cin and results written through C stdio only: unsynchronised, std::cin
    // reads a buffer at a time instead of a character at a time.
    std::ios::sync_with_stdio(false);
    int status = kExitFailed;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zunta: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "zunta: an unexpected failure\n");
    }
    return FinishOutput(status);
}
