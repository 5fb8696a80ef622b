// Quorvel_Zunta: the library's export header. A host includes this one header for every exported class and
// record:
//   CDataStorage, tagDataHead, tagBurthenInfo   the packet queue
//   CXOREncrypt                                 the XOR text scrambling
//   CMD5Encrypt                                 the MD5 text digest
#pragma once

#include "encoding/MD5Encrypt.h"
#include "encoding/XOREncrypt.h"
#include "module/Export.h"
#include "queue/DataStorage.h"
