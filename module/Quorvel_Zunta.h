/// @file
/// Quorvel_Zunta: the library's export header. A host includes this one header for every exported class and
/// record:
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

#include "encoding/MD5Encrypt.h"
#include "encoding/XOREncrypt.h"
#include "fileinfo/WinFileInfo.h"
#include "platform/ModuleExport.h"
#include "queue/DataStorage.h"
#include "threading/ServiceThread.h"
#include "threading/ThreadLock.h"
#include "webview/HtmlBrower.h"
#include "webview/WebBrowser.h"
