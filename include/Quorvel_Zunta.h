/// @file
/// Quorvel_Zunta: the umbrella header. A host includes this one header for every exported class and record:
///
/// | classes and records                          | what they are                  |
/// |----------------------------------------------|--------------------------------|
/// | CDataStorage, tagDataHead, tagBurthenInfo    | the packet queue               |
/// | IThreadLock, CThreadLock, CThreadLockHandle  | thread locks                   |
/// | CServiceThread, tagThreadStartParam          | the worker-thread base class   |
/// | CXOREncrypt                                  | the XOR text scrambling        |
/// | CMD5Encrypt                                  | the MD5 text digest            |
/// | CWinFileInfo                                 | the version-resource reader    |
/// | CWebBrowser, CHtmlBrower                     | the web view                   |
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/encoding/MD5Encrypt.h"
#include "Quorvel_Zunta/encoding/XOREncrypt.h"
#include "Quorvel_Zunta/fileinfo/WinFileInfo.h"
#include "Quorvel_Zunta/queue/DataStorage.h"
#include "Quorvel_Zunta/threading/ServiceThread.h"
#include "Quorvel_Zunta/threading/ThreadLock.h"
#include "Quorvel_Zunta/webview/HtmlBrower.h"
#include "Quorvel_Zunta/webview/WebBrowser.h"
