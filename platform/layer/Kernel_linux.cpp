#include "Quorvel_Zunta/platform/win32.h"
#include "platform/layer/internal/SystemCalls.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <unistd.h>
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
std::unordered_map<HMODULE, std::pair<void*, int>>& Modules() {
    static auto* modules = new std::unordered_map<HMODULE, std::pair<void*, int>>;
    return *modules;
}

} // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName) {
        return nullptr;
    }
    void* handle = qz::layer_internal::sys::dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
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
    return handle ? (dlclose(handle) == 0 ? TRUE : FALSE) : TRUE;
}

BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
    if (!phModule) {
        return FALSE;
    }
    *phModule = nullptr;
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

namespace {

// Where an object's image starts: its load bias plus the lowest address of its loaded segments (the bias
// alone for a library, which is linked at 0; the program may be linked higher).
uintptr_t ImageBase(const dl_phdr_info* info) {
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest) {
            lowest = info->dlpi_phdr[i].p_vaddr;
        }
    }
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return lowest == UINTPTR_MAX ? info->dlpi_addr : (info->dlpi_addr + lowest) & ~(page - 1);
}

// The file name of the module whose load base is `base` (null: the program, which the loader lists first),
// from the loader's own record. The program has an empty name there, so its name is read from /proc.
bool ModuleFileName(HMODULE base, std::string& name) {
    struct Search {
        uintptr_t base;
        bool program;
        const char* name;
        bool found;
    } search{reinterpret_cast<uintptr_t>(base), base == nullptr, nullptr, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!s->program && info->dlpi_addr != s->base && ImageBase(info) != s->base) {
                return 0;
            }
            s->name = info->dlpi_name;
            s->found = true;
            return 1;
        },
        &search);
    if (!search.found) {
        return false;
    }
    if (search.name && *search.name) {
        name = search.name;
        return true;
    }
    char self[PATH_MAX];
    const ssize_t length = qz::layer_internal::sys::readlink("/proc/self/exe", self, sizeof self);
    if (length <= 0) {
        return false;
    }
    name.assign(self, static_cast<size_t>(length));
    return true;
}

} // namespace

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string name;
    if (!ModuleFileName(hModule, name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (nSize == 0 || !lpFilename) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() >= nSize) {
        std::memcpy(lpFilename, name.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
}
