// The contract between the platform and a card-table service module, which the platform loads by file name:
// the module's one export, the interface it answers, the thread messages the platform posts to a table, and
// the answer each action gets back. Both sides include this header; nothing else of one is seen by the other.
//
// How a table works: each table is a worker thread of its own (a CServiceThread). The platform's thread posts
// the players' actions to it as thread messages; the worker plays each one, appends it to the hand's record
// and answers it with one packet in the table's answer queue (a CDataStorage), which the platform's thread
// takes from. Worker and platform share the queue, so every touch of it holds the table's one CThreadLock.
// When a hand is complete the worker files the MD5 digest of its record beside the answers.
#pragma once

#include "Quorvel_Zunta.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

/// The module's one export: `extern "C" ITableService* CreateTableService(DWORD dwInterface)`.
#define TABLE_SERVICE_ENTRY "CreateTableService"

class ITableService;
typedef ITableService* (*TABLE_SERVICE_PROC)(DWORD dwInterface);

/// The interface this header describes; also the module's major version, which the platform reads from the
/// module's version resource before it loads the file.
constexpr DWORD kTableServiceInterface = 2;

/// A player's action: wParam is MakeAction's, lParam the action's sequence number at its table (from 0).
constexpr UINT WM_TABLE_ACTION = WM_APP + 1;
/// A table that hangs in its own code, for the soak: the worker takes it and then computes for ever without
/// taking a lock or allocating, until the platform ends it by force. A real service has no such message.
constexpr UINT WM_TABLE_HANG = WM_APP + 2;
/// WM_QUIT closes a table: its worker takes every action posted before it, then ends.

/// The seat (0 to 3) plays the card (0 to 51) and wants an answer of answerSize bytes. The size is the
/// platform's to choose: the answer always starts with the action and is filled up (or cut) to that size.
constexpr WPARAM MakeAction(unsigned seat, unsigned card, WORD answerSize) {
    return static_cast<WPARAM>(static_cast<DWORD>(answerSize) << 16 | (seat & 3u) << 8 | (card & 63u));
}
constexpr unsigned ActionSeat(WPARAM action) {
    return static_cast<unsigned>(action >> 8) & 3u;
}
constexpr unsigned ActionCard(WPARAM action) {
    return static_cast<unsigned>(action) & 63u;
}
constexpr WORD ActionAnswerSize(WPARAM action) {
    return static_cast<WORD>(action >> 16);
}

/// The answer's identifier: the low 16 bits of the action's sequence number.
constexpr WORD AnswerIdentifier(DWORD sequence) {
    return static_cast<WORD>(sequence);
}

/// Writes the answer to an action, ActionAnswerSize(action) bytes (no terminator): "<table> <sequence>
/// <seat> <card>;" then letters that follow from the table and the sequence number, so the platform can
/// check every byte it gets back.
inline void WriteAnswer(DWORD table, DWORD sequence, WPARAM action, char* out) {
    const size_t size = ActionAnswerSize(action);
    char head[48];
    const int headLength =
        std::snprintf(head, sizeof head, "%u %u %u %u;", static_cast<unsigned>(table),
                      static_cast<unsigned>(sequence), ActionSeat(action), ActionCard(action));
    size_t at = 0;
    for (; at < size && at < static_cast<size_t>(headLength); ++at) {
        out[at] = head[at];
    }
    uint32_t state = (table + 1) * 2654435761u ^ (sequence + 1) * 2246822519u;
    while (at < size) {
        state ^= state << 13; // xorshift32: four letters a step
        state ^= state >> 17;
        state ^= state << 5;
        for (int i = 0; i < 4 && at < size; ++i) {
            out[at++] = static_cast<char>('a' + ((state >> (8 * i)) & 0xFFu) % 26);
        }
    }
}

/// Why a post of the platform's did not reach the table.
enum class PostResult {
    Taken,         ///< in the table's queue
    RefusedQuota,  ///< the table's thread queue is full (the platform's limit, 10,000 messages)
    RefusedNoTable ///< no worker: the table is closed, or its thread has gone
};

/// A table's figures, as its worker keeps them.
struct tagTableFigures {
    DWORD dwActionsTaken;   ///< actions played
    DWORD dwAnswersDropped; ///< actions whose answer the queue had no memory for
    DWORD dwHandsPlayed;    ///< complete hands
    tagBurthenInfo Answers; ///< the answer queue's load
    bool bHanging;          ///< the worker has taken WM_TABLE_HANG and computes for ever
};

/// What a card-table service module answers. The calls about one table come from one thread of the
/// platform's at a time; OpenTables, the lobby's calls and Release from the platform's main thread, while no
/// other call runs for OpenTables and Release. The tables' workers are the module's own.
class ITableService {
public:
    /// Reads the module's settings, kept by the platform as XOR-scrambled text: false when they do not read
    /// back (then the service keeps its defaults). Called before the first table opens.
    virtual bool Configure(LPCTSTR pszScrambledSettings) = 0;
    /// Opens `count` more tables, none started; answers how many tables there are now.
    virtual int OpenTables(int count) = 0;
    /// Starts the table's worker: false when one runs already or its start failed.
    virtual bool StartTable(int table) = 0;
    /// Closes the table: posts WM_QUIT behind the actions already posted and waits up to dwMillSeconds for
    /// the worker to answer them and end. True once no worker is left; false when it still ran at the
    /// time-out (it then ends after its present action, and the actions behind it are dropped).
    virtual bool StopTable(int table, DWORD dwMillSeconds) = 0;
    /// Ends the table's worker by force (a table that stopped answering). What it had not yet taken is lost.
    virtual bool EndTableByForce(int table) = 0;
    /// Whether the table's worker runs.
    virtual bool IsTableRunning(int table) = 0;
    /// Posts a message (WM_TABLE_ACTION, WM_TABLE_HANG) to the table's worker.
    virtual PostResult PostToTable(int table, UINT uMessage, WPARAM wParam, LPARAM lParam) = 0;
    /// Takes the table's oldest answer, as CDataStorage::GetData does: false when there is none.
    virtual bool TakeAnswer(int table, tagDataHead& head, void* pBuffer, WORD wBufferSize) = 0;
    /// Takes the digest (32 hexadecimal digits) of the table's oldest complete hand: false when there is
    /// none.
    virtual bool TakeHandDigest(int table, char szDigest[33]) = 0;
    /// The table's figures.
    virtual tagTableFigures GetTableFigures(int table) = 0;
    /// Opens the lobby window, or answers false and why there is none. The platform's thread is then the
    /// window thread.
    virtual bool OpenLobby(char* pszWhyNot, size_t cchWhyNot) = 0;
    /// Makes the lobby page of the tables as they are now, shows it and waits up to dwMillSeconds for it to
    /// load: true with the page's title, or false with what happened instead (no window, no memory for the
    /// page, not loaded in time).
    virtual bool RefreshLobby(DWORD dwMillSeconds, char* pszTitle, size_t cchTitle) = 0;
    /// Closes every table (forcing the ones that do not end within dwMillSeconds) and the lobby, and frees
    /// the service.
    virtual void Release(DWORD dwMillSeconds) = 0;

protected:
    ~ITableService() = default;
};
