# The installed headers, written once; paths from the source root. cmake/Install.cmake installs exactly these
# under include/Quorvel_Zunta (the umbrella header at its top, every other one at its path in the tree, since
# the headers include each other from the root), and the package test checks that the installed tree holds
# nothing else and compiles a host on its own. Every other header of the tree is internal.
#
# QZ_MODULE_HEADERS: the module's own interface, the umbrella header first. The reference documentation
# covers exactly these.
set(QZ_MODULE_HEADERS
    module/Quorvel_Zunta.h
    module/Export.h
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
if(NOT WIN32)
    # The Linux layer's declarations under the Win32 names; on Windows platform/win32.h is <windows.h>.
    list(APPEND QZ_SUPPORT_HEADERS
         platform/posix/types.h
         platform/posix/kernel.h
         platform/posix/threads.h
         platform/posix/version.h
         platform/posix/ole.h
         platform/posix/window.h)
endif()
# The umbrella header is installed at the top of the include folder: hosts include <Quorvel_Zunta.h>.
set(QZ_UMBRELLA_HEADER module/Quorvel_Zunta.h)
