#include "tools/Output.h"

#include "tools/ToolPlatform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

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
    // Formatted first and written through Write: not every C library's printf reports a failed write.
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    }
    va_end(again);
    Write(text.data(), text.size());
}

void FlushOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        Fail();
    }
}

} // namespace zunta
