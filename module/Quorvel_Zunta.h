// Quorvel_Zunta: the library's export header. A host includes this one header for every exported class and
// record:
//   CDataStorage, tagDataHead, tagBurthenInfo   the packet queue
//   IThreadLock, CThreadLock, CThreadLockHandle  thread locks
//   CServiceThread, tagThreadStartParam          the worker-thread base class
#pragma once

#include "module/Export.h"
#include "queue/DataStorage.h"
#include "threading/ServiceThread.h"
#include "threading/ThreadLock.h"
