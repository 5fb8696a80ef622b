// The soak's figures on Linux, from /proc and the platform layer's count of its live objects.
#include "ProcessFigures.h"

#include "platform/layer/internal/TestSeams.h"

#include <cstdio>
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

bool RunsUnderWine() {
    return false;
}

} // namespace card_platform
