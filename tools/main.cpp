// zunta: the Quorvel_Zunta library from the command line.
//
// Results go to standard output, every error to standard error. Exit status: 0 when everything succeeded,
// 1 when a file, a text or a page failed (the others are still answered), 2 on a usage error.
#include "tools/Commands.h"
#include "tools/Output.h"
#include "tools/ShownText.h"
#include "tools/ToolPlatform.h"
#include "tools/VersionNames.h"

#include "Quorvel_Zunta.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

namespace zunta {

void Complain(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "zunta: %s: %s\n", command.c_str(), message.c_str());
}

bool VersionLine(std::string& text) {
    const std::string module = ModuleFilePath();
    CWinFileInfo reader;
    DWORD ms = 0, ls = 0;
    std::string problem;
    const std::string readerPath = module.empty() ? std::string() : ReaderPath(module, problem);
    if (readerPath.empty() || !reader.OpenWinFile(readerPath.c_str()) || !reader.GetFileVersion(ms, ls)) {
        text = "zunta: cannot read the version resource of the module" +
               (module.empty() ? "" : " " + Shown(module));
        return false;
    }
    text = "zunta " + VersionText(ms, ls) + " (Quorvel_Zunta module " + Shown(module) + ")";
    return true;
}

// A usage error: "zunta: COMMAND: message" (without a command, "zunta: message") and the way to help.
int UsageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "zunta: %s%s\nRun 'zunta %s%s--help' for more information.\n",
                 command.empty() ? "" : (command + ": ").c_str(), message.c_str(), command.c_str(),
                 command.empty() ? "" : " ");
    return kExitUsage;
}

} // namespace zunta

namespace {

using namespace zunta;

// The tool's commands, in the order that its help and its messages list them.
using MakeCommand = std::unique_ptr<Command> (*)();
constexpr MakeCommand kCommands[] = {MakeMd5Command, MakeXorCommand, MakeVerinfoCommand, MakeBrowseCommand,
                                     MakeQueueCommand};

// A command with the subcommand it added to the parser.
struct Registered {
    std::unique_ptr<Command> command;
    CLI::App* app = nullptr;
};

// The command that argv names, with the command of its own that it names ("verinfo", "xor decode"), for
// messages; empty when there is none.
std::string CommandOf(int argc, char** argv, const std::vector<Registered>& commands) {
    for (const Registered& known : commands) {
        if (argc < 2 || known.app->get_name() != argv[1]) {
            continue;
        }
        const std::string name = known.app->get_name();
        if (argc > 2 &&
            !known.app->get_subcommands([&](CLI::App* sub) { return sub->get_name() == argv[2]; }).empty()) {
            return name + " " + argv[2];
        }
        return name;
    }
    return {};
}

// Whether the first word is an option before a command or a command; when it is not, says what the tool
// knows. (The parser would first complain that a command is missing.)
bool FirstWordIsKnown(int argc, char** argv, const std::vector<Registered>& commands) {
    if (argc > 1 && argv[1][0] == '-') {
        const std::string option = argv[1];
        if (option != "--help" && option != "-h" && option != "--version") {
            std::fprintf(stderr,
                         "zunta: unknown option '%s' (the options before a command: --help, --version)\n"
                         "Run 'zunta --help' for more information.\n",
                         Shown(argv[1]).c_str());
            return false;
        }
    } else if (argc > 1 && CommandOf(argc, argv, commands).empty()) {
        std::string names;
        for (const Registered& known : commands) {
            names += (names.empty() ? "" : ", ") + known.app->get_name();
        }
        std::fprintf(stderr,
                     "zunta: unknown command '%s' (commands: %s)\n"
                     "Run 'zunta --help' for more information.\n",
                     Shown(argv[1]).c_str(), names.c_str());
        return false;
    }
    return true;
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

    std::vector<Registered> commands;
    for (MakeCommand make : kCommands) {
        commands.push_back({make(), nullptr});
        commands.back().app = commands.back().command->Register(app);
    }
    if (!FirstWordIsKnown(argc, argv, commands)) {
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);                // --help, --version
    } catch (const CLI::RuntimeError& e) { // the version resource could not be read
        std::fprintf(stderr, "%s\n", e.what());
        return e.get_exit_code();
    } catch (const CLI::ParseError& e) {
        return UsageError(CommandOf(argc, argv, commands), Shown(e.what()));
    }
    for (const Registered& chosen : commands) {
        if (chosen.app->parsed()) {
            return chosen.command->Run();
        }
    }
    return UsageError({}, "A subcommand is required"); // the parser requires one; never reached
}

// Results that could not all be written are a failure, as a full disk or a reader that has gone make them.
int WriteError(const OutputFailed& e, int status) {
    std::fprintf(stderr, "zunta: write error: %s\n", e.what());
    return status == kExitOk ? kExitFailed : status;
}

// The scrambler draws its keys from rand(), which the tool's thread seeds as a worker thread seeds its own,
// from the calendar time; mixed with the system's randomness so that two runs in one second differ too.
void SeedGenerator() {
    std::random_device device;
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^ device() ^ static_cast<unsigned>(ticks));
}

} // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    SeedGenerator();
    // The arguments as the system holds them, for the parser and the messages alike.
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<char*> words;
    for (const std::string& argument : arguments) {
        words.push_back(const_cast<char*>(argument.c_str()));
    }
    words.push_back(nullptr);
    int status = kExitFailed;
    try {
        status = Run(static_cast<int>(arguments.size()), words.data());
    } catch (const OutputFailed& e) {
        return WriteError(e, status);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zunta: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "zunta: an unexpected failure\n");
    }
    try {
        errno = 0;
        std::cout.flush(); // the parser's help, through standard output's own buffer
        if (!std::cout) {
            throw OutputFailed(WriteFailureReason(errno));
        }
        FlushOutput();
    } catch (const OutputFailed& e) {
        return WriteError(e, status);
    }
    return status;
}
