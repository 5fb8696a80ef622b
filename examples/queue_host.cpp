// A small host module: loads the library (linked like any host), pushes packets through a queue, and reads
// them back oldest first, printing the load as it goes.
#include "Quorvel_Zunta.h"

#include <cstdio>
#include <cstring>

// The exit status carries the verdict: 0 when ids 1 to 25 all came back in order, 1 on a failed
// add, a wrong id or an early end.
int main() {
    CDataStorage queue;
    char payload[64];
    for (WORD id = 1; id <= 25; ++id) {
        const int length = std::snprintf(payload, sizeof payload, "packet %u", static_cast<unsigned>(id));
        // The length leaves out the terminator: "packet 7" goes in as 8 bytes.
        if (!queue.AddData(id, payload, static_cast<WORD>(length))) {
            std::printf("AddData failed at packet %u\n", static_cast<unsigned>(id));
            return 1;
        }
    }
    tagBurthenInfo info{};
    queue.GetBurthenInfo(info);
    std::printf("held %u bytes in %u packets, capacity %u\n", static_cast<unsigned>(info.dwDataSize),
                static_cast<unsigned>(info.dwPacketCount), static_cast<unsigned>(info.dwBufferSize));

    tagDataHead head{};
    char buffer[64];
    WORD expected = 1;
    while (queue.GetData(head, buffer, sizeof buffer)) {
        // The increment happens within the comparison, so expected is always one past the last id
        // read.
        if (head.wIdentifier != expected++) {
            std::printf("out of order: %u\n", static_cast<unsigned>(head.wIdentifier));
            return 1;
        }
        // Samples the output: ids 1, 9, 17 and 25 print.
        if (head.wIdentifier % 8 == 1) {
            // The precision bounds the print, since no terminator was queued with the text.
            std::printf("  #%u: %.*s\n", static_cast<unsigned>(head.wIdentifier),
                        static_cast<int>(head.wDataSize), buffer);
        }
    }
    queue.GetBurthenInfo(info);
    std::printf("drained: %u packets left, capacity kept %u\n", static_cast<unsigned>(info.dwPacketCount),
                static_cast<unsigned>(info.dwBufferSize));
    // Catches a loop that stopped early: 25 packets read leave expected at 26.
    return expected == 26 ? 0 : 1;
}
