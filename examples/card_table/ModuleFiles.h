// The platform's check of a module file before it loads it: the file's version resource, read with
// CWinFileInfo, must exist and name the table-service interface this platform serves or a later minor.
#pragma once

#include "Quorvel_Zunta.h"

#include <string>

namespace card_platform {

/// The oldest module the platform loads: the interface's major number, minor 0.
constexpr DWORD kOldestModuleVersionMS = static_cast<DWORD>(2) << 16;

struct ModuleVerdict {
    bool accepted = false;
    std::string version; ///< "2.1.0.0", or empty without a version resource
    std::string about;   ///< the file's description and version text, shown inert
    std::string why;     ///< why it is refused
};

/// Reads the file's version resource with `reader` and decides.
ModuleVerdict CheckModuleFile(const std::string& path, CWinFileInfo& reader);

/// Outside text as it may be printed: control characters and bytes past ASCII as \xNN.
std::string Inert(const char* text);

} // namespace card_platform
