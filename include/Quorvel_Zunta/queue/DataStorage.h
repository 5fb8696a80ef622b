/// @file
/// CDataStorage: the packet queue; tagDataHead, tagBurthenInfo: its records.
///
/// @class CDataStorage
/// A first-in, first-out store of variable-length packets in one growable ring buffer.
///
/// A packet is a payload of 0 to 65535 bytes under a 16-bit identifier; the queue stores it behind an 8-byte
/// header (tagDataHead) that also carries a coarse time stamp, in units of 1000 seconds of calendar time.
/// Packets come back oldest first. The buffer grows on demand (by the larger of half its size and ten times
/// the stored length at hand) and is reused once the queue empties; only RemoveData(true) and the destructor
/// give it back. Capacity is limited to what 32-bit offsets address: a growth past 2^32 - 1 bytes fails like
/// a failed allocation.
///
/// Thread safety: none. A host sharing one queue between threads guards every call, GetBurthenInfo
/// included, with one lock of its own (a CThreadLock serves).
/// No operation throws.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

/// The header of a stored packet, and what GetData hands back. Little-endian, 8 bytes, no padding.
struct tagDataHead {
    WORD wDataSize;    ///< payload size in bytes
    WORD wIdentifier;  ///< the identifier given to AddData
    DWORD dwTimeStamp; ///< time(NULL) / 1000 when AddData stored the packet
};
static_assert(sizeof(tagDataHead) == 8, "tagDataHead is the 8-byte stored header");

/// The load report of a queue, as GetBurthenInfo fills it in.
struct tagBurthenInfo {
    DWORD dwDataSize;    ///< bytes held, headers included
    DWORD dwBufferSize;  ///< capacity of the buffer; 0 without buffer
    DWORD dwPacketCount; ///< packets held
};

class QUORVEL_ZUNTA_API CDataStorage {
public:
    /// An empty queue without buffer: nothing is allocated before the first AddData.
    CDataStorage();
    /// Gives the buffer back.
    virtual ~CDataStorage();

    /// @name Not copyable or movable
    ///@{
    CDataStorage(const CDataStorage&) = delete;
    CDataStorage& operator=(const CDataStorage&) = delete;
    ///@}

    /// Stores a header and the wDataSize bytes at pData (which may be null when wDataSize is 0).
    ///
    /// @param wIdentifier the packet's identifier, handed back in tagDataHead::wIdentifier
    /// @param pData the payload; copied, not kept
    /// @param wDataSize the payload's size in bytes
    /// @return false only when the buffer had to grow and no memory was to be had; the queue is then
    ///         unchanged.
    bool AddData(WORD wIdentifier, void* const pData, WORD wDataSize);

    /// Takes the oldest packet: its header into DataHead, its payload into pBuffer when the payload is not
    /// empty and fits in wBufferSize bytes. A payload that does not fit is dropped and DataHead.wDataSize
    /// reads 0; the packet is consumed either way.
    ///
    /// @param DataHead receives the packet's header
    /// @param pBuffer receives the payload; may be null when wBufferSize is 0
    /// @param wBufferSize the room at pBuffer in bytes
    /// @return false when the queue is empty (nothing touched).
    bool GetData(tagDataHead& DataHead, void* pBuffer, WORD wBufferSize);

    /// Drops every packet; with bFreeMemory also gives the buffer back.
    void RemoveData(bool bFreeMemory);

    /// Bytes held, capacity and packet count. Always true.
    bool GetBurthenInfo(tagBurthenInfo& BurthenInfo);

protected:
    /// @name The ring
    /// The ring is flat when W == E (packets in [R, W)) and wrapped when W < E (packets in [R, E), then
    /// [0, W)). Invariants: W <= E <= B; D and N are both 0 or both positive.
    ///@{
    DWORD m_dwDataSize;    ///< D: bytes held
    DWORD m_dwBufferSize;  ///< B: capacity of m_pBuffer
    DWORD m_dwWritePos;    ///< W: where the next packet goes
    DWORD m_dwWrapPos;     ///< E: end of the older lap's packets; the reader returns to 0 there
    DWORD m_dwReadPos;     ///< R: the oldest packet
    DWORD m_dwPacketCount; ///< N: packets held
    BYTE* m_pBuffer;       ///< owned; null without buffer
    ///@}
};
