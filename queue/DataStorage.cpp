#include "Quorvel_Zunta/queue/DataStorage.h"

#include "queue/internal/TimeStamp.h"
#include "util/internal/Allocation.h"
#include "util/internal/StreamCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kHeadSize = sizeof(tagDataHead);
constexpr uint64_t kMaxCapacity = 0xFFFFFFFFu; // offsets and sizes are 32-bit fields

// Copies a payload. Most packets are small, and for them a call into the C library's memcpy costs more than
// the copy: up to 64 bytes are moved as two overlapping fixed-size blocks, which the compiler inlines.
inline void CopyPayload(BYTE* pTarget, const BYTE* pSource, DWORD dwSize) {
    if (dwSize <= 16) {
        if (dwSize >= 8) {
            std::memcpy(pTarget, pSource, 8);
            std::memcpy(pTarget + dwSize - 8, pSource + dwSize - 8, 8);
        } else if (dwSize >= 4) {
            std::memcpy(pTarget, pSource, 4);
            std::memcpy(pTarget + dwSize - 4, pSource + dwSize - 4, 4);
        } else {
            for (DWORD i = 0; i < dwSize; ++i) {
                pTarget[i] = pSource[i];
            }
        }
    } else if (dwSize <= 32) {
        std::memcpy(pTarget, pSource, 16);
        std::memcpy(pTarget + dwSize - 16, pSource + dwSize - 16, 16);
    } else if (dwSize <= 64) {
        std::memcpy(pTarget, pSource, 32);
        std::memcpy(pTarget + dwSize - 32, pSource + dwSize - 32, 32);
    } else {
        std::memcpy(pTarget, pSource, dwSize);
    }
}

// Large packets written behind a backlog bigger than the last-level cache of common machines are evicted
// before the reader reaches them; writing them around the caches saves reading in the lines they overwrite,
// and leaves the caches to the packets the reader takes next.
constexpr DWORD kStreamedPayload = 16 * 1024;
constexpr DWORD kStreamedBacklog = 32 * 1024 * 1024;

inline void StorePayload(BYTE* pTarget, const BYTE* pSource, DWORD dwSize, DWORD dwHeldBefore) {
    if (qz::support_internal::kHasStreamCopy && dwSize >= kStreamedPayload &&
        dwHeldBefore >= kStreamedBacklog) {
        qz::support_internal::StreamCopy(pTarget, pSource, dwSize);
        return;
    }
    CopyPayload(pTarget, pSource, dwSize);
}

// A buffer of `capacity` bytes, or null when there is none to be had (the free store answers null; no
// exception may leave the queue).
BYTE* AllocateBuffer(uint64_t capacity) noexcept {
    if (capacity > kMaxCapacity) {
        return nullptr;
    }
    return static_cast<BYTE*>(qz::support_internal::TryAllocate(static_cast<size_t>(capacity)));
}

} // namespace

CDataStorage::CDataStorage()
    : m_dwDataSize(0), m_dwBufferSize(0), m_dwWritePos(0), m_dwWrapPos(0), m_dwReadPos(0), m_dwPacketCount(0),
      m_pBuffer(nullptr) {}

CDataStorage::~CDataStorage() {
    qz::support_internal::Release(m_pBuffer);
    m_pBuffer = nullptr;
}

bool CDataStorage::AddData(WORD wIdentifier, void* const pData, WORD wDataSize) {
    const DWORD dwStoredSize = DWORD(wDataSize) + kHeadSize;
    const DWORD dwTimeStamp = qz::queue_internal::DataTimeStampNow();

    // Packets held with R == W == E: they lie in [0, W) and the reader was about to return to offset 0.
    // Let it return now (E already equals W), or the fit tests below would take the ring for flat and write
    // over them.
    if (m_dwPacketCount > 0 && m_dwReadPos == m_dwWrapPos && m_dwWritePos == m_dwWrapPos) {
        m_dwReadPos = 0;
    }

    // The fit tests. Sums in 64 bits: near the 32-bit limit D + L or W + L must not wrap into a false fit.
    bool bFits = uint64_t(m_dwDataSize) + dwStoredSize <= m_dwBufferSize;
    if (bFits && m_dwWritePos == m_dwWrapPos) {
        if (uint64_t(m_dwWritePos) + dwStoredSize > m_dwBufferSize) {
            bFits = m_dwReadPos >= dwStoredSize;
            if (bFits) {
                m_dwWritePos = 0; // a new lap; E keeps the end of the older one
            }
        }
    } else if (bFits) {
        bFits = uint64_t(m_dwWritePos) + dwStoredSize <= m_dwReadPos;
    }

    if (!bFits) {
        // Growth: the packets move, oldest first, to the start of a larger buffer.
        const uint64_t grown =
            uint64_t(m_dwBufferSize) + std::max<uint64_t>(m_dwBufferSize / 2, uint64_t(10) * dwStoredSize);
        BYTE* pNewBuffer = AllocateBuffer(grown);
        if (!pNewBuffer) {
            return false;
        }
        if (m_pBuffer) {
            const DWORD dwOlderLap = m_dwWrapPos - m_dwReadPos;
            if (dwOlderLap > 0) {
                std::memcpy(pNewBuffer, m_pBuffer + m_dwReadPos, dwOlderLap);
            }
            if (m_dwDataSize > dwOlderLap) {
                std::memcpy(pNewBuffer + dwOlderLap, m_pBuffer, m_dwWritePos);
            }
        }
        m_dwWritePos = m_dwDataSize;
        m_dwWrapPos = m_dwDataSize;
        m_dwReadPos = 0;
        m_dwBufferSize = static_cast<DWORD>(grown);
        qz::support_internal::Release(m_pBuffer);
        m_pBuffer = pNewBuffer;
    }

    const tagDataHead head = {wDataSize, wIdentifier, dwTimeStamp};
    BYTE* pTarget = m_pBuffer + m_dwWritePos;
    std::memcpy(pTarget, &head, kHeadSize);
    if (wDataSize > 0) {
        StorePayload(pTarget + kHeadSize, static_cast<const BYTE*>(pData), wDataSize, m_dwDataSize);
    }
    ++m_dwPacketCount;
    m_dwDataSize += dwStoredSize;
    m_dwWritePos += dwStoredSize;
    m_dwWrapPos = std::max(m_dwWrapPos, m_dwWritePos);
    return true;
}

bool CDataStorage::GetData(tagDataHead& DataHead, void* pBuffer, WORD wBufferSize) {
    if (m_dwDataSize == 0 || m_dwPacketCount == 0) {
        return false;
    }
    // Counted here, apart from the read offset below it: updated together, the two were joined into one
    // 8-byte load and store, and that load waited for AddData's 4-byte store of the count to leave the core
    // (a store it cannot forward), a stall of a nanosecond or two on every pair of calls.
    --m_dwPacketCount;
    if (m_dwReadPos == m_dwWrapPos) {
        m_dwReadPos = 0;
        m_dwWrapPos = m_dwWritePos;
    }
    const BYTE* pSource = m_pBuffer + m_dwReadPos;
    std::memcpy(&DataHead, pSource, kHeadSize);
    const WORD wStoredSize = DataHead.wDataSize;
    if (wStoredSize != 0) {
        if (wBufferSize >= wStoredSize) {
            CopyPayload(static_cast<BYTE*>(pBuffer), pSource + kHeadSize, wStoredSize);
        } else {
            DataHead.wDataSize = 0;
        }
    }
    const DWORD dwStoredSize = DWORD(wStoredSize) + kHeadSize;
    m_dwDataSize -= dwStoredSize;
    m_dwReadPos += dwStoredSize;
    return true;
}

void CDataStorage::RemoveData(bool bFreeMemory) {
    m_dwDataSize = 0;
    m_dwWritePos = 0;
    m_dwWrapPos = 0;
    m_dwReadPos = 0;
    m_dwPacketCount = 0;
    if (bFreeMemory) {
        m_dwBufferSize = 0;
        qz::support_internal::Release(m_pBuffer);
        m_pBuffer = nullptr;
    }
}

bool CDataStorage::GetBurthenInfo(tagBurthenInfo& BurthenInfo) {
    BurthenInfo.dwDataSize = m_dwDataSize;
    BurthenInfo.dwBufferSize = m_dwBufferSize;
    BurthenInfo.dwPacketCount = m_dwPacketCount;
    return true;
}
