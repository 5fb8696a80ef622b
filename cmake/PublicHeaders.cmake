# The installed headers, written once; paths from the source root. cmake/Install.cmake installs exactly these
# under include/Quorvel_Zunta (the umbrella header at its top, every other one at its path in the tree, since
# the headers include each other from the root), and the package tests check that the installed tree holds
# nothing else, that every header an installed header or the guide names is in it, and that it compiles a
# host and the guide's example on its own. The lists read as the folders do: every header of the library's
# folders outside an internal/ folder is listed here, and none under one (the HeaderLayout test).
#
# QZ_MODULE_HEADERS: the module's own public API: the umbrella header, the export header, and the unit headers
# the umbrella header includes. The API reference is generated from these.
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
# QZ_SUPPORT_HEADERS: what those include, transitively: the class library and the platform layer.
set(QZ_SUPPORT_HEADERS
    classlib/Export.h
    classlib/Object.h
    classlib/CmdTarget.h
    classlib/String.h
    classlib/File.h
    classlib/Wnd.h
    classlib/HtmlView.h
    platform/Export.h
    platform/win32.h)
# The own layer's declarations under the Win32 names, installed where the target has the layer; on Windows
# platform/win32.h is <windows.h>.
set(QZ_OWN_LAYER_HEADERS
    platform/win32api/Types.h
    platform/win32api/Kernel.h
    platform/win32api/Threads.h
    platform/win32api/Version.h
    platform/win32api/Ole.h
    platform/win32api/Window.h)
if(QZ_OWN_PLATFORM_LAYER)
    list(APPEND QZ_SUPPORT_HEADERS ${QZ_OWN_LAYER_HEADERS})
endif()
# QZ_HOST_HEADERS: the class library's headers that a host includes itself, because the guide and the headers
# above tell it to: the message pump of the window thread, and the exceptions that the windows' dispatch
# calls throw. The browser control's dispatch identifiers serve a host that calls a member the wrappers do not
# cover through CWnd::InvokeHelper on the browser window (as the zunta tool does for StatusText).
set(QZ_HOST_HEADERS
    classlib/MessagePump.h
    classlib/Exception.h
    classlib/WebBrowserDispatch.h)
# The umbrella header is installed at the top of the include folder: hosts include <Quorvel_Zunta.h>.
set(QZ_UMBRELLA_HEADER module/Quorvel_Zunta.h)
