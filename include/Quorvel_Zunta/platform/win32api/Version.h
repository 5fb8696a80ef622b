// Version information of module files on the Linux layer: GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA, with the fixed part of the version resource.
//
// They read the version resource of PE files (the RT_VERSION resource named 1, in the language the system
// functions pick: platform/README.md) and of ELF files that carry one in their ".qz_version" section, as the
// Linux build of this library does. Only the file's headers and the resource itself are read. The block that
// GetFileVersionInfoA fills holds the resource's VS_VERSIONINFO tree as it is in the file, followed by the
// narrow (UTF-8) text of its strings; VerQueryValueA hands out pointers into that block. What differs from
// the Windows functions (sizes, text encoding, hostile trees) is in platform/README.md.
//
// Thread safety: the calls keep no state; a block may be queried from several threads at once.
#pragma once

#include "Quorvel_Zunta/platform/win32api/Types.h"

// The fixed part of a version resource: 13 little-endian 32-bit words, 52 bytes.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is the 52-byte fixed part");

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu
#define VOS__WINDOWS32 0x00000004u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

// The size of the block that GetFileVersionInfoA needs for the file's version information; 0 when the file
// cannot be read or has none. *lpdwHandle (when not null) is set to 0.
PLATFORM_API DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);

// Fills lpData (dwLen bytes) with the file's version information. dwHandle is ignored. A buffer smaller than
// the size above gets what fits of the tree and no narrow text. FALSE when the file has no version
// information or dwLen cannot hold even the start of it.
PLATFORM_API BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen,
                                             LPVOID lpData);

// Looks up a sub-block ("\", "\VarFileInfo\Translation", "\StringFileInfo\<8 hex digits>\<key>") in a block
// filled by GetFileVersionInfoA. On success *lplpBuffer addresses the value inside the block and *puLen gives
// its size (bytes; for text, the narrow text with its terminator). On failure both are left untouched.
PLATFORM_API BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);
