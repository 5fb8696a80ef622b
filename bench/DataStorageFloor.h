// The floor of the queue benchmark behind two calls into a shared library of its own, built as the module
// is: what a host pays for calling the queue's exported members, with none of the queue's own work.
#pragma once

#include "Quorvel_Zunta.h"

#include <cstddef>
#include <cstdint>

#define QZ_BENCH_FLOOR_API __attribute__((visibility("default")))

// Fixed slots of `stored` bytes; the reader trails the writer by the backlog.
struct FloorRing {
    uint8_t* pRing;
    size_t stored, slots, writeSlot, readSlot;
};

// Stamps a header (one time() call) and copies it and the payload into the write slot.
QZ_BENCH_FLOOR_API void FloorPut(FloorRing& ring, WORD wIdentifier, const void* pData, WORD wDataSize);
// Copies the read slot's header and payload out.
QZ_BENCH_FLOOR_API void FloorTake(FloorRing& ring, tagDataHead& head, void* pBuffer);

// The queue's own rules written plainly, behind the same two calls: one ring of variable-length packets
// (header, then payload), the write, wrap and read offsets, the fit tests, the growth rule B + max(B / 2,
// 10 L), and one time() call a packet. What any queue that keeps those rules and is called across a library
// boundary pays.
struct RulesRing {
    uint8_t* pBuffer = nullptr;
    uint32_t held = 0, capacity = 0, write = 0, wrap = 0, read = 0, count = 0;
};

// False when the ring had to grow and no memory was to be had.
QZ_BENCH_FLOOR_API bool RulesPut(RulesRing& ring, WORD wIdentifier, const void* pData, WORD wDataSize);
// False when the ring is empty; a payload larger than wBufferSize is dropped (head.wDataSize 0).
QZ_BENCH_FLOOR_API bool RulesTake(RulesRing& ring, tagDataHead& head, void* pBuffer, WORD wBufferSize);
QZ_BENCH_FLOOR_API void RulesRelease(RulesRing& ring);
