// The corpus of the file-version benchmarks: every PE file of wine's 32-bit library folder (QZ_WINE_MODULES,
// from cmake/Targets.cmake: the benchmarks are built where the target has the wine reference), sorted,
// read once.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

inline const std::vector<std::string>& WineCorpus() {
    static const std::vector<std::string> files = [] {
        const std::string folder = QZ_WINE_MODULES;
        std::vector<std::string> out;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string path = folder + "/" + entry->d_name;
                char magic[2] = {};
                std::ifstream in(path, std::ios::binary);
                if (in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z') {
                    out.push_back(path);
                }
            }
            closedir(dir);
        }
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}
