// The packet queue's peers that both queue harnesses run (DataStorage_benchmark.cpp with Google Benchmark,
// portable/QueueRatios.cpp without it), written once so that both measure the same work.
#pragma once

#include "Quorvel_Zunta.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

namespace qzbench {

// std::deque<std::vector<uint8_t>>, each vector holding a packet's header and then its payload.
class DequeHeaderInVector {
public:
    void Add(WORD identifier, const uint8_t* payload, WORD size) {
        const tagDataHead head{size, identifier, static_cast<DWORD>(time(nullptr)) / 1000};
        std::vector<uint8_t> packet(sizeof head + size);
        std::memcpy(packet.data(), &head, sizeof head);
        std::memcpy(packet.data() + sizeof head, payload, size);
        m_packets.push_back(std::move(packet));
    }
    void Get(tagDataHead& head, uint8_t* out) {
        const std::vector<uint8_t>& front = m_packets.front();
        std::memcpy(&head, front.data(), sizeof head);
        std::memcpy(out, front.data() + sizeof head, head.wDataSize);
        m_packets.pop_front();
    }

private:
    std::deque<std::vector<uint8_t>> m_packets;
};

// The floor: a packet's header and payload copied into a preallocated ring of fixed slots and the oldest one
// copied out, one time() call a packet; the writer starts `ahead` slots before the reader.
class FloorRing {
public:
    FloorRing(WORD size, size_t slots, size_t ahead)
        : m_stored(sizeof(tagDataHead) + size), m_slots(slots), m_ring(m_stored * slots), m_writeSlot(ahead) {
    }
    void AddAndGet(WORD identifier, const uint8_t* payload, WORD size, tagDataHead& head, uint8_t* out) {
        uint8_t* in = m_ring.data() + m_writeSlot * m_stored;
        const tagDataHead stamp{size, identifier, static_cast<DWORD>(time(nullptr)) / 1000};
        std::memcpy(in, &stamp, sizeof stamp);
        std::memcpy(in + sizeof stamp, payload, size);
        const uint8_t* from = m_ring.data() + m_readSlot * m_stored;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(out, from + sizeof head, head.wDataSize);
        m_writeSlot = m_writeSlot + 1 == m_slots ? 0 : m_writeSlot + 1;
        m_readSlot = m_readSlot + 1 == m_slots ? 0 : m_readSlot + 1;
    }

private:
    size_t m_stored, m_slots;
    std::vector<uint8_t> m_ring;
    size_t m_writeSlot, m_readSlot = 0;
};

} // namespace qzbench
