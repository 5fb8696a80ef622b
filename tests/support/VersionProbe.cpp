// version_probe: opens each file named on standard input (one path a line) with CWinFileInfo, asks every
// getter, and checks what a host relies on: every text lies inside the reader's block with its terminator,
// the fixed-information view lies inside the block on its 4-byte boundary, and nothing was written past the
// object (a guard follows it). Prints "OK <path>" (with " opened" when OpenWinFile answered true) or
// "BAD <path>: <what>" for each file, flushed at once, so that a driver that restarts it after a crash knows
// which file it died on (fileinfo/version_mutation_probe.py).
#include "Quorvel_Zunta/fileinfo/WinFileInfo.h"
#include "fileinfo/internal/VersionStringKeys.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

class Reader : public CWinFileInfo {
public:
    // Empty when every answer is sound; otherwise what is wrong.
    std::string Check(const char* path, bool& opened) {
        opened = OpenWinFile(path);
        for (const qz::fileinfo_internal::VersionStringKeyName& key :
             qz::fileinfo_internal::kVersionStringKeys) {
            const char* text = QueryValue(key.name);
            if (text != nullptr && !TextInBlock(text)) {
                return std::string("text of ") + key.name + " outside the block";
            }
        }
        DWORD words[4] = {};
        GetFileVersion(words[0], words[1]);
        GetProductVersion(words[2], words[3]);
        const VS_FIXEDFILEINFO* fixed = GetFixedFileInfo();
        if (fixed != nullptr) {
            const BYTE* at = reinterpret_cast<const BYTE*>(fixed);
            if (at < m_cbInfoBlock || at + sizeof *fixed > m_cbInfoBlock + sizeof m_cbInfoBlock) {
                return "fixed part outside the block";
            }
            if (reinterpret_cast<uintptr_t>(at) % alignof(VS_FIXEDFILEINFO) != 0) {
                return "fixed part misaligned";
            }
        }
        return {};
    }

private:
    bool TextInBlock(const char* text) const {
        const BYTE* at = reinterpret_cast<const BYTE*>(text);
        const BYTE* end = m_cbInfoBlock + sizeof m_cbInfoBlock;
        return at >= m_cbInfoBlock && at < end &&
               std::memchr(at, 0, static_cast<size_t>(end - at)) != nullptr;
    }
};

constexpr unsigned char kGuardByte = 0xA5;

struct Guarded {
    Reader reader;
    unsigned char guard[512];
};

} // namespace

int main() {
    static Guarded g;
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0] == 0) {
            continue;
        }
        std::memset(g.guard, kGuardByte, sizeof g.guard);
        bool opened = false;
        std::string problem = g.reader.Check(line, opened);
        for (unsigned char b : g.guard) {
            if (b != kGuardByte) {
                problem = "written past the object";
                break;
            }
        }
        if (problem.empty()) {
            std::printf("OK %s%s\n", line, opened ? " opened" : "");
        } else {
            std::printf("BAD %s: %s\n", line, problem.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
