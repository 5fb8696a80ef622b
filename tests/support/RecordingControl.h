// A control for tests: registered under a class identifier in the control factory table, it records every
// dispatch call it receives and answers with fixed values. By-reference arguments are written (a LONG
// becomes 1000 + its position, an empty variant VT_I4 2000 + its position), so tests see what reached the
// caller's variables. It has no window of its own unless the parent has one to put it in.
#pragma once

#include "classlib/internal/ControlSite.h"

#include <string>
#include <vector>

namespace qztest {

constexpr LONG kAnswerLong = 4242;
constexpr char kAnswerText[] = "answer text";

struct RecordedCall {
    DISPID id;
    WORD flags;
    bool hasResultSlot;
    std::vector<VARIANT> args;      // in declaration order, bytes as received (before any write-back)
    std::vector<std::string> texts; // the text of each VT_BSTR argument, "" otherwise
    std::vector<VARIANT> pointees;  // what each by-reference variant pointed at during the call
    UINT cNamedArgs;
    DISPID namedArg;
};

// The system's interface declarations have public non-virtual destructors; these objects are never deleted
// through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A counted object for interface results.
class CountedDispatch : public IDispatch {
public:
    virtual ~CountedDispatch() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; } // lives on the test's stack
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    ULONG refs = 1;
};

class Recorder : public CountedDispatch {
public:
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override;

    std::vector<RecordedCall> calls;
    HRESULT failWith = S_OK; // answer this instead of succeeding
    SCODE exceptionCode = 0; // with DISP_E_EXCEPTION: the record's scode
    const char* description = nullptr;
    VARTYPE answerType =
        VT_EMPTY; // what a result slot receives: VT_I4, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_EMPTY
    CountedDispatch answerObject;
};

#pragma GCC diagnostic pop

// The factory's view of what CreateControl passed.
struct CreateRecord {
    int count = 0;
    AFX_CONTROL_CREATE_PARAMS params{};
    std::string windowName;
};

// Installs the recording control under clsid for the life of the object (and puts the old factory back).
class RecordingControlScope {
public:
    explicit RecordingControlScope(REFCLSID clsid);
    ~RecordingControlScope();

    Recorder recorder;
    CreateRecord created;
    bool failCreate = false;
    RECT lastMove{-1, -1, -1, -1};
    int liveSites = 0;

    static RecordingControlScope* current;

private:
    CLSID m_clsid;
    AFX_CONTROL_FACTORY m_previous;
};

} // namespace qztest
