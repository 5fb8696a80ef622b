// CWebBrowser over a recording control: every dispatch member is exactly one call with its identifier,
// kind, result type and arguments in order; results come back converted; failures, and calls with no
// control, throw the dispatch exception. Also the two Create operations and the runtime class.
#include "Quorvel_Zunta/webview/WebBrowser.h"

#include "tests/support/DispatchCode.h"

#include "Quorvel_Zunta/classlib/Exception.h"
#include "Quorvel_Zunta/classlib/WebBrowserDispatch.h"
#include "tests/support/RecordingControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using qztest::kAnswerLong;
using qztest::kAnswerText;
using qztest::RecordingControlScope;

// A table of cases lists the wrapper's dispatch members once, with the identifier, call kind,
// result type and argument codes that each should produce. The fixture puts a control in place
// that records what it is asked and answers as told, so a test picks an answer, runs a row's
// lambda and inspects the recorded call next to the values returned to the caller. Inputs supplies
// the arguments and Returned carries the result back in one common shape. Failures, conversions,
// creation and the runtime class have tests of their own that do not need the table.
constexpr LONG kLong = 700; // a LONG argument at position p is kLong + p
constexpr char kText[] = "http://example.test/page";

// What a member returned, whatever its type.
struct Returned {
    VARTYPE vt = VT_EMPTY;
    LONG number = 0;
    CString text;
    // Not released by this type: the pointer is only compared with the recorder's own object.
    IDispatch* object = nullptr;
    // Zeroed, which is VT_EMPTY, so VariantClear can be called on it even when the member returned
    // something else.
    VARIANT variant{};
};

// Picks the field by the static type. if constexpr is needed because the assignments in the
// branches not taken would not compile for the other types.
template <class T>
Returned R(T value) {
    Returned r;
    if constexpr (std::is_same_v<T, CString>) {
        r.vt = VT_BSTR;
        r.text = value;
    } else if constexpr (std::is_same_v<T, LPDISPATCH>) {
        r.vt = VT_DISPATCH;
        r.object = value;
    } else if constexpr (std::is_same_v<T, VARIANT>) {
        r.vt = VT_VARIANT;
        // A plain structure copy: the string inside now belongs to the Returned, and whoever
        // called the case has to clear it.
        r.variant = value;
    } else {
        r.vt = VT_I4; // LONG or BOOL: the case's result code tells which
        r.number = static_cast<LONG>(value);
    }
    return r;
}

// The caller's variables that by-reference arguments point at, and the by-value variant.
struct Inputs {
    // Indexed by argument position, so a pointer recorded at position p must equal &vars[p] or
    // &longs[p]. Five entries cover Navigate2, the widest member, with positions 0 to 4.
    VARIANT vars[5];
    LONG longs[5];
    VARIANT byValue;
    Inputs() {
        for (int i = 0; i < 5; ++i) {
            VariantInit(&vars[i]);
            // A value the recorder does not write, so its 1000 + p shows that the write arrived.
            longs[i] = -1;
        }
        VariantInit(&byValue);
        byValue.vt = VT_BSTR;
        byValue.bstrVal = CString("kept").AllocSysString();
    }
    ~Inputs() {
        for (VARIANT& v : vars) {
            VariantClear(&v);
        }
        VariantClear(&byValue);
    }
    // Positions are those of the member's own signature: Navigate has its text at 0 and therefore
    // uses V(1) to V(4).
    VARIANT* V(int p) { return &vars[p]; }
    LONG* L(int p) { return &longs[p]; }
};

// One member call and what it must look like from the control's side. The lambda makes the call
// through the wrapper; the other fields are the expectation.
struct Case {
    const char* name;
    DISPID id;
    WORD kind;
    // VT_EMPTY means the call must offer the control no place for a result.
    VARTYPE ret;
    // 0x03 is a LONG, 0x0B a BOOL, 0x0E text and 0x0C a variant by value. Adding 0x40 makes it a
    // pointer to the caller's variable: 0x43 a LONG, 0x4C a variant.
    std::vector<BYTE> parms; // the type codes the member must pass, in order
    std::function<Returned(CWebBrowser&, Inputs&)> call;
};

// Builds a row for a member without arguments or result. METHOD0(Stop) gives the name "Stop", the
// identifier WebBrowserDispid::Stop and a lambda that calls b.Stop().
#define METHOD0(member)                                                                                      \
    Case {                                                                                                   \
        "" #member, WebBrowserDispid::member, DISPATCH_METHOD, VT_EMPTY, {}, [](CWebBrowser& b, Inputs&) {   \
            b.member();                                                                                      \
            return Returned();                                                                               \
        }                                                                                                    \
    }
// One name yields the text, the identifier and the accessor: GET(Busy, VT_BOOL) calls get_Busy and
// expects the identifier WebBrowserDispid::Busy.
#define GET(property, vt)                                                                                    \
    Case {                                                                                                   \
        "get_" #property, WebBrowserDispid::property, DISPATCH_PROPERTYGET, vt, {},                          \
            [](CWebBrowser& b, Inputs&) { return R(b.get_##property()); }                                    \
    }
#define PUT_LONG(property)                                                                                   \
    Case {                                                                                                   \
        "put_" #property, WebBrowserDispid::property, DISPATCH_PROPERTYPUT, VT_EMPTY, {0x03},                \
            [](CWebBrowser& b, Inputs&) {                                                                    \
                b.put_##property(kLong);                                                                     \
                return Returned();                                                                           \
            }                                                                                                \
    }
// Passes the BOOL TRUE, which is 1; the test looks for VARIANT_TRUE, which is -1, so the wrapper
// has to convert.
#define PUT_BOOL(property)                                                                                   \
    Case {                                                                                                   \
        "put_" #property, WebBrowserDispid::property, DISPATCH_PROPERTYPUT, VT_EMPTY, {0x0B},                \
            [](CWebBrowser& b, Inputs&) {                                                                    \
                b.put_##property(TRUE);                                                                      \
                return Returned();                                                                           \
            }                                                                                                \
    }
// Expands to two rows that share an identifier and differ in the call kind.
#define BOOL_PROPERTY(name) GET(name, VT_BOOL), PUT_BOOL(name)
#define LONG_PROPERTY(name) GET(name, VT_I4), PUT_LONG(name)

// Built once, on first use. A member added to the wrapper needs a row here and new totals in
// MembersReachEveryIdentifierOfTheInterfaceInItsKinds, which counts the calls.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        METHOD0(GoBack),
        METHOD0(GoForward),
        METHOD0(GoHome),
        METHOD0(GoSearch),
        {"Navigate",
         WebBrowserDispid::Navigate,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x0E, 0x4C, 0x4C, 0x4C, 0x4C},
         [](CWebBrowser& b, Inputs& in) {
             b.Navigate(kText, in.V(1), in.V(2), in.V(3), in.V(4));
             return Returned();
         }},
        METHOD0(Refresh),
        {"Refresh2",
         WebBrowserDispid::Refresh2,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x4C},
         [](CWebBrowser& b, Inputs& in) {
             b.Refresh2(in.V(0));
             return Returned();
         }},
        METHOD0(Stop),
        GET(Application, VT_DISPATCH),
        GET(Parent, VT_DISPATCH),
        GET(Container, VT_DISPATCH),
        GET(Document, VT_DISPATCH),
        GET(TopLevelContainer, VT_BOOL),
        GET(Type, VT_BSTR),
        LONG_PROPERTY(Left),
        LONG_PROPERTY(Top),
        LONG_PROPERTY(Width),
        LONG_PROPERTY(Height),
        GET(LocationName, VT_BSTR),
        GET(LocationURL, VT_BSTR),
        GET(Busy, VT_BOOL),
        METHOD0(Quit),
        {"ClientToWindow",
         WebBrowserDispid::ClientToWindow,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x43, 0x43},
         [](CWebBrowser& b, Inputs& in) {
             b.ClientToWindow(in.L(0), in.L(1));
             return Returned();
         }},
        {"PutProperty",
         WebBrowserDispid::PutProperty,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x0E, 0x0C},
         [](CWebBrowser& b, Inputs& in) {
             b.PutProperty(kText, in.byValue);
             return Returned();
         }},
        {"GetProperty",
         WebBrowserDispid::GetProperty,
         DISPATCH_METHOD,
         VT_VARIANT,
         {0x0E},
         [](CWebBrowser& b, Inputs&) { return R(b.GetProperty(kText)); }},
        GET(Name, VT_BSTR),
        GET(HWND, VT_I4),
        GET(FullName, VT_BSTR),
        GET(Path, VT_BSTR),
        BOOL_PROPERTY(Visible),
        BOOL_PROPERTY(StatusBar),
        GET(StatusText, VT_BSTR),
        {"put_StatusText",
         WebBrowserDispid::StatusText,
         DISPATCH_PROPERTYPUT,
         VT_EMPTY,
         {0x0E},
         [](CWebBrowser& b, Inputs&) {
             b.put_StatusText(kText);
             return Returned();
         }},
        LONG_PROPERTY(ToolBar),
        BOOL_PROPERTY(MenuBar),
        BOOL_PROPERTY(FullScreen),
        {"Navigate2",
         WebBrowserDispid::Navigate2,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x4C, 0x4C, 0x4C, 0x4C, 0x4C},
         [](CWebBrowser& b, Inputs& in) {
             b.Navigate2(in.V(0), in.V(1), in.V(2), in.V(3), in.V(4));
             return Returned();
         }},
        {"QueryStatusWB",
         WebBrowserDispid::QueryStatusWB,
         DISPATCH_METHOD,
         VT_I4,
         {0x03},
         [](CWebBrowser& b, Inputs&) { return R(b.QueryStatusWB(kLong)); }},
        {"ExecWB",
         WebBrowserDispid::ExecWB,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x03, 0x03, 0x4C, 0x4C},
         [](CWebBrowser& b, Inputs& in) {
             // Two LONGs side by side get 700 and 701, so swapping them would be noticed. The
             // references start at V(2) because of their positions.
             b.ExecWB(kLong, kLong + 1, in.V(2), in.V(3));
             return Returned();
         }},
        {"ShowBrowserBar",
         WebBrowserDispid::ShowBrowserBar,
         DISPATCH_METHOD,
         VT_EMPTY,
         {0x4C, 0x4C, 0x4C},
         [](CWebBrowser& b, Inputs& in) {
             b.ShowBrowserBar(in.V(0), in.V(1), in.V(2));
             return Returned();
         }},
        GET(ReadyState, VT_I4),
        BOOL_PROPERTY(Offline),
        BOOL_PROPERTY(Silent),
        BOOL_PROPERTY(RegisterAsBrowser),
        BOOL_PROPERTY(RegisterAsDropTarget),
        BOOL_PROPERTY(TheaterMode),
        BOOL_PROPERTY(AddressBar),
        BOOL_PROPERTY(Resizable),
    };
    return cases;
}

const RECT kRect = {10, 20, 310, 220};

class WebBrowserDispatch : public ::testing::Test {
protected:
    // Declared before the browser and so destroyed after it: the browser can still take down its
    // control while the recording side exists.
    RecordingControlScope control{CWebBrowser::GetClsid()};
    CWebBrowser browser;
};

// What the members call, taken from the calls the control receives: every identifier of the interface is
// reached, and the 64 members are 64 different calls, 16 methods, 31 property gets and 17 property puts.
TEST_F(WebBrowserDispatch, MembersReachEveryIdentifierOfTheInterfaceInItsKinds) {
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD, kRect, nullptr, 7));
    for (const Case& c : Cases()) {
        // GetProperty returns a variant, which can carry many types; text is chosen so that there
        // is a string to own. Other rows are answered in their own type.
        control.recorder.answerType = c.ret == VT_VARIANT ? static_cast<VARTYPE>(VT_BSTR) : c.ret;
        Inputs in;
        Returned r = c.call(browser, in);
        // Frees the string from GetProperty; for the other rows the variant is empty and this does
        // nothing.
        VariantClear(&r.variant);
    }
    std::set<std::pair<DISPID, WORD>> calls;
    std::set<DISPID> ids;
    std::map<WORD, int> kinds;
    for (const qztest::RecordedCall& call : control.recorder.calls) {
        // Only a pair not seen before raises the count, so a member sent with another's identifier
        // and kind would leave the totals short.
        if (calls.insert({call.id, call.flags}).second) {
            ++kinds[call.flags];
        }
        ids.insert(call.id);
    }
    EXPECT_EQ(control.recorder.calls.size(), 64u);
    EXPECT_EQ(calls.size(), 64u);
    EXPECT_EQ(kinds[DISPATCH_METHOD], 16);
    EXPECT_EQ(kinds[DISPATCH_PROPERTYGET], 31);
    EXPECT_EQ(kinds[DISPATCH_PROPERTYPUT], 17);
    std::set<DISPID> table;
    for (const tagWebBrowserDispid& entry : kWebBrowserDispids) {
        // insert reports false for a value already there. Together with the final comparison this
        // makes table and members agree in both directions: no identifier left unreached and none
        // outside the table.
        EXPECT_TRUE(table.insert(entry.id).second) << entry.name << ": an identifier given twice";
        EXPECT_EQ(ids.count(entry.id), 1u) << entry.name << " is reached by no member";
    }
    EXPECT_EQ(ids, table);
}

TEST_F(WebBrowserDispatch, EachMemberIsOneCallWithItsIdentifierKindTypesAndArguments) {
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD | WS_VISIBLE, kRect, nullptr, 7));
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // What Create or an earlier row recorded must not count here.
        control.recorder.calls.clear();
        control.recorder.answerType = c.ret == VT_VARIANT ? static_cast<VARTYPE>(VT_BSTR) : c.ret;
        // Back to one reference before the call, so the 2 expected further down is this reference
        // plus the one handed to the caller.
        control.recorder.answerObject.refs = 1;
        Inputs in;
        const BSTR byValueText = in.byValue.bstrVal;
        Returned r = c.call(browser, in);

        ASSERT_EQ(control.recorder.calls.size(), 1u);
        const qztest::RecordedCall& call = control.recorder.calls[0];
        EXPECT_EQ(call.id, c.id);
        EXPECT_EQ(call.flags, c.kind);
        EXPECT_EQ(call.hasResultSlot, c.ret != VT_EMPTY);
        // Automation requires the new value of a property put to be a named argument with the
        // identifier DISPID_PROPERTYPUT; the other kinds here have only positional arguments.
        if (c.kind == DISPATCH_PROPERTYPUT) {
            EXPECT_EQ(call.cNamedArgs, 1u);
            EXPECT_EQ(call.namedArg, DISPID_PROPERTYPUT);
        } else {
            EXPECT_EQ(call.cNamedArgs, 0u);
        }
        ASSERT_EQ(call.args.size(), c.parms.size());
        for (size_t p = 0; p < c.parms.size(); ++p) {
            SCOPED_TRACE(p);
            const VARIANT& arg = call.args[p];
            switch (c.parms[p]) {
            case 0x03:
                EXPECT_EQ(arg.vt, VT_I4);
                EXPECT_EQ(arg.lVal, kLong + static_cast<LONG>(c.kind == DISPATCH_PROPERTYPUT ? 0 : p));
                break;
            case 0x0B:
                EXPECT_EQ(arg.vt, VT_BOOL);
                EXPECT_EQ(arg.boolVal, VARIANT_TRUE);
                break;
            case 0x0E:
                EXPECT_EQ(arg.vt, VT_BSTR);
                EXPECT_EQ(call.texts[p], kText);
                break;
            case 0x0C: // the caller's variant itself: same string, not a copy
                EXPECT_EQ(arg.vt, VT_BSTR);
                EXPECT_EQ(arg.bstrVal, byValueText);
                break;
            case 0x43:
                EXPECT_EQ(arg.vt, VT_I4 | VT_BYREF);
                EXPECT_EQ(arg.plVal, &in.longs[p]);
                EXPECT_EQ(in.longs[p], static_cast<LONG>(1000 + p)); // the control's write reached the caller
                break;
            case 0x4C:
                EXPECT_EQ(arg.vt, VT_VARIANT | VT_BYREF);
                // The very address the caller gave, so the control's 2000 + p lands in the
                // caller's variable: Navigate leaves 2001 to 2004 in vars[1] to vars[4] and
                // vars[0] empty.
                EXPECT_EQ(arg.pvarVal, &in.vars[p]);
                EXPECT_EQ(in.vars[p].vt, VT_I4);
                EXPECT_EQ(in.vars[p].lVal, static_cast<LONG>(2000 + p));
                break;
            default:
                // Catches a row whose code has no check above.
                ADD_FAILURE() << "unknown code";
            }
        }
        // The by-value variant is handed on untouched: still the caller's, string intact.
        EXPECT_EQ(in.byValue.vt, VT_BSTR);
        EXPECT_EQ(in.byValue.bstrVal, byValueText);
        EXPECT_STREQ(CString(static_cast<LPCWSTR>(in.byValue.bstrVal)), "kept");

        switch (c.ret) {
        case VT_EMPTY:
            EXPECT_EQ(r.vt, VT_EMPTY);
            break;
        case VT_I4:
            EXPECT_EQ(r.number, kAnswerLong);
            break;
        case VT_BOOL:
            // Compared with TRUE itself: a VARIANT_TRUE passed through unconverted would be -1 and
            // fail.
            EXPECT_EQ(r.number, TRUE);
            break;
        case VT_BSTR:
            EXPECT_STREQ(r.text, kAnswerText);
            break;
        case VT_DISPATCH:
            // The reference the control gave passes to the caller: none added, none released.
            EXPECT_EQ(r.object, &control.recorder.answerObject);
            EXPECT_EQ(control.recorder.answerObject.refs, 2u);
            break;
        case VT_VARIANT:
            // Fatal, since reading bstrVal is only valid when the variant holds a string.
            ASSERT_EQ(r.variant.vt, VT_BSTR);
            EXPECT_STREQ(CString(static_cast<LPCWSTR>(r.variant.bstrVal)), kAnswerText);
            VariantClear(&r.variant);
            break;
        }
    }
}

TEST_F(WebBrowserDispatch, EveryMemberThrowsWithoutAControlBeforeCreateAndAfterDestroy) {
    // Phase 0 is a browser that never had a control, phase 1 one whose control has been destroyed.
    // The table runs in both, 2 x 64 = 128 calls, with the same code expected.
    for (int phase = 0; phase < 2; ++phase) {
        if (phase == 1) {
            ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD, kRect, nullptr, 1));
            ASSERT_TRUE(browser.DestroyWindow());
            EXPECT_EQ(control.liveSites, 0);
        }
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + (phase ? " after destroy" : " before create"));
            Inputs in;
            try {
                Returned r = c.call(browser, in);
                ADD_FAILURE() << "no exception";
                VariantClear(&r.variant);
            } catch (COleDispatchException* e) {
                EXPECT_EQ(e->m_scError, CO_E_OBJNOTCONNECTED);
                // The library throws exceptions by pointer, so the handler owns the object and
                // frees it with Delete.
                e->Delete();
            }
        }
    }
    // Shows that the members threw by themselves and nothing was sent to the recorder.
    EXPECT_TRUE(control.recorder.calls.empty());
}

TEST_F(WebBrowserDispatch, FailedCallsThrowWithTheControlsCodeAndDescription) {
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD, kRect, nullptr, 1));
    // An ordinary failure is passed on as the code, with no description. DISP_E_EXCEPTION says
    // that the details are in the exception record: its code E_NOTIMPL replaces the answer, but a
    // code of 0 says nothing and DISP_E_EXCEPTION itself is kept, with the description in both
    // cases.
    struct Failure {
        HRESULT answer;
        SCODE exceptionCode;
        const char* description;
        SCODE expected;
        const char* expectedDescription;
    } const failures[] = {
        {DISP_E_MEMBERNOTFOUND, 0, nullptr, DISP_E_MEMBERNOTFOUND, ""},
        {E_FAIL, 0, nullptr, E_FAIL, ""},
        {DISP_E_EXCEPTION, E_NOTIMPL, "not implemented here", E_NOTIMPL, "not implemented here"},
        {DISP_E_EXCEPTION, 0, "no code given", DISP_E_EXCEPTION, "no code given"},
    };
    for (const Failure& f : failures) {
        control.recorder.failWith = f.answer;
        control.recorder.exceptionCode = f.exceptionCode;
        control.recorder.description = f.description;
        control.recorder.answerType = VT_BSTR;
        try {
            browser.get_LocationURL(); // a string member: its temporary goes on this path too
            ADD_FAILURE() << "no exception for " << std::hex << f.answer;
        } catch (COleDispatchException* e) {
            EXPECT_EQ(e->m_scError, f.expected);
            EXPECT_STREQ(e->m_strDescription, f.expectedDescription);
            e->Delete();
        }
    }
}

TEST_F(WebBrowserDispatch, ResultsOfAnotherTypeAreConvertedOrRefused) {
    ASSERT_TRUE(browser.Create(nullptr, "browser", WS_CHILD, kRect, nullptr, 1));
    control.recorder.answerType = VT_BOOL; // a boolean where a LONG is expected converts
    // VARIANT_TRUE is -1, and the conversion to a LONG keeps that value.
    EXPECT_EQ(browser.get_ToolBar(), -1);
    control.recorder.answerType = VT_BSTR; // text where a LONG is expected does not
    try {
        browser.get_ReadyState();
        ADD_FAILURE() << "no exception";
    } catch (COleDispatchException* e) {
        EXPECT_EQ(e->m_scError, DISP_E_TYPEMISMATCH);
        e->Delete();
    }
    control.recorder.answerType = VT_EMPTY; // nothing where text is expected: empty text
    EXPECT_TRUE(browser.get_Name().IsEmpty());
}

TEST_F(WebBrowserDispatch, CreateOperationsPassTheClassIdentifierAndTheirArguments) {
    CFile stream;
    BSTR key = CString("licence").AllocSysString();
    CCreateContext context;

    ASSERT_TRUE(browser.Create("IgnoredClass", "first", WS_CHILD | WS_VISIBLE, kRect, nullptr, 11, &context));
    // Copied because the next Create overwrites the record.
    const qztest::CreateRecord seven = control.created;
    browser.DestroyWindow();
    // Neither the class name nor the creation context may make a difference: both calls are
    // checked against the same expectations below.
    ASSERT_TRUE(browser.Create("OtherClass", "first", WS_CHILD | WS_VISIBLE, kRect, nullptr, 11, nullptr));
    const qztest::CreateRecord sevenAgain = control.created;
    browser.DestroyWindow();
    // This form takes no class name and adds a persistence file, a storage flag and a licence key.
    ASSERT_TRUE(browser.Create("eight", WS_CHILD, kRect, nullptr, 12, &stream, TRUE, key));
    const qztest::CreateRecord eight = control.created;
    EXPECT_EQ(control.created.count, 3);

    for (const qztest::CreateRecord* r : {&seven, &sevenAgain}) {
        EXPECT_EQ(r->params.pClsid, &CWebBrowser::GetClsid()); // the one record, not a copy
        EXPECT_EQ(r->windowName, "first");
        EXPECT_EQ(r->params.dwStyle, WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(std::memcmp(&r->params.rect, &kRect, sizeof kRect), 0);
        EXPECT_EQ(r->params.nID, 11u);
        EXPECT_EQ(r->params.pPersist, nullptr);
        EXPECT_EQ(r->params.bStorage, FALSE);
        EXPECT_EQ(r->params.bstrLicKey, nullptr);
        EXPECT_EQ(r->params.pWndOwner, &browser);
    }
    EXPECT_EQ(eight.params.pClsid, &CWebBrowser::GetClsid());
    EXPECT_EQ(eight.windowName, "eight");
    EXPECT_EQ(eight.params.nID, 12u);
    EXPECT_EQ(eight.params.pPersist, &stream);
    EXPECT_EQ(eight.params.bStorage, TRUE);
    // The same pointer, not equal text: the key is handed on as it is and remains the test's to
    // free at the end.
    EXPECT_EQ(eight.params.bstrLicKey, key);
    browser.DestroyWindow();
    SysFreeString(key);
}

TEST_F(WebBrowserDispatch, FailedCreationLeavesNoControl) {
    // Makes the recording side refuse; the browser must then keep no site, so that later calls
    // report a missing control.
    control.failCreate = true;
    EXPECT_FALSE(browser.Create(nullptr, "browser", WS_CHILD, kRect, nullptr, 1));
    EXPECT_EQ(browser.GetControlSite(), nullptr);
    EXPECT_EQ(DispatchCodeOf([&] { browser.get_Busy(); }), CO_E_OBJNOTCONNECTED);
}

TEST(WebBrowserClass, ClassIdentifierIsOneRecordWithTheBrowsersValue) {
    const CLSID expected = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
    CWebBrowser a, b;
    // Addresses are compared, not values: a getter that returned a fresh copy would fail here and
    // in the creation test above, which looks for this same address.
    EXPECT_EQ(&a.GetClsid(), &b.GetClsid());
    EXPECT_EQ(&CWebBrowser::GetClsid(), &a.GetClsid());
    EXPECT_TRUE(IsEqualGUID(CWebBrowser::GetClsid(), expected));
}

TEST(WebBrowserClass, RuntimeClassCreatesABrowserWithoutAWindowByRecordAndByName) {
    const CRuntimeClass* record = RUNTIME_CLASS(CWebBrowser);
    EXPECT_STREQ(record->m_lpszClassName, "CWebBrowser");
    EXPECT_EQ(record->m_nObjectSize, static_cast<int>(sizeof(CWebBrowser)));
    // 0xFFFF is the schema of a class that can be created dynamically but not serialized.
    EXPECT_EQ(record->m_wSchema, 0xFFFFu);
    EXPECT_EQ(record->GetBaseClass(), RUNTIME_CLASS(CWnd));
    EXPECT_EQ(record->m_pNextClass, nullptr);
    EXPECT_EQ(record->m_pClassInit, nullptr);
    EXPECT_EQ(record, &CWebBrowser::classCWebBrowser);

    EXPECT_EQ(CRuntimeClass::FromName("CWebBrowser"), record);
    // Three ways to make an object: the class's static function, its record, and a lookup by name.
    // The objects come from the heap, and the loop deletes each one.
    for (CObject* object :
         {CWebBrowser::CreateObject(), record->CreateObject(), CRuntimeClass::CreateObject("CWebBrowser")}) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), record);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CWnd)));
        auto* browser = static_cast<CWebBrowser*>(object);
        EXPECT_EQ(browser->m_hWnd, nullptr);
        EXPECT_EQ(DispatchCodeOf([&] { browser->get_Visible(); }), CO_E_OBJNOTCONNECTED);
        delete object;
    }
}

} // namespace
