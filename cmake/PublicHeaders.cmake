# The module's own public API, relative to the source root: the umbrella header, the export header, and the
# unit headers the umbrella header includes. The API reference is generated from these.
set(QZ_MODULE_HEADERS
    module/Quorvel_Zunta.h
    platform/ModuleExport.h
    queue/DataStorage.h
    threading/ThreadLock.h
    threading/ServiceThread.h
    encoding/XOREncrypt.h
    encoding/MD5Encrypt.h
    fileinfo/WinFileInfo.h
    webview/WebBrowser.h
    webview/HtmlBrower.h)
