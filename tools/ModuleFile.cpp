// The path of the loaded module, through the calls both targets have (the system's on Windows, the
// platform layer's on Linux).
#include "Quorvel_Zunta.h"
#include "Quorvel_Zunta/platform/win32.h"
#include "tools/ToolPlatform.h"

namespace zunta {

std::string ModuleFilePath() {
    // Any function of the module does: the loader maps its address back to the module and its file.
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&CMD5Encrypt::EncryptData), &module)) {
        return {};
    }
    return ModuleFileName(module);
}

} // namespace zunta
