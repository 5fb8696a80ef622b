/*
 * Provides Win32 string-length, last-error and module calls on top of the dynamic linker.
 * LoadLibraryA and FreeLibrary share a locked table that holds one dlopen handle and a load count
 * for each module base. GetModuleHandleExA asks the linker directly and leaves that table alone.
 */
#include "platform/win32.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <unordered_map>

int WINAPI lstrlenA(LPCSTR lpString) {
    return lpString ? static_cast<int>(std::strlen(lpString)) : 0;
}

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
} // namespace

DWORD WINAPI GetLastError() {
    return t_lastError;
}
void WINAPI SetLastError(DWORD dwErrCode) {
    t_lastError = dwErrCode;
}

namespace {

// dlopen handles keyed by the module base that LoadLibraryA hands out, so FreeLibrary finds its handle.
std::mutex g_modulesLock;
// Allocated once and not destroyed, so it is still usable while static objects are torn down at
// exit. Callers hold g_modulesLock.
std::unordered_map<HMODULE, std::pair<void*, int>>& Modules() {
    static auto* modules = new std::unordered_map<HMODULE, std::pair<void*, int>>;
    return *modules;
}

} // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName) {
        return nullptr;
    }
    // The library's constructors run in here, before the lock is taken, so they may call these
    // functions themselves.
    void* handle = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return nullptr;
    }
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        dlclose(handle);
        return nullptr;
    }
    HMODULE module = reinterpret_cast<HMODULE>(map->l_addr);
    std::lock_guard<std::mutex> guard(g_modulesLock);
    // A first load creates the entry with a null handle and count 0, which the test below relies
    // on.
    auto& entry = Modules()[module];
    if (entry.first) {
        dlclose(handle); // dlopen counted it already; keep one handle and count the loads ourselves
    } else {
        entry.first = handle;
    }
    ++entry.second;
    return module;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_modulesLock);
        auto it = Modules().find(hLibModule);
        if (it == Modules().end()) {
            return FALSE;
        }
        if (--it->second.second == 0) {
            handle = it->second.first;
            Modules().erase(it);
        }
    }
    // Closed after the lock is released, since the library's destructors may call back into this
    // layer. With loads remaining, handle is null and the result is TRUE.
    return handle ? (dlclose(handle) == 0 ? TRUE : FALSE) : TRUE;
}

BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
    if (!phModule) {
        return FALSE;
    }
    *phModule = nullptr;
    // Only lookup by address is supported: lpModuleName is then any address inside the module, not
    // text.
    if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
        return FALSE;
    }
    Dl_info info{};
    if (dladdr(static_cast<const void*>(lpModuleName), &info) == 0 || !info.dli_fbase) {
        return FALSE;
    }
    *phModule = static_cast<HMODULE>(info.dli_fbase);
    return TRUE;
}
