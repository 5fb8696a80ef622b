// The Linux library's own version resource: the VS_VERSIONINFO tree that the DLL's resource script
// (Quorvel_Zunta.rc) describes, built at compile time from the same values (module/internal/VersionInfo.h)
// in the ELF section where the platform layer's version calls look for it. A test compares it byte for byte
// with the DLL's resource.
#include "module/internal/VersionInfo.h"
#include "module/internal/VersionTree.h"

namespace {

constexpr qz::version_tree::String kStrings[] = {
    {"FileVersion", QZ_FILE_VERSION_TEXT},
    {"ProductVersion", QZ_PRODUCT_VERSION_TEXT},
    {"InternalName", QZ_INTERNAL_NAME_TEXT},
    {"OriginalFilename", QZ_ORIGINAL_FILENAME_TEXT},
};

constexpr qz::version_tree::Values kValues = {
    QZ_VERSION_MAJOR, QZ_VERSION_MINOR,   QZ_VERSION_BUILD, QZ_VERSION_REVISION, QZ_FILE_FLAGS_MASK,
    QZ_FILE_FLAGS,    QZ_FILE_OS,         QZ_FILE_TYPE,     QZ_FILE_SUBTYPE,     QZ_LANGUAGE,
    QZ_CODE_PAGE,     QZ_TRANSLATION_KEY, kStrings,         std::size(kStrings),
};

} // namespace

QZ_VERSION_TREE_SECTION(kValues)
