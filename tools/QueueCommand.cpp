// zunta queue: packets from standard input through one packet queue and back out, oldest first, with the
// queue's load figures at the end.
#include "tools/Commands.h"
#include "tools/InputLines.h"
#include "tools/Numbers.h"
#include "tools/Output.h"

#include "Quorvel_Zunta.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// Bytes as they can be shown on one line: printable ASCII and the bytes of UTF-8 text as they are, a
// backslash doubled, every other byte (a NUL, a control) as \xHH.
std::string Escaped(const char* bytes, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// At most the first 20 bytes of a text, for a message, escaped.
std::string Quoted(const std::string& text) {
    constexpr size_t kShown = 20;
    return "'" + Escaped(text.data(), std::min(text.size(), kShown)) + (text.size() > kShown ? "...'" : "'");
}

void TakeOne(Queue& queue, Figures& figures, std::vector<char>& buffer) {
    tagDataHead head{};
    if (queue.GetData(head, buffer.data(), static_cast<WORD>(buffer.size()))) {
        ++figures.out;
        tagBurthenInfo load{};
        queue.GetBurthenInfo(load);
        Print("%5u  %10u  %4u  %s\n", static_cast<unsigned>(head.wIdentifier),
              static_cast<unsigned>(head.dwTimeStamp), static_cast<unsigned>(load.dwPacketCount),
              Escaped(buffer.data(), head.wDataSize).c_str());
    }
}

// The longest line kept whole: an identifier of up to 32 characters (leading zeros allowed), a space, the
// largest payload and a "\r". The rest of a longer line is read past, never kept.
constexpr size_t kMaxIdentifier = 32;
constexpr size_t kMaxKeptLine = kMaxIdentifier + 1 + kMaxPayload + 1;

// "IDENTIFIER PAYLOAD" (of which line holds the first bytes and length counts all): false with the fault in
// problem when the line is not one.
bool ParsePacket(const std::string& line, uint64_t length, WORD& identifier, std::string& payload,
                 std::string& problem) {
    const size_t space = line.find(' ');
    const std::string number = line.substr(0, space);
    char* end = nullptr;
    errno = 0;
    const unsigned long value = number.empty() ? 0 : std::strtoul(number.c_str(), &end, 10);
    const bool cut = number.size() > kMaxIdentifier || (space == std::string::npos && length > line.size());
    if (number.empty() || cut || number[0] == '-' || number[0] == '+' || *end != '\0' || errno != 0 ||
        value > 0xFFFF) {
        problem = "identifier " + Quoted(number) + " is not a number from 0 to 65535";
        return false;
    }
    identifier = static_cast<WORD>(value);
    const uint64_t payloadSize = space == std::string::npos ? 0 : length - (space + 1);
    if (payloadSize > kMaxPayload) {
        problem = "a payload of " + std::to_string(payloadSize) + " bytes; a packet carries at most 65535";
        return false;
    }
    payload = space == std::string::npos ? std::string() : line.substr(space + 1);
    return true;
}

struct QueueOptions {
    unsigned drainEvery = 1; // the reader takes one packet after every drainEvery packets added
};

int RunQueue(const QueueOptions& options) {
    Queue queue;
    Figures figures;
    std::vector<char> buffer(kMaxPayload);
    int status = kExitOk;
    // Each packet as it comes out: its identifier and time stamp, then how many are still held behind it.
    Print("%5s  %10s  %4s  %s\n", "id", "stamp", "held", "payload");
    InputLines lines(stdin, kMaxKeptLine);
    std::string line;
    uint64_t length = 0;
    for (size_t number = 1; lines.Next(line, length); ++number) {
        if (length == line.size() && !line.empty() && line.back() == '\r') {
            line.pop_back();
            --length;
        }
        if (length == 0) {
            continue;
        }
        WORD identifier = 0;
        std::string payload, problem;
        if (!ParsePacket(line, length, identifier, payload, problem)) {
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
    if (!lines.Problem().empty()) {
        Complain("queue", "-: " + lines.Problem());
        status = kExitFailed;
    }
    tagBurthenInfo load{};
    queue.GetBurthenInfo(load);
    const unsigned long behind = load.dwPacketCount;
    while (load.dwPacketCount > 0) {
        TakeOne(queue, figures, buffer);
        queue.GetBurthenInfo(load);
    }
    Print("packets: %lu in, %lu out (%lu still held when the input ended)\n", figures.in, figures.out,
          behind);
    Print("queue: capacity %u bytes after %lu growths, %lu new laps at offset 0, at most %lu packets held; "
          "now %u bytes in %u packets\n",
          static_cast<unsigned>(load.dwBufferSize), figures.growths, figures.laps, figures.peakPackets,
          static_cast<unsigned>(load.dwDataSize), static_cast<unsigned>(load.dwPacketCount));
    return status;
}

class QueueCommand : public Command {
public:
    CLI::App* Register(CLI::App& tool) override {
        CLI::App* queue = tool.add_subcommand(
            "queue", "Pass the packets of standard input (IDENTIFIER PAYLOAD a line) through a packet queue "
                     "and write them back oldest first with their time stamps (units of 1000 s), then the "
                     "queue's load figures");
        queue
            ->add_option("--drain-every", options_.drainEvery,
                         "The reader takes one packet after every N packets added (1: it keeps up; more: it "
                         "falls behind and the ring grows)")
            ->capture_default_str()
            ->type_name("N")
            ->transform(DecimalInteger(1, 1000000));
        return queue;
    }
    int Run() override { return RunQueue(options_); }

private:
    QueueOptions options_;
};

} // namespace

std::unique_ptr<Command> MakeQueueCommand() {
    return std::make_unique<QueueCommand>();
}

} // namespace zunta
