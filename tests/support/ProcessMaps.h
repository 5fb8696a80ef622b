// Whether a file whose path contains `name` is mapped into this process (Linux: /proc/self/maps).
#pragma once

#include <fstream>
#include <string>

inline bool MappedInThisProcess(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}
