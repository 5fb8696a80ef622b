/// @file
/// CWinFileInfo: the reader of module files' version resources.
///
/// @class CWinFileInfo
/// The version resource of a module file (an executable or a library), read once and answered from the
/// reader's own storage.
///
/// OpenWinFile copies the file's whole version information, as the platform's GetFileVersionInfoA delivers
/// it, into a 4096-byte block inside the object; larger version information is refused. Every answer comes
/// from that block through VerQueryValueA: the named strings are looked up under the first translation of the
/// file (`"\StringFileInfo\<language><code page>\<key>"`, eight lower-case hexadecimal digits; 00000000 when
/// the file has no translation table), the numbers from the fixed part (`"\"`). The reader allocates nothing
/// and keeps no file open.
///
/// Returned text is zero-terminated, lives inside this object's block and stays valid until the reader is
/// opened again, assigned to or destroyed; the caller never frees it. The fixed-information view, when there
/// is one, points into the block too; a copy gets a view into its own block.
///
/// Thread safety: none. OpenWinFile and assignment rewrite the whole object; a host that shares one reader
/// between threads keeps them apart from every other call with a lock of its own.
/// No operation throws.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

class QUORVEL_ZUNTA_API CWinFileInfo {
public:
    /// A reader with nothing loaded: every query answers null or false.
    CWinFileInfo();
    /// Keeps no file open and allocates nothing, so there is nothing to give back.
    virtual ~CWinFileInfo();

    /// A copy of the block, with a fixed-information view into the copy's own block.
    CWinFileInfo(const CWinFileInfo& other);
    /// Rewrites the whole object from other: text handed out before is no longer valid, and the view points
    /// into this object's own block.
    CWinFileInfo& operator=(const CWinFileInfo& other);

    /// Resets the reader, then loads the version information of the file at lpszFileName. True when it was
    /// loaded and holds a fixed part of exactly 52 bytes on its 4-byte boundary. A false result after the
    /// block was loaded (no valid fixed part) still leaves the strings and the translation to query; the view
    /// is then null.
    ///
    /// Files are untrusted: before the platform's version calls see a file, the project's bounded reader
    /// checks it, and a file it refuses answers false with nothing loaded, as a file without version
    /// information does. The calls read only what was checked: on Windows the file is held open against
    /// writers until they are done, and a file that another handle holds open for writing is refused the
    /// same way. A delivered block whose tree does not fit the reported size is dropped (false, size
    /// recorded), and every address the platform answers is checked against the block.
    bool OpenWinFile(LPCTSTR lpszFileName);

    /// The text of the string value named lpszValueName under the reader's translation, or null: no such
    /// value, nothing loaded, an empty or null name, or a name longer than kMaxKeyLength characters. Not
    /// const: the Windows VerQueryValueA writes the narrow copy of the text into the block when it is asked
    /// for it.
    LPCTSTR QueryValue(LPCTSTR lpszValueName);

    /// @name The standard named strings
    /// QueryValue of each standard key, named beside it.
    ///@{
    LPCTSTR GetFileVersion();      ///< "FileVersion"
    LPCTSTR GetProductVersion();   ///< "ProductVersion"
    LPCTSTR GetInternalName();     ///< "InternalName"
    LPCTSTR GetCompanyName();      ///< "CompanyName"
    LPCTSTR GetLegalCopyright();   ///< "LegalCopyright"
    LPCTSTR GetOriginalFilename(); ///< "OriginalFilename"
    LPCTSTR GetProductName();      ///< "ProductName"
    LPCTSTR GetFileDescription();  ///< "FileDescription"
    ///@}

    /// @name The numeric versions of the fixed part
    /// True with both words set when there is a fixed-information view, false with both words 0 otherwise.
    ///@{
    bool GetFileVersion(DWORD& dwFileVersionMS, DWORD& dwFileVersionLS) const; ///< dwFileVersionMS/LS
    bool GetProductVersion(DWORD& dwProductVersionMS,
                           DWORD& dwProductVersionLS) const; ///< dwProductVersionMS/LS
    ///@}

    /// The fixed part inside the block, or null.
    VS_FIXEDFILEINFO* GetFixedFileInfo() const;

    /// The size of the block inside the object: larger version information is refused.
    static constexpr DWORD kInfoBlockSize = 4096;
    /// The sub-block path `"\StringFileInfo\"`, eight digits, a backslash and the key fits a 128-byte buffer
    /// with its terminator for keys of up to 102 characters.
    static constexpr int kPathBufferSize = 128;
    /// The longest key QueryValue looks up (see kPathBufferSize).
    static constexpr int kMaxKeyLength = 102;

protected:
    DWORD m_dwTranslation; ///< language << 16 | code page of the first translation; 0 without one
    DWORD m_dwInfoSize;    ///< the size the platform reported at the last opening that got that far
    BYTE m_cbInfoBlock[kInfoBlockSize]; ///< the version information, as the platform delivered it
    VS_FIXEDFILEINFO* m_pFixedFileInfo; ///< null or inside m_cbInfoBlock

private:
    void Reset();
    /// Whether [p, p + width) lies inside the block.
    bool InBlock(const void* p, size_t width) const;
    /// Whether the block's tree keeps its lengths inside what the platform reported and delivered.
    bool BlockIsSound() const;
};
