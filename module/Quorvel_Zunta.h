// Quorvel_Zunta: the library's export header. A host includes this one header for every exported class and
// record:
//   CDataStorage, tagDataHead, tagBurthenInfo   the packet queue
//   CWebBrowser, CHtmlBrower                    the web view
#pragma once

#include "module/Export.h"
#include "queue/DataStorage.h"
#include "webview/HtmlBrower.h"
#include "webview/WebBrowser.h"
