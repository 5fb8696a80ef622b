/// @file
/// CMD5Encrypt: the MD5 text digest.
///
/// @class CMD5Encrypt
/// The MD5 digest (RFC 1321) of a text, as 32 lower-case hexadecimal digits.
///
/// The digest covers the text's bytes unchanged, up to and without the terminator; a null text is the empty
/// text. Exactly 33 characters are written, the 32 digits and the terminator, and nothing else: the
/// destination needs room for 33 and has no size argument.
///
/// Thread safety: no state; any number of threads may call at once. Nothing throws.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

class QUORVEL_ZUNTA_API CMD5Encrypt {
public:
    /// Writes the digest of pszSrcData (null: the empty text) into szMD5Result: 32 digits and the
    /// terminator.
    static void EncryptData(LPCTSTR pszSrcData, TCHAR szMD5Result[33]);

private:
    CMD5Encrypt();
};
