// zunta queue: packets from standard input through one packet queue and back out, oldest first, with the
// queue's load figures at the end.
#include "tools/Commands.h"

#include "Quorvel_Zunta.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zunta {
namespace {

constexpr size_t kMaxPayload = 65535; // a packet's size field is 16 bits

// The queue, with what a host may read of its ring through the protected members of the exported class.
class Queue : public CDataStorage {
public:
    bool Wrapped() const { return m_dwWritePos < m_dwWrapPos; }
};

struct Figures {
    unsigned long in = 0, out = 0, growths = 0, laps = 0, peakPackets = 0;
};

void TakeOne(Queue& queue, Figures& figures, std::vector<char>& buffer) {
    tagDataHead head{};
    if (queue.GetData(head, buffer.data(), static_cast<WORD>(buffer.size()))) {
        ++figures.out;
        tagBurthenInfo load{};
        queue.GetBurthenInfo(load);
        std::printf("%5u  %10u  %4u  %.*s\n", static_cast<unsigned>(head.wIdentifier),
                    static_cast<unsigned>(head.dwTimeStamp), static_cast<unsigned>(load.dwPacketCount),
                    static_cast<int>(head.wDataSize), buffer.data());
    }
}

// "IDENTIFIER PAYLOAD": false with the fault in problem when the line is not one.
bool ParsePacket(const std::string& line, WORD& identifier, std::string& payload, std::string& problem) {
    const size_t space = line.find(' ');
    const std::string number = line.substr(0, space);
    char* end = nullptr;
    errno = 0;
    const unsigned long value = number.empty() ? 0 : std::strtoul(number.c_str(), &end, 10);
    if (number.empty() || number[0] == '-' || number[0] == '+' || *end != '\0' || errno != 0 ||
        value > 0xFFFF) {
        problem = "identifier '" + number + "' is not a number from 0 to 65535";
        return false;
    }
    identifier = static_cast<WORD>(value);
    payload = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (payload.size() > kMaxPayload) {
        problem = "a payload of " + std::to_string(payload.size()) + " bytes; a packet carries at most 65535";
        return false;
    }
    return true;
}

} // namespace

int RunQueue(const QueueOptions& options) {
    Queue queue;
    Figures figures;
    std::vector<char> buffer(kMaxPayload);
    int status = kExitOk;
    // Each packet as it comes out: its identifier and time stamp, then how many are still held behind it.
    std::printf("%5s  %10s  %4s  %s\n", "id", "stamp", "held", "payload");
    std::string line;
    for (size_t number = 1; options.lines && std::getline(*options.lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        WORD identifier = 0;
        std::string payload, problem;
        if (!ParsePacket(line, identifier, payload, problem)) {
            Complain("queue", "line " + std::to_string(number) + ": " + problem);
            status = kExitFailed;
            continue;
        }
        tagBurthenInfo before{};
        queue.GetBurthenInfo(before);
        const bool wasWrapped = queue.Wrapped();
        if (!queue.AddData(identifier, payload.data(), static_cast<WORD>(payload.size()))) {
            Complain("queue", "line " + std::to_string(number) + ": no memory for the packet");
            status = kExitFailed;
            continue;
        }
        tagBurthenInfo after{};
        queue.GetBurthenInfo(after);
        ++figures.in;
        figures.growths += after.dwBufferSize != before.dwBufferSize;
        figures.laps += !wasWrapped && queue.Wrapped();
        figures.peakPackets = std::max<unsigned long>(figures.peakPackets, after.dwPacketCount);
        if (figures.in % options.drainEvery == 0) {
            TakeOne(queue, figures, buffer);
        }
    }
    tagBurthenInfo load{};
    queue.GetBurthenInfo(load);
    const unsigned long behind = load.dwPacketCount;
    while (load.dwPacketCount > 0) {
        TakeOne(queue, figures, buffer);
        queue.GetBurthenInfo(load);
    }
    std::printf("packets: %lu in, %lu out (%lu still held when the input ended)\n", figures.in, figures.out,
                behind);
    std::printf(
        "queue: capacity %u bytes after %lu growths, %lu new laps at offset 0, at most %lu packets held; "
        "now %u bytes in %u packets\n",
        static_cast<unsigned>(load.dwBufferSize), figures.growths, figures.laps, figures.peakPackets,
        static_cast<unsigned>(load.dwDataSize), static_cast<unsigned>(load.dwPacketCount));
    return status;
}

} // namespace zunta
