// The threads' message queues, as the rest of the layer sees them (ThreadMessages_linux.cpp).
#pragma once

#include "Quorvel_Zunta/platform/win32.h"

#include <memory>

namespace qz::layer_internal {

// Message queues (ThreadMessages_linux.cpp). A thread of _beginthreadex gets its queue before it starts and
// closes it on its way out; other threads get theirs on first use. NewQueue gives null when the system cannot
// make the queue's wait, and throws std::bad_alloc when memory runs out.
struct MessageQueue;
std::shared_ptr<MessageQueue> NewQueue(DWORD id);
void CloseQueue(DWORD id, MessageQueue& queue);
// What a thread holds of the message queues in its thread-local storage: its own queue and the one it posted
// to last.
struct MessageLocals;
// Makes `queue` the calling thread's own and returns the calling thread's message state.
MessageLocals* AdoptOwnQueue(std::shared_ptr<MessageQueue> queue, DWORD id);
// Closes the thread's own queue and drops what it holds; for the thread's own exit, or by another thread for
// a thread that can run no more.
void ReleaseMessageLocals(MessageLocals* locals);

} // namespace qz::layer_internal
