// CObject, the root of the class library's classes, and CRuntimeClass, the record that describes a class at
// run time: its name, object size, schema, creation function and base class.
//
// DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC give a class its record; DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE also
// make it creatable from the record (CreateObject). Every record made by IMPLEMENT_DYNAMIC or
// IMPLEMENT_DYNCREATE is registered, at static initialisation, under the module (executable or shared
// library) that holds it, and unregistered when that module's static objects end. CRuntimeClass::FromName
// looks a name up among the classes of every extension module in the chain (the modules that registered
// with the class library as they were loaded), newest first, then among the classes of modules that are not
// extension modules (the host's own). Which module a class belongs to is decided by the address of its
// record, so the order in which a shared library's static objects and its load hook run does not matter.
//
// Objects of CObject-derived classes are allocated through the class library's free store; a failed
// allocation throws CMemoryException* (Quorvel_Zunta/classlib/Exception.h).
//
// Thread safety: registration and lookup take the class library's registry lock; a record itself is
// immutable.
#pragma once

#include "Quorvel_Zunta/Export.h"
#include "Quorvel_Zunta/platform/win32.h"

#include <cstddef>
#include <new>

#ifndef PASCAL
#define PASCAL
#endif

class CObject;
struct AFX_CLASSINIT;

struct CLASSLIB_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                              // 0xFFFF: no serialisation schema
    CObject*(PASCAL* m_pfnCreateObject)();       // null: not dynamically creatable
    CRuntimeClass*(PASCAL* m_pfnGetBaseClass)(); // null for CObject
    CRuntimeClass* m_pNextClass;                 // left null: the registry keeps its own list
    const AFX_CLASSINIT* m_pClassInit;           // left null likewise

    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }

    // A new object of the class, or null when the class is not creatable or no memory was to be had
    // (a CMemoryException* from the constructor is passed on).
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The registered class of that name (see the header comment for the search order), or null.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    // A new object of the named class, or null when there is no such creatable class.
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
};

// Registers a record for its module while it lives; IMPLEMENT_DYNAMIC makes one static object of it.
struct CLASSLIB_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

    CRuntimeClass* m_pClass;
    HMODULE m_hModule;      // the module that holds the record
    AFX_CLASSINIT* m_pNext; // the registry's list
};

// The classes registered for one module, in registration order (for tests and diagnostics).
CLASSLIB_API int AfxGetModuleClasses(HMODULE hModule, CRuntimeClass** ppClasses, int nMax);

class CLASSLIB_API CObject {
public:
    static const CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    // The class library's free store. A failed allocation throws CMemoryException*.
    static void* operator new(std::size_t nSize);
    static void operator delete(void* p) noexcept;
    static void* operator new(std::size_t, void* p) noexcept { return p; }
    static void operator delete(void*, void*) noexcept {}

protected:
    CObject();
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Allocates through the free store and constructs a T there; null when the free store yields null.
CLASSLIB_API void* AfxAllocObjectBytes(std::size_t nSize);
CLASSLIB_API void AfxFreeObjectBytes(void* p) noexcept;
template <class T>
CObject* AfxCreateObjectOf() {
    void* memory = AfxAllocObjectBytes(sizeof(T));
    if (!memory) {
        return nullptr;
    }
    try {
        return ::new (memory) T;
    } catch (...) {
        AfxFreeObjectBytes(memory);
        throw;
    }
}

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    static CRuntimeClass* PASCAL GetThisClass();                                                             \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* PASCAL CreateObject();

#define IMPLEMENT_RUNTIMECLASS_QZ(class_name, base_class_name, wSchema, pfnNew)                              \
    const CRuntimeClass class_name::class##class_name = {#class_name,                                        \
                                                         static_cast<int>(sizeof(class class_name)),         \
                                                         wSchema,                                            \
                                                         pfnNew,                                             \
                                                         &base_class_name::GetThisClass,                     \
                                                         nullptr,                                            \
                                                         nullptr};                                           \
    CRuntimeClass* PASCAL class_name::GetThisClass() {                                                       \
        return const_cast<CRuntimeClass*>(&class_name::class##class_name);                                   \
    }                                                                                                        \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                                     \
        return class_name::GetThisClass();                                                                   \
    }                                                                                                        \
    static const AFX_CLASSINIT _init_##class_name(class_name::GetThisClass());

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    IMPLEMENT_RUNTIMECLASS_QZ(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* PASCAL class_name::CreateObject() {                                                             \
        return AfxCreateObjectOf<class_name>();                                                              \
    }                                                                                                        \
    IMPLEMENT_RUNTIMECLASS_QZ(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)
