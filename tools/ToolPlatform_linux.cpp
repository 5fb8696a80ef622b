// The tool's platform needs on Linux: paths resolved by realpath; names, texts and strings are bytes, as they
// are.
#include "tools/ToolPlatform.h"

#include "classlib/internal/GuiLeakSuppressions_gtk.h"
#include "tools/FileAddress.h"

#include "Quorvel_Zunta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zunta {

std::string ModuleFileName(HMODULE module) {
    char path[PATH_MAX];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) {
        return {}; // none, or cut short
    }
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : std::string(path, length);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool TextForLibrary(const std::string& argument, std::string& text, std::string& /*problem*/) {
    text = argument;
    return true;
}

std::string ReaderPath(const std::string& name, std::string& /*problem*/) {
    return name;
}

bool VersionStringUtf8(CWinFileInfo& reader, const unsigned char* /*block*/, size_t /*blockSize*/,
                       unsigned long /*translation*/, const char* key, std::string& value) {
    const char* text = reader.QueryValue(key);
    value = text ? text : "";
    return text != nullptr;
}

std::FILE* OpenForReading(const std::string& name) {
    return std::fopen(name.c_str(), "rb");
}

bool PathExists(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0;
}

std::string WriteFailureReason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

std::string FileAddressOf(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? FileAddressOfAbsolutePath(resolved) : std::string();
}

std::string FileProblem(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return errno == ENOENT ? "no such file" : std::string("cannot be read: ") + std::strerror(errno);
    }
    struct stat status {};
    const int statError = fstat(fd, &status) == 0 ? 0 : errno;
    close(fd);
    if (statError != 0) {
        return std::string("cannot be read: ") + std::strerror(statError);
    }
    if (S_ISDIR(status.st_mode)) {
        return "is a directory";
    }
    return S_ISREG(status.st_mode) ? std::string() : "not a regular file";
}

std::string StandardInputFile() {
    struct stat status {};
    return fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) ? "/dev/stdin" : "";
}

bool SizeOfRefusedVersionInfo(const std::string& path, unsigned long& size) {
    // The layer's reader is bounded: it may read any file.
    DWORD handle = 0;
    size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    return true;
}

void PrepareStandardStreams() {}

void PrepareWindowing() {
    // The accessibility bridge wants a session bus, which a display without a desktop (Xvfb) has none of.
    setenv("NO_AT_BRIDGE", "1", 0);
}

} // namespace zunta

// Read by LeakSanitizer when the tool is built with it; unused otherwise.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return qz::gui_internal::kGuiLibraryLeakSuppressions;
}
