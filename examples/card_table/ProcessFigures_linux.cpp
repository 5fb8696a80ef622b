// The soak's figures on Linux, from /proc and the platform layer's count of its live objects.
#include "ProcessFigures.h"

#include "platform/layer/internal/TestSeams.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace card_platform {
namespace {

double CountDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    long count = 0;
    while (const dirent* entry = readdir(dir)) {
        count += entry->d_name[0] != '.';
    }
    closedir(dir);
    return static_cast<double>(count - 1); // the one opendir holds
}

} // namespace

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures{-1, -1, -1, -1, -1};
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            long value = 0;
            if (std::sscanf(line, "VmSize: %ld kB", &value) == 1) {
                figures.addressSpaceMiB = value / 1024.0;
            } else if (std::sscanf(line, "VmRSS: %ld kB", &value) == 1) {
                figures.residentMiB = value / 1024.0;
            } else if (std::sscanf(line, "Threads: %ld", &value) == 1) {
                figures.threads = static_cast<double>(value);
            }
        }
        std::fclose(status);
    }
    figures.descriptors = CountDescriptors();
    figures.liveObjects = QzLiveKernelObjects();
    return figures;
}

// qemu-user hands the guest the host's /proc/cpuinfo: a program built for another processor than the one
// that file describes runs under it.
const char* Emulator() {
#if defined(__aarch64__)
    const char* foreign = "vendor_id";
#else
    const char* foreign = "CPU implementer";
#endif
    FILE* cpuinfo = std::fopen("/proc/cpuinfo", "r");
    if (cpuinfo == nullptr) {
        return nullptr;
    }
    char line[256];
    bool emulated = false;
    while (!emulated && std::fgets(line, sizeof line, cpuinfo) != nullptr) {
        emulated = std::strncmp(line, foreign, std::strlen(foreign)) == 0;
    }
    std::fclose(cpuinfo);
    return emulated ? "qemu-user" : nullptr;
}

double AddressSpaceLimitMiB() {
    return sizeof(void*) == 4 ? 3072 : -1;
}

} // namespace card_platform
