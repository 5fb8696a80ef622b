// The zunta commands. Each answers the tool's exit status: 0 when everything succeeded, 1 when a file, a
// text or a page failed (each failure has its line on standard error; the others are still answered).
// Usage errors (status 2) are caught by the argument parser before a command runs.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace zunta {

enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Texts from the command line, or, when there are none, each line of the input (a trailing "\r" is not part
// of the line).
struct TextInput {
    std::vector<std::string> texts;
    std::istream* lines = nullptr;
};

int RunMd5(const TextInput& input);
int RunXorEncode(const TextInput& input);
int RunXorDecode(const TextInput& input);

struct VerinfoOptions {
    std::vector<std::string> files;
    bool json = false;
};
int RunVerinfo(const VerinfoOptions& options);

struct QueueOptions {
    unsigned drainEvery = 1; // the reader takes one packet after every drainEvery packets added
    std::istream* lines = nullptr;
};
int RunQueue(const QueueOptions& options);

struct BrowseOptions {
    std::string address;
    bool title = false;
    std::string screenshot; // a PNG to write, or empty
    int width = 1024, height = 768;
    double timeoutSeconds = 30;
};
int RunBrowse(const BrowseOptions& options);

// "zunta 7.1.1.0 (...)" from the module's own version resource; false with the reason in text when it
// cannot be read.
bool VersionLine(std::string& text);

// Writes "zunta: <command>: <message>" on standard error.
void Complain(const std::string& command, const std::string& message);

// Calls fn(text, where) for each input text, "where" naming it in messages ("argument 2", "line 7").
template <class F>
void ForEachText(const TextInput& input, F fn) {
    if (!input.texts.empty() || !input.lines) {
        for (size_t i = 0; i < input.texts.size(); ++i) {
            fn(input.texts[i], "argument " + std::to_string(i + 1));
        }
        return;
    }
    std::string line;
    for (size_t number = 1; std::getline(*input.lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        fn(line, "line " + std::to_string(number));
    }
}

} // namespace zunta
