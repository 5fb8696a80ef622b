/*
 * Hashes a zero-terminated text with MD5 and writes the digest as 32 hexadecimal digits plus a
 * terminator.
 */
#include "Quorvel_Zunta/encoding/MD5Encrypt.h"

#include "encoding/internal/HexDigits.h"
#include "encoding/internal/MD5Context.h"

CMD5Encrypt::CMD5Encrypt() = default;

void CMD5Encrypt::EncryptData(LPCTSTR pszSrcData, TCHAR szMD5Result[33]) {
    CMD5Context context;
    // lstrlenA gives 0 for null, so null hashes as the empty text.
    context.AppendData(reinterpret_cast<const BYTE*>(pszSrcData), static_cast<DWORD>(lstrlenA(pszSrcData)));
    BYTE cbDigest[16];
    context.FinishDigest(cbDigest);

    szMD5Result[0] = 0;
    for (int i = 0; i < 16; ++i) {
        qz::encoding_internal::WriteHexPair(szMD5Result + 2 * i, cbDigest[i]);
    }
    szMD5Result[32] = 0;
}
