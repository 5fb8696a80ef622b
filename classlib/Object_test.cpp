// Runtime classes: records, derivation, creation from a record and by name (the host's own classes here),
// and what creation does when the free store fails.
#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/HtmlView.h"
#include "classlib/internal/FreeStore.h"

#include <gtest/gtest.h>

namespace {

// CHostShape and CHostSquare form a two-step derivation whose side counts differ, so a created
// object shows by m_nSides which constructor ran: 3 for the shape, 4 for the square.
class CHostShape : public CObject {
    DECLARE_DYNCREATE(CHostShape)
public:
    int m_nSides = 3;
};
IMPLEMENT_DYNCREATE(CHostShape, CObject)

class CHostSquare : public CHostShape {
    DECLARE_DYNCREATE(CHostSquare)
public:
    CHostSquare() { m_nSides = 4; }
};
// The macro also defines this class's static registration object. Static objects of one source
// file are constructed in the order they stand in, so CHostShape registers before CHostSquare, and
// the module test below relies on that order.
IMPLEMENT_DYNCREATE(CHostSquare, CHostShape)

AfxAllocOutcome g_outcome = afxAllocSucceed;
// Ignores the requested size and gives the outcome chosen by the current FaultScope.
AfxAllocOutcome Failing(std::size_t) {
    return g_outcome;
}

// Makes allocations fail in the chosen way while it lives. The outcome is set before the hook goes
// in, so the hook never reports a stale one, and the destructor puts the former hook back even
// when a test leaves its block early.
struct FaultScope {
    explicit FaultScope(AfxAllocOutcome outcome) {
        g_outcome = outcome;
        previous = AfxSetAllocFaultHook(&Failing);
    }
    ~FaultScope() { AfxSetAllocFaultHook(previous); }
    AFX_ALLOC_FAULT_HOOK previous;
};

TEST(RuntimeClass, RecordsDescribeTheClassAndItsBases) {
    const CRuntimeClass* square = RUNTIME_CLASS(CHostSquare);
    EXPECT_STREQ(square->m_lpszClassName, "CHostSquare");
    EXPECT_EQ(square->m_nObjectSize, static_cast<int>(sizeof(CHostSquare)));
    EXPECT_EQ(square->m_wSchema, 0xFFFFu);
    EXPECT_EQ(square->GetBaseClass(), RUNTIME_CLASS(CHostShape));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->GetBaseClass(), nullptr);

    EXPECT_TRUE(square->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    // A class counts as derived from itself; the next check shows that the relation does not run
    // from base to derived.
    EXPECT_TRUE(square->IsDerivedFrom(square));
    EXPECT_FALSE(RUNTIME_CLASS(CHostShape)->IsDerivedFrom(square));
    EXPECT_TRUE(RUNTIME_CLASS(CHtmlView)->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(RUNTIME_CLASS(CWnd)->IsDerivedFrom(RUNTIME_CLASS(CException)));
}

TEST(RuntimeClass, CreatesByRecordAndByName) {
    CObject* byRecord = RUNTIME_CLASS(CHostSquare)->CreateObject();
    CObject* byName = CRuntimeClass::CreateObject("CHostSquare");
    for (CObject* object : {byRecord, byName}) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), RUNTIME_CLASS(CHostSquare));
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CHostShape)));
        // The default initialiser gives 3 first and CHostSquare's constructor then stores 4, so 4
        // proves that the full constructor ran, not only the base part.
        EXPECT_EQ(static_cast<CHostShape*>(object)->m_nSides, 4);
        delete object;
    }
    // The class library's own classes are found too; classes without a creation function are found but
    // not created; unknown names are not found.
    EXPECT_EQ(CRuntimeClass::FromName("CWnd"), RUNTIME_CLASS(CWnd));
    EXPECT_EQ(CRuntimeClass::FromName("CException"), RUNTIME_CLASS(CException));
    EXPECT_EQ(CRuntimeClass::CreateObject("CException"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("chostsquare"), nullptr); // names match exactly
}

TEST(RuntimeClass, ClassesAreRegisteredUnderTheModuleThatHoldsThem) {
    HMODULE self = nullptr;
    // With this flag the second argument is an address inside a module rather than a module name.
    // The address of a class record is used because the registry also assigns classes to modules
    // by it.
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                   reinterpret_cast<LPCSTR>(&CHostShape::classCHostShape), &self));
    CRuntimeClass* classes[8] = {};
    // The count is exact, so another runtime class defined in this test's module would have to be
    // added here. The array has room for more than two, which lets a surplus class show in the
    // result.
    ASSERT_EQ(AfxGetModuleClasses(self, classes, 8), 2);
    EXPECT_EQ(classes[0], RUNTIME_CLASS(CHostShape)); // registration order
    EXPECT_EQ(classes[1], RUNTIME_CLASS(CHostSquare));
}

TEST(RuntimeClass, CreationWhenTheFreeStoreFails) {
    {
        FaultScope fault(afxAllocReturnNull);
        // Both routes reach AfxCreateObjectOf, which returns null before any constructor runs when
        // it gets no memory.
        EXPECT_EQ(RUNTIME_CLASS(CHostShape)->CreateObject(), nullptr);
        EXPECT_EQ(CHostShape::CreateObject(), nullptr);
        EXPECT_THROW(new CHostShape, CMemoryException*); // a new-expression cannot answer null
    }
    {
        FaultScope fault(afxAllocThrow);
        try {
            // The throw comes from the allocation, ahead of the try block in AfxCreateObjectOf, so
            // there is no memory to give back.
            CHostShape::CreateObject();
            ADD_FAILURE() << "no exception";
        } catch (CMemoryException* e) {
            e->Delete(); // the static instance: Delete leaves it
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
        }
    }
}

} // namespace
