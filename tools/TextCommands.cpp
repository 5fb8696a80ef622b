// zunta md5 and zunta xor: the library's two text encoders, text by text.
#include "tools/Commands.h"
#include "tools/InputLines.h"
#include "tools/Output.h"
#include "tools/ScrambledText.h"
#include "tools/ToolPlatform.h"

#include "Quorvel_Zunta.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <vector>

namespace zunta {
namespace {

// Texts from the command line, or, when there are none, each line of standard input (a trailing "\r" is not
// part of the line).
struct TextInput {
    std::vector<std::string> texts;
    bool inLibraryCodePage = false; // the texts are handed to the library in its code page (TextForLibrary)
};

// Calls fn(text, where) for each input text, "where" naming it in messages ("argument 2", "line 7"). False
// when a text failed before fn saw it: an argument that the library's code page cannot carry, or an input
// that could not be read (each with its line on standard error).
template <class F>
bool ForEachText(const TextInput& input, const std::string& command, F fn) {
    bool allTaken = true;
    if (!input.texts.empty()) {
        for (size_t i = 0; i < input.texts.size(); ++i) {
            const std::string where = "argument " + std::to_string(i + 1);
            std::string text = input.texts[i], problem;
            if (input.inLibraryCodePage && !TextForLibrary(input.texts[i], text, problem)) {
                Complain(command, where + ": " + problem);
                allTaken = false;
                continue;
            }
            fn(text, where);
        }
        return allTaken;
    }
    InputLines lines;
    std::string line;
    uint64_t length = 0;
    for (size_t number = 1; lines.Next(line, length); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        fn(line, "line " + std::to_string(number));
    }
    if (!lines.Problem().empty()) {
        Complain(command, "-: " + lines.Problem());
        return false;
    }
    return true;
}

// The scrambled format's count is one byte.
constexpr size_t kMaxScrambledChars = 255;

// The library's encoders take zero-terminated text: a NUL inside a line would cut it short unseen.
bool HasNul(const std::string& text, const std::string& where, const std::string& command) {
    const size_t nul = text.find('\0');
    if (nul == std::string::npos) {
        return false;
    }
    Complain(command,
             where + ": a NUL byte at character " + std::to_string(nul + 1) + "; the text cannot carry it");
    return true;
}

// The scrambling commands take and give texts a line each, so a text that holds a line break could not be
// restored line for line: both directions refuse it, with a NUL.
bool IsNoLine(const std::string& text, const std::string& where, const std::string& command) {
    if (HasNul(text, where, command)) {
        return true;
    }
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string::npos) {
        return false;
    }
    Complain(command, where + ": a line break (" + (text[at] == '\n' ? "LF" : "CR") + ") at character " +
                          std::to_string(at + 1) + "; a text must fit on one line");
    return true;
}

int RunMd5(const TextInput& input) {
    int status = kExitOk;
    const bool taken = ForEachText(input, "md5", [&](const std::string& text, const std::string& where) {
        if (HasNul(text, where, "md5")) {
            status = kExitFailed;
            return;
        }
        char digest[33];
        CMD5Encrypt::EncryptData(text.c_str(), digest);
        WriteLine(std::string(digest, 32));
    });
    return taken ? status : kExitFailed;
}

int RunXorEncode(const TextInput& input) {
    int status = kExitOk;
    const bool taken =
        ForEachText(input, "xor encode", [&](const std::string& text, const std::string& where) {
            if (IsNoLine(text, where, "xor encode")) {
                status = kExitFailed;
                return;
            }
            if (text.size() > kMaxScrambledChars) {
                Complain("xor encode", where + ": " + std::to_string(text.size()) +
                                           " characters; the scrambled format carries at most 255");
                status = kExitFailed;
                return;
            }
            char scrambled[4 * kMaxScrambledChars + 1];
            const WORD length = CXOREncrypt::EncryptData(text.c_str(), scrambled, sizeof scrambled);
            WriteLine(std::string(scrambled, length)); // an empty text scrambles to an empty text
        });
    return taken ? status : kExitFailed;
}

int RunXorDecode(const TextInput& input) {
    int status = kExitOk;
    const bool taken =
        ForEachText(input, "xor decode", [&](const std::string& text, const std::string& where) {
            std::string problem;
            if (!CheckScrambledText(text, problem)) {
                Complain("xor decode", where + ": " + problem);
                status = kExitFailed;
                return;
            }
            char restored[kMaxScrambledChars + 1];
            const WORD length = CXOREncrypt::CrevasseData(text.c_str(), restored, sizeof restored);
            if (length == 0 || length >= sizeof restored) {
                Complain("xor decode", where + ": not a scrambled text");
                status = kExitFailed;
                return;
            }
            if (IsNoLine(std::string(restored, length), where + " (restored)", "xor decode")) {
                status = kExitFailed;
                return;
            }
            WriteLine(std::string(restored, length));
        });
    return taken ? status : kExitFailed;
}

class Md5Command : public Command {
public:
    CLI::App* Register(CLI::App& tool) override {
        CLI::App* md5 =
            tool.add_subcommand("md5", "The MD5 digest of each TEXT, or of each line of standard input "
                                       "when there is none, as 32 hexadecimal digits a line");
        md5->add_option("TEXT", input_.texts, "Texts to digest")->type_name("");
        return md5;
    }
    int Run() override { return RunMd5(input_); }

private:
    TextInput input_{{}, true};
};

class XorCommand : public Command {
public:
    CLI::App* Register(CLI::App& tool) override {
        CLI::App* command =
            tool.add_subcommand("xor", "Scramble text into hexadecimal text under a fresh key, "
                                       "and restore it");
        command->require_subcommand(1);
        encode_ = command->add_subcommand(
            "encode", "Scramble each TEXT (or each line of standard input); at most 255 characters a text");
        encode_->add_option("TEXT", encodeInput_.texts, "Texts to scramble")->type_name("");
        decode_ = command->add_subcommand("decode",
                                          "Restore each scrambled HEX text (or each line of standard input)");
        decode_->add_option("HEX", decodeInput_.texts, "Scrambled texts")->type_name("");
        return command;
    }
    int Run() override { return encode_->parsed() ? RunXorEncode(encodeInput_) : RunXorDecode(decodeInput_); }

private:
    CLI::App* encode_ = nullptr;
    CLI::App* decode_ = nullptr;
    TextInput encodeInput_{{}, true}, decodeInput_;
};

} // namespace

std::unique_ptr<Command> MakeMd5Command() {
    return std::make_unique<Md5Command>();
}

std::unique_ptr<Command> MakeXorCommand() {
    return std::make_unique<XorCommand>();
}

} // namespace zunta
