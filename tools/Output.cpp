#include "tools/Output.h"

#include "tools/ToolPlatform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace zunta {
namespace {

[[noreturn]] void Fail() {
    const int error = errno;
    throw OutputFailed(WriteFailureReason(error));
}

} // namespace

void Write(const char* bytes, size_t size) {
    errno = 0;
    if (std::fwrite(bytes, 1, size, stdout) != size) {
        Fail();
    }
}

void WriteLine(const std::string& text) {
    Write(text.data(), text.size());
    Write("\n", 1);
}

void Print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    errno = 0;
    const int written = std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    if (written < 0) {
        Fail();
    }
}

void FlushOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        Fail();
    }
}

} // namespace zunta
