/// @file
/// CXOREncrypt: the reversible XOR text scrambling.
///
/// The reader's name CrevasseData is the interface's own, which hosts and the export table use. It is
/// deliberate; do not rename it.
///
/// @class CXOREncrypt
/// A reversible scrambling of short texts into lower-case hexadecimal text, and back.
///
/// The writer draws a fresh five-byte key on every call: key byte 0 is the text's length (so at most 255
/// characters are carried), key bytes 1 to 4 are rand() % 255 (never 0xff). The text is padded with rand()
/// fillers to N bytes, the next multiple of five, and written as N groups of four digits: key byte (i % 5),
/// then data byte i XOR that key byte. The reader needs nothing but that text; it checks only the length
/// against the count in the first two digits and ignores the fillers.
///
/// Draw order, fixed: four key bytes (on every call, whatever the result), then one filler per filler
/// position in order. The writer never seeds the generator; the calling thread's rand() state decides.
///
/// Results, for both functions: 0 when nothing was produced; a result not smaller than wSize means the
/// destination was too small (the writer returns the size it needs, the reader the length it would restore);
/// any other result is the length of the text now in the destination. Both first store an empty string in
/// the destination, whatever wSize says: the destination must always have room for one character.
///
/// Thread safety: no state of its own; any number of threads may call at once (rand() is the runtime's).
/// Nothing throws.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

class QUORVEL_ZUNTA_API CXOREncrypt {
public:
    /// Scrambles pszSrcData (null counts as empty) into pszEncrypData, which holds wSize characters.
    /// Sources of 256 characters or more are refused (result 0): the one-byte count cannot carry them.
    ///
    /// @return 0, the size needed (not smaller than wSize) or the scrambled text's length: see the class's
    ///         description.
    static WORD EncryptData(LPCTSTR pszSrcData, LPTSTR pszEncrypData, WORD wSize);

    /// Restores the text scrambled in pszEncrypData (null counts as empty) into pszSrcData, which holds
    /// wSize characters. Digit pairs are read as strtol(base 16) reads them, upper case included; pairs that
    /// are not hexadecimal are not reported.
    ///
    /// @return 0, the length it would restore (not smaller than wSize) or the restored text's length: see the
    ///         class's description.
    static WORD CrevasseData(LPCTSTR pszEncrypData, LPTSTR pszSrcData, WORD wSize);

private:
    CXOREncrypt();
};
