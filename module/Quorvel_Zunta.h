// Quorvel_Zunta: the library's export header. A host includes this one header for every exported class and
// record:
//   CDataStorage, tagDataHead, tagBurthenInfo   the packet queue
//   CWinFileInfo                                 the version-resource reader
#pragma once

#include "module/Export.h"
#include "queue/DataStorage.h"
#include "fileinfo/WinFileInfo.h"
