#include "bench/DataStorageFloor.h"

#include <cstring>
#include <ctime>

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
