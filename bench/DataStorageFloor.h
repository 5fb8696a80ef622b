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
