// Standard output of the commands. Every write is checked: the first that fails (a reader that has gone
// away, a full disk) throws OutputFailed, which ends the tool with status 1 and "zunta: write error: "
// and the reason, instead of reading on and writing into nothing.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zunta {

class OutputFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error; // what(): the reason
};

void Write(const char* bytes, size_t size);
void WriteLine(const std::string& text); // the text and "\n"
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes what standard output still holds; throws OutputFailed when it cannot.
void FlushOutput();

} // namespace zunta
