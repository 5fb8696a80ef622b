// The zunta commands. Each answers the tool's exit status: 0 when everything succeeded, 1 when a file, a
// text or a page failed (each failure has its line on standard error; the others are still answered).
// Usage errors (status 2) are caught by the argument parser before a command runs. Results are written
// through tools/Output.h, whose first failed write ends the command; names and strings from outside are
// shown through tools/ShownText.h.
#pragma once

#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace zunta {

enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// One command of the tool. Register adds it to the tool's parser, with its options bound to the command's
// own members, and answers the subcommand it added; Run is called once the parser has taken the command
// line, and only on the command that the line chose.
class Command {
public:
    virtual ~Command() = default;
    virtual CLI::App* Register(CLI::App& tool) = 0;
    virtual int Run() = 0;
};

// The commands, each in its own source (md5 and xor in TextCommands.cpp).
std::unique_ptr<Command> MakeMd5Command();
std::unique_ptr<Command> MakeXorCommand();
std::unique_ptr<Command> MakeVerinfoCommand();
std::unique_ptr<Command> MakeBrowseCommand();
std::unique_ptr<Command> MakeQueueCommand();

// "zunta 7.1.1.0 (...)" from the module's own version resource; false with the reason in text when it
// cannot be read.
bool VersionLine(std::string& text);

// Writes "zunta: <command>: <message>" on standard error.
void Complain(const std::string& command, const std::string& message);

// A usage error that the parser cannot see: "zunta: <command>: <message>" and the way to help on standard
// error. Answers kExitUsage.
int UsageError(const std::string& command, const std::string& message);

} // namespace zunta
