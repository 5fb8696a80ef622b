// version_dump: prints what the version calls of this target report for each file named on standard input
// (one path a line). Built for both targets, it compares the Linux layer with the system functions under
// wine on the same files (fileinfo/version_crosscheck.sh).
//
// For each file: its base name; the block size; the fixed part ("\"); the whole translation table; then
// every string of the first string table. Only the keys come from walking the block here; every value is
// what VerQueryValueA answers for its path.
#include "Quorvel_Zunta/platform/win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

unsigned Get16(const std::vector<BYTE>& b, size_t at) {
    return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : 0;
}

struct Node {
    size_t start, end, valueStart, childStart;
    std::string key; // ASCII keys only; anything else prints as '?'
};

// Reads the node at `at`, inside [at, limit). Mirrors the published layout; false on anything odd.
bool ReadNode(const std::vector<BYTE>& b, size_t at, size_t limit, Node& n) {
    const unsigned length = Get16(b, at), valueLength = Get16(b, at + 2), type = Get16(b, at + 4);
    if (length < 6 || at + length > limit) {
        return false;
    }
    n.start = at;
    n.end = at + length;
    n.key.clear();
    size_t p = at + 6;
    for (; p + 2 <= n.end; p += 2) {
        const unsigned unit = Get16(b, p);
        if (unit == 0) {
            break;
        }
        n.key += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    if (p + 2 > n.end) {
        return false;
    }
    n.valueStart = (p + 2 + 3) & ~size_t{3};
    const size_t valueBytes = type == 1 ? 2u * valueLength : valueLength;
    n.childStart = (n.valueStart + valueBytes + 3) & ~size_t{3};
    return true;
}

std::vector<Node> Children(const std::vector<BYTE>& b, const Node& parent) {
    std::vector<Node> out;
    Node child;
    for (size_t at = parent.childStart; at < parent.end; at = (child.end + 3) & ~size_t{3}) {
        if (!ReadNode(b, at, parent.end, child)) {
            break;
        }
        out.push_back(child);
    }
    return out;
}

// Text as printable ASCII, other bytes as \xNN.
std::string Printable(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length && text[i] != 0; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

void Dump(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::printf("FILE %s\n", path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    std::printf("SIZE %lu\n", static_cast<unsigned long>(size));
    if (size == 0) {
        return;
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data())) {
        std::printf("GET failed\n");
        return;
    }
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", &value, &length) && length == sizeof(VS_FIXEDFILEINFO)) {
        DWORD words[13];
        std::memcpy(words, value, sizeof words);
        std::printf("FIXED");
        for (DWORD w : words) {
            std::printf(" %08lx", static_cast<unsigned long>(w));
        }
        std::printf("\n");
    } else {
        std::printf("FIXED none\n");
    }
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length)) {
        std::printf("TRANSLATION");
        for (UINT i = 0; i + 4 <= length; i += 4) {
            WORD pair[2];
            std::memcpy(pair, static_cast<BYTE*>(value) + i, sizeof pair);
            std::printf(" %04x%04x", pair[0], pair[1]);
        }
        std::printf("\n");
    } else {
        std::printf("TRANSLATION none\n");
    }
    Node root;
    // The tree is at the start of the block on both targets; its length is the root's.
    if (!ReadNode(block, 0, std::min<size_t>(block.size(), Get16(block, 0)), root)) {
        return;
    }
    for (const Node& info : Children(block, root)) {
        if (info.key != "StringFileInfo") {
            continue;
        }
        const std::vector<Node> tables = Children(block, info);
        if (tables.empty()) {
            break;
        }
        std::printf("TABLE %s\n", tables[0].key.c_str());
        for (const Node& string : Children(block, tables[0])) {
            const std::string sub = "\\StringFileInfo\\" + tables[0].key + "\\" + string.key;
            value = nullptr;
            length = 0;
            if (VerQueryValueA(block.data(), sub.c_str(), &value, &length) && value != nullptr) {
                std::printf("STRING %s=%s\n", string.key.c_str(),
                            Printable(static_cast<const char*>(value), 0xFFFF).c_str());
            } else {
                std::printf("STRING %s none\n", string.key.c_str());
            }
        }
        break;
    }
}

} // namespace

int main() {
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0] != 0) {
            Dump(line);
        }
    }
    return 0;
}
