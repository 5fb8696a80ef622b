#include "Quorvel_Zunta/classlib/Object.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "classlib/internal/ExtensionModule.h"
#include "classlib/internal/FreeStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex& RegistryLock() {
    static std::mutex* lock = new std::mutex; // outlives every module's static destructors
    return *lock;
}

AFX_CLASSINIT* g_pFirstInit = nullptr; // newest first

HMODULE ModuleOf(const void* address) {
    HMODULE module = nullptr;
    // The module is found from an address inside its image. Its reference count stays unchanged,
    // so registering a class does not keep the module loaded.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module)) {
        return nullptr;
    }
    return module;
}

// The class of that name registered for the module. Caller holds the registry lock.
CRuntimeClass* FindIn(HMODULE module, LPCSTR name) {
    for (AFX_CLASSINIT* p = g_pFirstInit; p; p = p->m_pNext) {
        if (p->m_hModule == module && std::strcmp(p->m_pClass->m_lpszClassName, name) == 0) {
            return p->m_pClass;
        }
    }
    return nullptr;
}

} // namespace

// pNewClass has to be a static object of the registering module, because its own address decides
// which module the class is listed under.
AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
    : m_pClass(pNewClass), m_hModule(ModuleOf(pNewClass)), m_pNext(nullptr) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    m_pNext = g_pFirstInit;
    g_pFirstInit = this;
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    for (AFX_CLASSINIT** link = &g_pFirstInit; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            break;
        }
    }
}

int AfxGetModuleClasses(HMODULE hModule, CRuntimeClass** ppClasses, int nMax) {
    // Both passes run under one hold of the lock, so the count from the first still fits the
    // second.
    std::lock_guard<std::mutex> guard(RegistryLock());
    int n = 0;
    for (AFX_CLASSINIT* p = g_pFirstInit; p; p = p->m_pNext) {
        if (p->m_hModule == hModule) {
            ++n;
        }
    }
    // Registration order is the reverse of the list's.
    int i = n;
    for (AFX_CLASSINIT* p = g_pFirstInit; p; p = p->m_pNext) {
        // The index runs down from the newest class. With three classes and nMax 2, index 2 is
        // skipped and 1 and 0 are filled, so the oldest classes are kept. The result is still 3,
        // which lets a caller ask for the size with a null array first.
        if (p->m_hModule == hModule && --i < nMax && ppClasses) {
            ppClasses[i] = p->m_pClass;
        }
    }
    return n;
}

CObject* CRuntimeClass::CreateObject() const {
    // A class without a creation function answers null rather than failing.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // The walk starts at the class itself, so a class counts as derived from itself. A null base
    // ends it.
    for (const CRuntimeClass* p = this; p; p = p->GetBaseClass()) {
        if (p == pBaseClass) {
            return TRUE;
        }
    }
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) {
        return nullptr;
    }
    // The chain's modules first, under the chain's lock; the registry's lock is never held while taking it.
    std::vector<HMODULE> chain;
    AfxForEachDynLinkLibrary(
        [](CDynLinkLibrary* library, void* context) {
            static_cast<std::vector<HMODULE>*>(context)->push_back(library->m_hModule);
            return true;
        },
        &chain);
    std::lock_guard<std::mutex> guard(RegistryLock());
    // The chain is newest first, so when two modules register the same name, the module added last
    // wins.
    for (HMODULE module : chain) {
        if (CRuntimeClass* found = FindIn(module, lpszClassName)) {
            return found;
        }
    }
    // Then the host's own classes and those of modules that are not registered as extension modules.
    for (AFX_CLASSINIT* p = g_pFirstInit; p; p = p->m_pNext) {
        // Modules on the chain were searched above and are skipped here. Among the rest the latest
        // registration of a name wins.
        if (std::strcmp(p->m_pClass->m_lpszClassName, lpszClassName) == 0 &&
            std::find(chain.begin(), chain.end(), p->m_hModule) == chain.end()) {
            return p->m_pClass;
        }
    }
    return nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}

const CRuntimeClass CObject::classCObject = {
    "CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr, nullptr};
// Registers the root class by hand, with the same kind of record that other classes use, so
// FromName can find "CObject" too.
static const AFX_CLASSINIT _init_CObject(CObject::GetThisClass());

CRuntimeClass* PASCAL CObject::GetThisClass() {
    return const_cast<CRuntimeClass*>(&CObject::classCObject);
}
CRuntimeClass* CObject::GetRuntimeClass() const {
    return GetThisClass();
}
CObject::CObject() = default;
CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void* CObject::operator new(std::size_t nSize) {
    void* p = AfxAllocBytes(nSize);
    // AfxAllocBytes can answer null when a fault hook asks for it; that becomes an exception here,
    // so a new expression for a CObject never yields null.
    if (!p) {
        AfxThrowMemoryException();
    }
    return p;
}

void CObject::operator delete(void* p) noexcept {
    AfxFreeBytes(p);
}

void* AfxAllocObjectBytes(std::size_t nSize) {
    // Unlike CObject's operator new, this passes a null result on, so the caller has to check for
    // it.
    return AfxAllocBytes(nSize);
}
void AfxFreeObjectBytes(void* p) noexcept {
    AfxFreeBytes(p);
}
