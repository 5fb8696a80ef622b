// The soak's figures on Windows, from the system's process calls.
#include "ProcessFigures.h"

#include "Quorvel_Zunta/platform/win32.h"

#include <psapi.h>
#include <tlhelp32.h>

namespace card_platform {
namespace {

// Reserved and committed address space: every region VirtualQuery does not report free.
double AddressSpaceMiB() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const char* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
    const char* end = static_cast<const char*>(system.lpMaximumApplicationAddress);
    unsigned long long used = 0;
    MEMORY_BASIC_INFORMATION region{};
    // VirtualQuery returns the number of bytes it filled in, 0 on failure, so a failed query ends
    // the walk and the sum so far is returned.
    while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State != MEM_FREE) {
            used += region.RegionSize;
        }
        // Steps to the first byte past this region: base 0x10000 with size 0x3000 gives 0x13000,
        // so no region is counted twice.
        at = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return static_cast<double>(used) / (1024.0 * 1024.0);
}

// The snapshot holds the threads of the whole system, whatever process id is passed, hence the
// count by owner.
double ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const DWORD self = GetCurrentProcessId();
    long count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == self;
    }
    CloseHandle(snapshot);
    return static_cast<double>(count);
}

} // namespace

ProcessFigures ReadProcessFigures() {
    // A figure stays at -1, meaning not known, when its call below fails.
    ProcessFigures figures{-1, -1, -1, -1, -1};
    figures.addressSpaceMiB = AddressSpaceMiB();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
        figures.residentMiB = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
    }
    // Wine answers 0, which no process has: the figure is then unknown.
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) {
        // One handle count serves as both figures, as kernel objects are held through handles
        // here.
        figures.descriptors = handles;
        figures.liveObjects = handles;
    }
    figures.threads = ThreadCount();
    return figures;
}

// Wine's ntdll exports wine_get_version and Windows' own does not. GetModuleHandleA adds no
// reference, so there is nothing to free.
const char* Emulator() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr ? "wine" : nullptr;
}

// A 64-bit process answers -1, no limit to watch. In a 32-bit one a highest address of 0x7FFEFFFF
// gives about 2047.9 MiB.
double AddressSpaceLimitMiB() {
    if (sizeof(void*) == 8) {
        return -1;
    }
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return static_cast<double>(reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress)) /
           (1024.0 * 1024.0);
}

} // namespace card_platform
