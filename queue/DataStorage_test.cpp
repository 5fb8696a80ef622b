#include "Quorvel_Zunta/queue/DataStorage.h"

#include "queue/internal/TimeStamp.h"
#include "util/internal/Allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <type_traits>
#include <vector>

namespace {

// Two queues never share one buffer: copying either way does not compile.
static_assert(!std::is_copy_constructible<CDataStorage>::value, "CDataStorage must not be copyable");
static_assert(!std::is_copy_assignable<CDataStorage>::value, "CDataStorage must not be assignable");

// Reaches the ring's offsets, so tests can state where packets went.
class RingProbe : public CDataStorage {
public:
    DWORD R() const { return m_dwReadPos; }
    DWORD W() const { return m_dwWritePos; }
    DWORD E() const { return m_dwWrapPos; }

    // Puts the queue in a state too large to build for real (gigabytes), with no buffer behind it.
    void Fabricate(DWORD dwDataSize, DWORD dwBufferSize, DWORD dwPackets) {
        m_dwDataSize = dwDataSize;
        m_dwBufferSize = dwBufferSize;
        m_dwWritePos = m_dwWrapPos = dwDataSize;
        m_dwReadPos = 0;
        m_dwPacketCount = dwPackets;
    }
    void Forget() { Fabricate(0, 0, 0); }
};

struct Load {
    DWORD held, capacity, packets;
    bool operator==(const Load& o) const {
        return held == o.held && capacity == o.capacity && packets == o.packets;
    }
};
std::ostream& operator<<(std::ostream& os, const Load& l) {
    return os << "{held " << l.held << ", capacity " << l.capacity << ", packets " << l.packets << "}";
}

Load LoadOf(CDataStorage& queue) {
    tagBurthenInfo info{0xDEAD, 0xBEEF, 0xCAFE};
    EXPECT_TRUE(queue.GetBurthenInfo(info));
    return {info.dwDataSize, info.dwBufferSize, info.dwPacketCount};
}

// Adds a packet whose payload is `size` bytes of `fill`.
bool Add(CDataStorage& queue, WORD id, WORD size, BYTE fill = 0) {
    std::vector<BYTE> payload(size, fill);
    return queue.AddData(id, payload.data(), size);
}

// Takes a packet and checks its identifier and payload against what Add stored.
void ExpectNext(CDataStorage& queue, WORD id, WORD size, BYTE fill = 0) {
    std::vector<BYTE> buffer(size + 1, 0xEE);
    tagDataHead head{};
    ASSERT_TRUE(queue.GetData(head, buffer.data(), static_cast<WORD>(size)));
    EXPECT_EQ(head.wIdentifier, id);
    ASSERT_EQ(head.wDataSize, size);
    for (WORD i = 0; i < size; ++i) {
        ASSERT_EQ(buffer[i], fill) << "byte " << i << " of packet " << id;
    }
    EXPECT_EQ(buffer[size], 0xEE);
}

TEST(DataStorage, NewQueueIsEmptyWithoutBuffer) {
    CDataStorage queue;
    EXPECT_EQ(LoadOf(queue), (Load{0, 0, 0}));
    tagDataHead head{1, 2, 3};
    EXPECT_FALSE(queue.GetData(head, nullptr, 0));
    EXPECT_EQ(head.wDataSize, 1);
    EXPECT_EQ(head.wIdentifier, 2);
    EXPECT_EQ(head.dwTimeStamp, 3u);
}

TEST(DataStorage, CapacityGrowsByTheLargerOfHalfAndTenPackets) {
    // Ten-byte payloads, stored as 18 bytes: the first buffer holds exactly ten, then each growth adds
    // max(B / 2, 180).
    struct Step {
        int packets;
        Load load;
    } const steps[] = {
        {1, {18, 180, 1}},    {10, {180, 180, 10}}, {11, {198, 360, 11}}, {20, {360, 360, 20}},
        {21, {378, 540, 21}}, {30, {540, 540, 30}}, {31, {558, 810, 31}},
    };
    RingProbe queue;
    int added = 0;
    for (const Step& step : steps) {
        while (added < step.packets) {
            ASSERT_TRUE(Add(queue, static_cast<WORD>(added), 10, static_cast<BYTE>(added)));
            ++added;
        }
        EXPECT_EQ(LoadOf(queue), step.load) << "after " << step.packets << " packets";
    }
    EXPECT_EQ(queue.W(), 558u);
    EXPECT_EQ(queue.R(), 0u);
    for (int i = 0; i < added; ++i) {
        ExpectNext(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i));
    }
}

// Ten 10-byte packets fill a 180-byte buffer; taking one frees [0, 18) for a new lap.
void FillAndStartNewLap(RingProbe& queue) {
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Add(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i)));
    }
    ASSERT_EQ(queue.W(), 180u);
    ASSERT_EQ(queue.E(), 180u);
    ExpectNext(queue, 0, 10, 0);
    ASSERT_TRUE(Add(queue, 10, 10, 10)); // exact fit before R
}

TEST(DataStorage, NewLapStartsAtZeroAndGrowthKeepsTheOrder) {
    RingProbe queue;
    FillAndStartNewLap(queue);
    EXPECT_EQ(queue.W(), 18u);
    EXPECT_EQ(queue.E(), 180u);
    EXPECT_EQ(queue.R(), 18u);
    EXPECT_EQ(LoadOf(queue), (Load{180, 180, 10}));

    ASSERT_TRUE(Add(queue, 11, 10, 11)); // fits nowhere: grows, the older lap moves first
    EXPECT_EQ(LoadOf(queue), (Load{198, 360, 11}));
    EXPECT_EQ(queue.R(), 0u);
    EXPECT_EQ(queue.W(), 198u);
    for (int i = 1; i <= 11; ++i) {
        ExpectNext(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i));
    }
    EXPECT_EQ(LoadOf(queue), (Load{0, 360, 0}));
}

TEST(DataStorage, ReaderReturnsToZeroAfterTheOlderLap) {
    RingProbe queue;
    FillAndStartNewLap(queue);
    for (int i = 1; i <= 9; ++i) {
        ExpectNext(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i));
    }
    EXPECT_EQ(queue.R(), 180u);
    EXPECT_EQ(queue.E(), 180u);
    ExpectNext(queue, 10, 10, 10);
    EXPECT_EQ(queue.R(), 18u);
    EXPECT_EQ(LoadOf(queue), (Load{0, 180, 0}));
}

// Packets held in [0, W) with R == W == E and room behind W: taken for a flat ring, the queue would write the
// next packet behind W and hand it out first. Two ways in.
TEST(DataStorage, PacketEndingAtTheOlderLapsEndKeepsEveryPacket) {
    RingProbe queue;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Add(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i)));
    }
    for (int i = 0; i < 5; ++i) {
        ExpectNext(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i));
    }
    // Packet 5 alone in [90, 108) of a 180-byte buffer; 80 bytes fit only before it: a new lap.
    ASSERT_TRUE(Add(queue, 6, 72, 6));
    ASSERT_EQ(queue.W(), 80u);
    ASSERT_EQ(queue.E(), 108u);
    ExpectNext(queue, 5, 10, 5);       // R == E == 108, packet 6 in [0, 80)
    ASSERT_TRUE(Add(queue, 7, 20, 7)); // [80, 108): ends exactly at E
    ASSERT_EQ(queue.W(), 108u);
    ASSERT_EQ(queue.E(), 108u);
    ASSERT_EQ(queue.R(), 108u);
    ASSERT_EQ(LoadOf(queue), (Load{108, 180, 2}));
    ASSERT_TRUE(Add(queue, 8, 10, 8)); // fits behind W: no growth to set the offsets right
    EXPECT_EQ(LoadOf(queue), (Load{126, 180, 3}));
    ExpectNext(queue, 6, 72, 6);
    ExpectNext(queue, 7, 20, 7);
    ExpectNext(queue, 8, 10, 8);
    EXPECT_EQ(LoadOf(queue), (Load{0, 180, 0}));
}

TEST(DataStorage, PacketOfTheWrapLengthWrittenAtZeroKeepsEveryPacket) {
    RingProbe queue;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(Add(queue, static_cast<WORD>(i), 10));
    }
    for (int i = 0; i < 6; ++i) {
        ExpectNext(queue, static_cast<WORD>(i), 10);
    }
    ASSERT_EQ(queue.R(), 108u);         // emptied by reading: R == W == E == 108 in a 180-byte buffer
    ASSERT_TRUE(Add(queue, 7, 100, 7)); // L == 108 == E, does not fit behind W: written at 0
    ASSERT_EQ(queue.W(), 108u);
    ASSERT_EQ(queue.R(), 108u);
    ASSERT_EQ(queue.E(), 108u);
    ASSERT_TRUE(Add(queue, 8, 20, 8));
    ASSERT_TRUE(Add(queue, 9, 50, 9));
    ExpectNext(queue, 7, 100, 7);
    ExpectNext(queue, 8, 20, 8);
    ExpectNext(queue, 9, 50, 9);
    EXPECT_EQ(LoadOf(queue), (Load{0, 180 + 10 * 58, 0}));
}

TEST(DataStorage, EmptyingAtOffset108ThenSmallFitsAtZeroLargeGrows) {
    struct Case {
        WORD payload;
        DWORD capacity, w, r, e;
    } const cases[] = {
        {92, 180, 100, 108, 108}, // stored length 100: before R, no growth
        {112, 180 + 10 * 120, 120, 0,
         120}, // stored length 120: grows although [0, 120) would fit after moving R
    };
    for (const Case& c : cases) {
        RingProbe queue;
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(Add(queue, static_cast<WORD>(i), 10));
        }
        for (int i = 0; i < 6; ++i) {
            ExpectNext(queue, static_cast<WORD>(i), 10);
        }
        ASSERT_EQ(queue.R(), 108u);
        ASSERT_TRUE(Add(queue, 99, c.payload, 0x5A));
        EXPECT_EQ(LoadOf(queue), (Load{DWORD(c.payload) + 8, c.capacity, 1})) << c.payload;
        EXPECT_EQ(queue.W(), c.w) << c.payload;
        EXPECT_EQ(queue.R(), c.r) << c.payload;
        EXPECT_EQ(queue.E(), c.e) << c.payload;
        ExpectNext(queue, 99, c.payload, 0x5A);
    }
}

TEST(DataStorage, EmptyPayloadWithNullPointers) {
    CDataStorage queue;
    ASSERT_TRUE(queue.AddData(42, nullptr, 0));
    EXPECT_EQ(LoadOf(queue), (Load{8, 80, 1}));
    tagDataHead head{0xFFFF, 0, 0};
    ASSERT_TRUE(queue.GetData(head, nullptr, 0));
    EXPECT_EQ(head.wDataSize, 0);
    EXPECT_EQ(head.wIdentifier, 42);
    EXPECT_EQ(LoadOf(queue), (Load{0, 80, 0}));
}

TEST(DataStorage, CallerBufferExactFitsOneByteLessDropsThePayload) {
    CDataStorage queue;
    const BYTE payload[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(queue.AddData(7, const_cast<BYTE*>(payload), 5));
    ASSERT_TRUE(queue.AddData(8, const_cast<BYTE*>(payload), 5));

    BYTE buffer[6] = {0, 0, 0, 0, 0, 0xEE};
    tagDataHead head{};
    ASSERT_TRUE(queue.GetData(head, buffer, 5));
    EXPECT_EQ(head.wDataSize, 5);
    EXPECT_EQ(std::memcmp(buffer, payload, 5), 0);
    EXPECT_EQ(buffer[5], 0xEE);

    BYTE small[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const DWORD stampBefore = qz::queue_internal::DataTimeStampNow();
    ASSERT_TRUE(queue.GetData(head, small, 4));
    EXPECT_EQ(head.wDataSize, 0);
    EXPECT_EQ(head.wIdentifier, 8);
    EXPECT_GE(head.dwTimeStamp + 1, stampBefore); // the stamp still comes back
    for (BYTE b : small) {
        EXPECT_EQ(b, 0xEE);
    }
    EXPECT_EQ(LoadOf(queue), (Load{0, 130, 0})); // consumed all the same
}

TEST(DataStorage, LargestPayload) {
    RingProbe queue;
    ASSERT_TRUE(Add(queue, 1, 65535, 0xA5));
    EXPECT_EQ(LoadOf(queue), (Load{65543, 655430, 1}));
    ExpectNext(queue, 1, 65535, 0xA5);
    EXPECT_EQ(queue.R(), 65543u);
    EXPECT_EQ(LoadOf(queue), (Load{0, 655430, 0}));
}

// Behind a backlog of tens of megabytes, large payloads are written by another copy than small ones; every
// byte must land where it belongs whatever the packet's size and alignment, on both laps of the ring.
TEST(DataStorage, LargePacketsBehindALargeBacklogComeOutWhole) {
    auto pattern = [](WORD id, DWORD i) { return static_cast<BYTE>(i * 7 + id * 13 + (i >> 8)); };
    CDataStorage queue;
    std::deque<std::pair<WORD, WORD>> held; // identifier, size
    std::vector<BYTE> payload, out(65535);
    WORD next = 0;
    auto add = [&](WORD size) {
        payload.resize(size);
        for (DWORD i = 0; i < size; ++i) {
            payload[i] = pattern(next, i);
        }
        ASSERT_TRUE(queue.AddData(next, payload.data(), size));
        held.emplace_back(next++, size);
    };
    auto take = [&] {
        tagDataHead head{};
        ASSERT_TRUE(queue.GetData(head, out.data(), 65535));
        ASSERT_EQ(head.wIdentifier, held.front().first);
        ASSERT_EQ(head.wDataSize, held.front().second);
        for (DWORD i = 0; i < head.wDataSize; ++i) {
            ASSERT_EQ(out[i], pattern(head.wIdentifier, i))
                << "byte " << i << " of packet " << head.wIdentifier;
        }
        held.pop_front();
    };
    while (LoadOf(queue).held < 40u * 1024 * 1024) {
        ASSERT_NO_FATAL_FAILURE(add(65535));
    }
    // Sizes that leave every alignment of the next packet, from just at the large size up.
    const WORD sizes[] = {16384, 16385, 16391, 40001, 65535, 65534, 16383, 30000, 4097, 65533};
    for (int round = 0; round < 1000; ++round) {
        ASSERT_NO_FATAL_FAILURE(add(sizes[round % 10]));
        ASSERT_NO_FATAL_FAILURE(take());
    }
    while (!held.empty()) {
        ASSERT_NO_FATAL_FAILURE(take());
    }
    EXPECT_EQ(LoadOf(queue).packets, 0u);
}

TEST(DataStorage, TimeStampCountsThousandsOfSeconds) {
    struct Case {
        DWORD seconds, stamp;
    } const cases[] = {{0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {0xFFFFFFFFu, 4294967u}};
    for (const Case& c : cases) {
        EXPECT_EQ(qz::queue_internal::DataTimeStampOf(c.seconds), c.stamp) << c.seconds;
    }

    CDataStorage queue;
    const DWORD before = static_cast<DWORD>(time(nullptr)) / 1000;
    ASSERT_TRUE(queue.AddData(1, nullptr, 0));
    const DWORD after = static_cast<DWORD>(time(nullptr)) / 1000;
    tagDataHead head{};
    ASSERT_TRUE(queue.GetData(head, nullptr, 0));
    EXPECT_GE(head.dwTimeStamp, before);
    EXPECT_LE(head.dwTimeStamp, after);
}

TEST(DataStorage, RemoveDataKeepsOrFreesTheBuffer) {
    RingProbe queue;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Add(queue, static_cast<WORD>(i), 10));
    }
    queue.RemoveData(false);
    EXPECT_EQ(LoadOf(queue), (Load{0, 180, 0}));
    EXPECT_EQ(queue.R() + queue.W() + queue.E(), 0u);
    ASSERT_TRUE(Add(queue, 5, 20, 5));
    EXPECT_EQ(LoadOf(queue), (Load{28, 180, 1}));
    EXPECT_EQ(queue.W(), 28u);

    queue.RemoveData(true);
    EXPECT_EQ(LoadOf(queue), (Load{0, 0, 0}));
    tagDataHead head{};
    EXPECT_FALSE(queue.GetData(head, nullptr, 0));
    ASSERT_TRUE(Add(queue, 6, 2, 6));
    EXPECT_EQ(LoadOf(queue), (Load{10, 100, 1}));
    ExpectNext(queue, 6, 2, 6);
}

AfxAllocOutcome FailingAllocator(std::size_t) {
    return afxAllocReturnNull;
}

// The queue's free store fails by answering null (util/internal/Allocation.h); a refused growth,
// and a refused first buffer, leave the queue as it was.
TEST(DataStorage, FailedGrowthLeavesTheQueueAsItWas) {
    RingProbe queue;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Add(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i)));
    }
    const Load before = LoadOf(queue);
    AFX_ALLOC_FAULT_HOOK previous = qz::support_internal::SetAllocationFaultHook(&FailingAllocator);
    const bool added = Add(queue, 10, 10);
    qz::support_internal::SetAllocationFaultHook(previous);
    EXPECT_FALSE(added);
    EXPECT_EQ(LoadOf(queue), before);
    EXPECT_EQ(queue.W(), 180u);
    for (int i = 0; i < 10; ++i) {
        ExpectNext(queue, static_cast<WORD>(i), 10, static_cast<BYTE>(i));
    }

    CDataStorage fresh;
    previous = qz::support_internal::SetAllocationFaultHook(&FailingAllocator);
    EXPECT_FALSE(fresh.AddData(1, nullptr, 0));
    qz::support_internal::SetAllocationFaultHook(previous);
    EXPECT_EQ(LoadOf(fresh), (Load{0, 0, 0}));
}

// The seam's hook may ask for an exception, which the class library's free store throws; the queue's never
// throws, and refuses instead.
TEST(DataStorage, AHookThatAsksForAnExceptionGetsARefusal) {
    CDataStorage fresh;
    AFX_ALLOC_FAULT_HOOK previous =
        qz::support_internal::SetAllocationFaultHook([](std::size_t) { return afxAllocThrow; });
    bool added = true;
    EXPECT_NO_THROW(added = fresh.AddData(1, nullptr, 0));
    qz::support_internal::SetAllocationFaultHook(previous);
    EXPECT_FALSE(added);
    EXPECT_EQ(LoadOf(fresh), (Load{0, 0, 0}));
}

TEST(DataStorage, GrowthPastThirtyTwoBitsFailsInsteadOfWrapping) {
    struct Case {
        const char* what;
        DWORD held, capacity;
    } const cases[] = {
        {"new capacity would pass 2^32 - 1", 3000000000u, 3000000000u},
        {"D + L would wrap to a small sum", 0xFFFFFFF8u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        RingProbe queue;
        queue.Fabricate(c.held, c.capacity, 1); // no buffer behind it: any write would crash
        EXPECT_FALSE(Add(queue, 1, 100)) << c.what;
        EXPECT_EQ(LoadOf(queue), (Load{c.held, c.capacity, 1})) << c.what;
        EXPECT_EQ(queue.W(), c.held) << c.what;
        queue.Forget();
    }
}

// A million random operations against a plain reference queue: every header, payload byte and load figure.
// The backlog aimed at changes from phase to phase (the ring often runs empty, or holds thousands of
// packets), and a quarter of the packets fill the ring exactly, so that the boundary states come up again and
// again.
TEST(DataStorage, RandomOperationsMatchAReferenceQueue) {
    struct Packet {
        WORD id;
        DWORD stampLow, stampHigh;
        std::vector<BYTE> bytes;
    };
    std::mt19937 rng(20261222);
    std::deque<Packet> reference;
    DWORD referenceHeld = 0;
    DWORD lastCapacity = 0;
    RingProbe queue;
    std::vector<BYTE> out(65536 + 16);

    // The stored length that ends exactly at the oldest packet (wrapped), at the end of the buffer, or at
    // the oldest packet from offset 0 (flat); 0 when the free stretch does not suit.
    auto exactFit = [&]() -> DWORD {
        if (queue.W() < queue.E()) {
            return queue.R() - queue.W();
        }
        return rng() % 2 ? LoadOf(queue).capacity - queue.W() : queue.R();
    };
    auto payloadSize = [&]() -> WORD {
        if (rng() % 4 == 0) {
            const DWORD stored = exactFit();
            if (stored >= 8 && stored <= 65535 + 8) {
                return static_cast<WORD>(stored - 8);
            }
        }
        const unsigned pick = rng() % 100;
        if (pick < 70) {
            return static_cast<WORD>(rng() % 65);
        }
        if (pick < 97) {
            return static_cast<WORD>(rng() % 2049);
        }
        return static_cast<WORD>(rng() % 65536);
    };

    const size_t targets[] = {0, 3, 40, 2000};
    size_t target = 0;
    int boundaryStates = 0; // packets held with R == W == E
    for (int op = 0; op < 1000000; ++op) {
        if (op % 5000 == 0) {
            target = targets[rng() % 4];
        }
        const unsigned pick = rng() % 1000;
        if (pick < 2) {
            const bool freeMemory = (pick == 0);
            queue.RemoveData(freeMemory);
            reference.clear();
            referenceHeld = 0;
            if (freeMemory) {
                lastCapacity = 0;
            }
        } else if (pick < (reference.size() < target ? 600u : 420u)) {
            Packet p;
            p.id = static_cast<WORD>(rng());
            p.bytes.resize(payloadSize());
            for (size_t i = 0; i < p.bytes.size(); i += 4) {
                const uint32_t word = rng();
                std::memcpy(&p.bytes[i], &word, std::min<size_t>(4, p.bytes.size() - i));
            }
            p.stampLow = qz::queue_internal::DataTimeStampNow();
            ASSERT_TRUE(queue.AddData(p.id, p.bytes.data(), static_cast<WORD>(p.bytes.size())));
            p.stampHigh = qz::queue_internal::DataTimeStampNow();
            referenceHeld += static_cast<DWORD>(p.bytes.size()) + 8;
            reference.push_back(std::move(p));
        } else {
            const WORD bufferSize = static_cast<WORD>(rng() % 8 == 0 ? rng() % 65536 : rng() % 4096);
            std::fill(out.begin(), out.begin() + bufferSize + 1, 0xEE); // all GetData may write, and one more
            tagDataHead head{0x1111, 0x2222, 0x33333333};
            const bool got = queue.GetData(head, out.data(), bufferSize);
            ASSERT_EQ(got, !reference.empty()) << "op " << op;
            if (got) {
                const Packet& p = reference.front();
                ASSERT_EQ(head.wIdentifier, p.id) << "op " << op;
                ASSERT_GE(head.dwTimeStamp, p.stampLow);
                ASSERT_LE(head.dwTimeStamp, p.stampHigh);
                const bool fits = bufferSize >= p.bytes.size();
                ASSERT_EQ(head.wDataSize, fits ? p.bytes.size() : 0u) << "op " << op;
                const size_t written = (fits && !p.bytes.empty()) ? p.bytes.size() : 0;
                if (written > 0) {
                    ASSERT_EQ(std::memcmp(out.data(), p.bytes.data(), written), 0) << "op " << op;
                }
                ASSERT_EQ(out[written], 0xEE) << "op " << op; // nothing written past the payload
                referenceHeld -= static_cast<DWORD>(p.bytes.size()) + 8;
                reference.pop_front();
            } else {
                ASSERT_EQ(head.wIdentifier, 0x2222);
            }
        }
        const Load load = LoadOf(queue);
        ASSERT_EQ(load.held, referenceHeld) << "op " << op;
        ASSERT_EQ(load.packets, reference.size()) << "op " << op;
        ASSERT_GE(load.capacity, load.held);
        if (load.capacity != lastCapacity) {
            // Only a growth changes the capacity here, and it adds max(B / 2, 10 * L) of the packet just
            // added.
            ASSERT_FALSE(reference.empty());
            const DWORD stored = static_cast<DWORD>(reference.back().bytes.size()) + 8;
            ASSERT_EQ(load.capacity, lastCapacity + std::max(lastCapacity / 2, 10 * stored)) << "op " << op;
            lastCapacity = load.capacity;
        }
        if (load.packets > 0 && queue.R() == queue.W() && queue.W() == queue.E()) {
            ++boundaryStates;
        }
    }
    EXPECT_GT(boundaryStates, 100); // the sizes and phases above still lead there
}

} // namespace
