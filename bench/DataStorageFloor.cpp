/*
 * Two packet rings that share one stored format, a header followed by its payload. FloorPut and
 * FloorTake work on fixed slots without any check: the caller keeps the backlog between the slot
 * count and zero, and payloads within a slot. RulesPut and RulesTake pack variable lengths. There
 * the packets lie in [read, write) while write equals wrap; otherwise the older ones lie in [read,
 * wrap) and the newer ones in [0, write).
 */
#include "bench/DataStorageFloor.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

void FloorPut(FloorRing& ring, WORD wIdentifier, const void* pData, WORD wDataSize) {
    uint8_t* in = ring.pRing + ring.writeSlot * ring.stored;
    const tagDataHead stamp{wDataSize, wIdentifier, static_cast<DWORD>(time(nullptr)) / 1000};
    std::memcpy(in, &stamp, sizeof stamp);
    std::memcpy(in + sizeof stamp, pData, wDataSize);
    ring.writeSlot = ring.writeSlot + 1 == ring.slots ? 0 : ring.writeSlot + 1;
}

void FloorTake(FloorRing& ring, tagDataHead& head, void* pBuffer) {
    const uint8_t* from = ring.pRing + ring.readSlot * ring.stored;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(pBuffer, from + sizeof head, head.wDataSize);
    ring.readSlot = ring.readSlot + 1 == ring.slots ? 0 : ring.readSlot + 1;
}

bool RulesPut(RulesRing& ring, WORD wIdentifier, const void* pData, WORD wDataSize) {
    const uint32_t stored = uint32_t(wDataSize) + sizeof(tagDataHead);
    const tagDataHead stamp{wDataSize, wIdentifier, static_cast<DWORD>(time(nullptr)) / 1000};
    // The newer packets have grown up to wrap exactly. Left alone, this would pass for the
    // unwrapped layout, and the next wrap could overwrite unread packets at 0.
    if (ring.count > 0 && ring.read == ring.wrap && ring.write == ring.wrap) {
        ring.read = 0; // the packets lie in [0, write): the reader goes back to 0 now
    }
    bool fits = uint64_t(ring.held) + stored <= ring.capacity;
    if (fits && ring.write == ring.wrap) {
        if (uint64_t(ring.write) + stored > ring.capacity) {
            // Too little tail: start again at 0 if the reader has left enough room. With capacity
            // 240, write 240 and read 24, a 24-byte packet goes to 0, and wrap stays 240 to mark
            // where the older packets end.
            fits = ring.read >= stored;
            if (fits) {
                ring.write = 0;
            }
        }
    } else if (fits) {
        fits = uint64_t(ring.write) + stored <= ring.read;
    }
    if (!fits) {
        // The first 24-byte packet gives 0 + max(0, 240) = 240 bytes, the eleventh waiting one 240
        // + max(120, 240) = 480.
        const uint64_t grown =
            uint64_t(ring.capacity) + std::max<uint64_t>(ring.capacity / 2, 10 * uint64_t(stored));
        if (grown > 0xFFFFFFFFu) {
            return false;
        }
        auto* buffer = new (std::nothrow) uint8_t[grown];
        if (!buffer) {
            return false;
        }
        // Older packets are copied first, then those from 0, so the new buffer holds them in order
        // from offset 0.
        const uint32_t older = ring.wrap - ring.read;
        if (older > 0) {
            std::memcpy(buffer, ring.pBuffer + ring.read, older);
        }
        if (ring.held > older) {
            std::memcpy(buffer + older, ring.pBuffer, ring.write);
        }
        delete[] ring.pBuffer;
        ring.pBuffer = buffer;
        ring.capacity = static_cast<uint32_t>(grown);
        ring.write = ring.wrap = ring.held;
        ring.read = 0;
    }
    uint8_t* in = ring.pBuffer + ring.write;
    std::memcpy(in, &stamp, sizeof stamp);
    if (wDataSize > 0) {
        std::memcpy(in + sizeof stamp, pData, wDataSize);
    }
    ++ring.count;
    ring.held += stored;
    ring.write += stored;
    ring.wrap = std::max(ring.wrap, ring.write);
    return true;
}

bool RulesTake(RulesRing& ring, tagDataHead& head, void* pBuffer, WORD wBufferSize) {
    if (ring.count == 0) {
        return false;
    }
    if (ring.read == ring.wrap) {
        ring.read = 0;
        ring.wrap = ring.write;
    }
    const uint8_t* from = ring.pBuffer + ring.read;
    std::memcpy(&head, from, sizeof head);
    const WORD size = head.wDataSize;
    if (size > 0) {
        if (wBufferSize >= size) {
            std::memcpy(pBuffer, from + sizeof head, size);
        } else {
            head.wDataSize = 0;
        }
    }
    // Uses the saved size, since head.wDataSize may now be 0; a dropped packet still leaves the
    // ring whole.
    const uint32_t stored = uint32_t(size) + sizeof head;
    --ring.count;
    ring.held -= stored;
    ring.read += stored;
    return true;
}

void RulesRelease(RulesRing& ring) {
    delete[] ring.pBuffer;
    ring = RulesRing{};
}
