// The lock contract: what a port of the layer must supply under CRITICAL_SECTION, and what the library's
// code above relies on. A port reads this header to know what to build; nothing here is code. The Linux
// layer meets it in SectionLock.h and CriticalSection_linux.cpp; Windows meets it with its own critical
// section. The tests hold a port to it: platform/layer/Threads_test.cpp (every target, the system's calls on
// Windows) and threading/ThreadLock_test.cpp (the library's locks over them).
//
// InitializeCriticalSection(cs)
//   Makes a free section; cannot fail. A section is a plain struct of the caller (CRITICAL_SECTION in
//   Quorvel_Zunta/platform/win32api/Threads.h), initialised before its first use and never copied or moved
//   after it.
// EnterCriticalSection(cs)
//   Returns once the calling thread owns the section. Recursive: the owner enters again at once, and owns the
//   section until it has left as many times as it entered. The enter is an acquire: what the last owner did
//   before its last leave is seen. A waiter must not burn a processor for long: spin for a short while (on
//   the order of a system call's cost), then sleep in the kernel until a leave wakes it.
// TryEnterCriticalSection(cs)
//   Enters and answers TRUE when the section is free or the caller owns it; else FALSE at once, with nothing
//   changed.
// LeaveCriticalSection(cs)
//   Gives up one level; at the last one the section is free (a release) and one sleeper, if any, is woken.
//   Leaving a section that the calling thread does not own does nothing.
// DeleteCriticalSection(cs)
//   Called with nobody inside or waiting; the memory is the caller's again.
//
// Not part of the contract, so nothing above may rely on it: the order in which waiters get a free section
// (a running thread may take it before a woken sleeper), and the layout or meaning of the struct's fields.
//
// Two more things the layer's other files ask of the same lock (the Linux layer's LockSection and
// UnlockSection), for its own data:
//   - an uncontended take and give back without a system call, as the thread message queue's posters take the
//     queue's lock on every post;
//   - a sleeping waiter that TerminateThread can wake (Termination.h, WaitRegistration), so that a thread
//     ended by force is never left asleep in a lock.
#pragma once
