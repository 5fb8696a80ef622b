// The Linux module's version resource, from the values its resource script uses, in the ELF section where the
// version calls (and so CWinFileInfo) look for it.
#include "TableServiceVersion.h"
#include "module/internal/VersionTree.h"

namespace {

constexpr qz::version_tree::String kStrings[] = {
    {"FileDescription", TS_FILE_DESCRIPTION},
    {"FileVersion", TS_VERSION_TEXT},
    {"InternalName", TS_INTERNAL_NAME},
    {"ProductVersion", TS_VERSION_TEXT},
};

// The fixed part as the resource script sets it: no flags of the mask 0x3F, 32-bit Windows, a library.
constexpr qz::version_tree::Values kValues = {
    TS_VERSION_MAJOR,
    TS_VERSION_MINOR,
    TS_VERSION_BUILD,
    TS_VERSION_REVISION,
    0x3F,
    0x0,
    0x4,
    0x2,
    0x0,
    TS_LANGUAGE,
    TS_CODE_PAGE,
    TS_TRANSLATION_KEY,
    kStrings,
    std::size(kStrings),
};

} // namespace

QZ_VERSION_TREE_SECTION(kValues)
