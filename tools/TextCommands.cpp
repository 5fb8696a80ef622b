// zunta md5 and zunta xor: the library's two text encoders, text by text.
#include "tools/Commands.h"
#include "tools/ScrambledText.h"

#include "Quorvel_Zunta.h"

#include <cstdio>
#include <cstring>

namespace zunta {
namespace {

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

void WriteLine(const char* text, size_t length) {
    std::fwrite(text, 1, length, stdout);
    std::fputc('\n', stdout);
}

} // namespace

int RunMd5(const TextInput& input) {
    int status = kExitOk;
    ForEachText(input, [&](const std::string& text, const std::string& where) {
        if (HasNul(text, where, "md5")) {
            status = kExitFailed;
            return;
        }
        char digest[33];
        CMD5Encrypt::EncryptData(text.c_str(), digest);
        WriteLine(digest, 32);
    });
    return status;
}

int RunXorEncode(const TextInput& input) {
    int status = kExitOk;
    ForEachText(input, [&](const std::string& text, const std::string& where) {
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
        WriteLine(scrambled, length); // an empty text scrambles to an empty text
    });
    return status;
}

int RunXorDecode(const TextInput& input) {
    int status = kExitOk;
    ForEachText(input, [&](const std::string& text, const std::string& where) {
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
        WriteLine(restored, length);
    });
    return status;
}

} // namespace zunta
