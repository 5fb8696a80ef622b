// The class library's own OLE container on Windows: a client site, an in-place site and an in-place frame,
// enough to create a control with CoCreateInstance, initialise it, activate it in place as a child of the
// parent window, and reach its dispatch interface.
//
// The control's window is subclassed for one message: WM_NCDESTROY, which tells the window object that the
// window went with its parent. The site's own teardown takes the subclass off first, so that only a
// destruction from outside is reported.
#include "Quorvel_Zunta/classlib/File.h"
#include "classlib/internal/RefCounted.h"
#include "classlib/internal/WndPlatform.h"

#include <vector>

namespace {

// Names of the two window properties that tie a control's window to its COleHostedControl and to
// the window procedure it had before. SubclassProc is static and finds both through them.
const char kSiteProp[] = "Quorvel_Zunta_Site";
const char kProcProp[] = "Quorvel_Zunta_Proc";

class COleHostedControl;

// The COM side of the container, one per hosted control.
class CContainerSite final
    : public qz::com_internal::RefCounted<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame> {
public:
    CContainerSite(HWND hWndParent, const RECT& rect) : m_hWndParent(hWndParent), m_rect(rect) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) {
            *ppv = static_cast<IOleClientSite*>(this);
        } else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite)) {
            *ppv = static_cast<IOleInPlaceSite*>(this);
        } else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame)) {
            *ppv = static_cast<IOleInPlaceFrame*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override {
        if (ppmk) {
            *ppmk = nullptr;
        }
        return E_NOTIMPL;
    }
    // The site offers no enclosing container object. The out pointer is cleared as well, since a
    // COM caller may look at it after a failure.
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) override {
        if (ppContainer) {
            *ppContainer = nullptr;
        }
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override {
        if (!phwnd) {
            return E_POINTER;
        }
        *phwnd = m_hWndParent;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    // Tells the control where it goes as it activates. The site acts as its own frame, and the
    // reference added for ppFrame is the caller's to release. There is no separate document
    // window, so ppDoc gets null, which stands for the frame and document window being the same.
    // Position and clip rectangle are equal, so the control is not clipped further than its own
    // area.
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                               LPRECT lprcPosRect, LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo) override {
        if (ppFrame) {
            *ppFrame = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
        }
        if (ppDoc) {
            *ppDoc = nullptr;
        }
        if (lprcPosRect) {
            *lprcPosRect = m_rect;
        }
        if (lprcClipRect) {
            *lprcClipRect = m_rect;
        }
        if (lpFrameInfo) {
            lpFrameInfo->fMDIApp = FALSE;
            lpFrameInfo->hwndFrame = m_hWndParent;
            lpFrameInfo->haccel = nullptr;
            lpFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    // The control asks for a new place. The site grants it by recording the rectangle and handing
    // it back through SetObjectRects, which is the call that lets the control move. Until Init has
    // supplied the in-place object the rectangle is only recorded.
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) override {
        if (lprcPosRect) {
            m_rect = *lprcPosRect;
            if (m_pInPlace) {
                m_pInPlace->SetObjectRects(&m_rect, &m_rect);
            }
        }
        return S_OK;
    }

    // IOleInPlaceUIWindow
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

    // IOleInPlaceFrame
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the keystroke was not used here, which leaves it to the control.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& Rect() const { return m_rect; }
    // Takes no reference. The hosted control must clear the pointer before it releases the object,
    // because the site may still be referenced, and called, by the control after that.
    void SetInPlaceObject(IOleInPlaceObject* p) { m_pInPlace = p; }

private:
    HWND m_hWndParent;
    RECT m_rect;
    IOleInPlaceObject* m_pInPlace = nullptr; // borrowed from the hosted control
};

// Reads a whole file into a stream on global memory.
IStream* StreamFromFile(CFile* pFile) {
    const ULONGLONG length = pFile->GetLength();
    // The limit keeps the length within the UINT that Read takes, so the cast below cannot cut it
    // off.
    if (length > 0x7FFFFFFF) {
        return nullptr;
    }
    // An empty file still gets one byte, because a movable block of size zero is created in the
    // discarded state and could not be locked.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length ? length : 1));
    if (!memory) {
        return nullptr;
    }
    void* bytes = GlobalLock(memory);
    pFile->Seek(0, CFile::begin);
    const UINT read = pFile->Read(bytes, static_cast<UINT>(length));
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE makes the stream the owner of the memory: releasing the stream frees it. Only when no
    // stream came about does the block have to be freed here.
    if (read != length || FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    ULARGE_INTEGER size;
    size.QuadPart = length;
    // A stream on global memory takes its size from the block, which may be larger than asked for.
    // Setting the size cuts it to the file's length, for instance from the one spare byte back to
    // 0 for an empty file.
    stream->SetSize(size);
    return stream;
}

// Owns one control from creation to shutdown. Init runs once after construction and fills the
// interface pointers step by step; whatever it managed to fill before a failure is taken down by
// the destructor, which tests each pointer.
class COleHostedControl final : public COleControlSite {
public:
    explicit COleHostedControl(CWnd* pOwner) : COleControlSite(pOwner) {}

    // Shutdown goes from the outside in. The subclass comes off first, because deactivation may
    // destroy the window and that must not be reported as a loss from outside. The control is then
    // deactivated, closed and parted from its site while the references are still held. The site's
    // borrowed pointer is cleared before the in-place object is released, and the references go
    // last.
    ~COleHostedControl() override {
        Unsubclass();
        if (m_pInPlace) {
            m_pInPlace->InPlaceDeactivate();
        }
        if (m_pObject) {
            m_pObject->Close(OLECLOSE_NOSAVE);
            m_pObject->SetClientSite(nullptr);
        }
        if (m_pSite) {
            m_pSite->SetInPlaceObject(nullptr);
        }
        if (m_pDispatch) {
            m_pDispatch->Release();
        }
        if (m_pInPlace) {
            m_pInPlace->Release();
        }
        if (m_pObject) {
            m_pObject->Release();
        }
        if (m_pSite) {
            m_pSite->Release();
        }
    }

    // Creates, sites, loads and activates the control, in that order. On false the object is fit
    // only for deletion, which AfxCreateOleControlSite does.
    bool Init(const AFX_CONTROL_CREATE_PARAMS& params) {
        HWND parent = params.pParentWnd ? params.pParentWnd->m_hWnd : nullptr;
        if (!parent) {
            return false;
        }
        // OLE stays initialised on the window thread from its first control on.
        static thread_local HRESULT init = OleInitialize(nullptr);
        // The result is kept per thread, so a failure refused here also refuses every later
        // control on the same thread without another attempt.
        if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
            return false;
        }
        m_pSite = new CContainerSite(parent, params.rect);
        if (!CreateObject(params)) {
            return false;
        }
        // The site is set before the control is loaded, so that a control which consults its site
        // while loading finds one.
        if (FAILED(m_pObject->SetClientSite(static_cast<IOleClientSite*>(m_pSite)))) {
            return false;
        }
        if (!Load(params)) {
            return false;
        }
        RECT rect = params.rect;
        // Activation makes the control create its window inside the parent. During this call it
        // comes back to the site for the parent window and the rectangle.
        if (FAILED(m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_pSite),
                                     0, parent, &rect))) {
            return false;
        }
        // An in-place object is optional: without one the control has no known window and the
        // steps on m_hWnd are left out. The dispatch interface below is required, and its absence
        // fails the whole creation.
        if (FAILED(m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlace)))) {
            m_pInPlace = nullptr;
        }
        if (FAILED(m_pObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDispatch))) ||
            !m_pDispatch) {
            m_pDispatch = nullptr;
            return false;
        }
        if (m_pInPlace) {
            m_pSite->SetInPlaceObject(m_pInPlace);
            m_pInPlace->GetWindow(&m_hWnd);
            m_pInPlace->SetObjectRects(&rect, &rect);
        }
        if (m_hWnd) {
            // The control made its own window without knowing the requested style, so visibility,
            // the disabled state and the child identifier are applied afterwards.
            if (!(params.dwStyle & WS_VISIBLE)) {
                ::ShowWindow(m_hWnd, SW_HIDE);
            }
            if (params.dwStyle & WS_DISABLED) {
                ::EnableWindow(m_hWnd, FALSE);
            }
            SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(params.nID));
            Subclass();
        }
        return true;
    }

    HWND GetWindow() const override { return m_hWnd; }
    IDispatch* GetDispatch() const override { return m_pDispatch; }
    // The site's rectangle is updated first, so GetRect and a later GetWindowContext agree with
    // the place the control is being given.
    void MoveWindow(const RECT& rect) override {
        m_pSite->SetRect(rect);
        if (m_pInPlace) {
            m_pInPlace->SetObjectRects(&rect, &rect);
        } else if (m_hWnd) {
            ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        }
    }
    // Gives the rectangle last recorded by Init, MoveWindow or OnPosRectChange, not one measured
    // from the window.
    RECT GetRect() const override { return m_pSite->Rect(); }
    // The result tells whether there was a window to act on. It is not the earlier state that the
    // Windows function of the same name returns. ShowWindow below answers in the same way.
    BOOL EnableWindow(BOOL bEnable) override {
        return m_hWnd ? (::EnableWindow(m_hWnd, bEnable), TRUE) : FALSE;
    }
    BOOL IsWindowEnabled() const override { return m_hWnd ? ::IsWindowEnabled(m_hWnd) : TRUE; }
    BOOL ShowWindow(BOOL bShow) override {
        return m_hWnd ? (::ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE), TRUE) : FALSE;
    }
    // Reads the control's own style bit, so a control inside a hidden parent still counts as
    // visible; the Windows function would also look at the parents.
    BOOL IsWindowVisible() const override {
        return m_hWnd && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    }

private:
    // Leaves one reference in m_pObject on success and null on failure. With a licence key the
    // object must come from IClassFactory2, as CoCreateInstance has no way to pass a key; a class
    // without that factory then fails, with no second try without the key.
    bool CreateObject(const AFX_CONTROL_CREATE_PARAMS& params) {
        HRESULT hr;
        if (params.bstrLicKey) {
            IClassFactory2* factory = nullptr;
            hr = CoGetClassObject(*params.pClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory2,
                                  reinterpret_cast<void**>(&factory));
            if (SUCCEEDED(hr)) {
                hr = factory->CreateInstanceLic(nullptr, nullptr, IID_IOleObject, params.bstrLicKey,
                                                reinterpret_cast<void**>(&m_pObject));
                factory->Release();
            }
        } else {
            hr = CoCreateInstance(*params.pClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&m_pObject));
        }
        if (FAILED(hr)) {
            m_pObject = nullptr;
            return false;
        }
        return true;
    }

    // Initialises the control: from the persistence stream when one is given (a storage when bStorage),
    // otherwise as new.
    bool Load(const AFX_CONTROL_CREATE_PARAMS& params) {
        if (params.pPersist && params.bStorage) {
            IPersistStorage* persist = nullptr;
            // A storage can be loaded only through IPersistStorage, so a control lacking it fails
            // here rather than starting as new.
            if (FAILED(m_pObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) {
                return false;
            }
            bool ok = false;
            if (IStream* stream = StreamFromFile(params.pPersist)) {
                HGLOBAL memory = nullptr;
                ILockBytes* bytes = nullptr;
                IStorage* storage = nullptr;
                if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
                    SUCCEEDED(CreateILockBytesOnHGlobal(memory, FALSE, &bytes))) {
                    if (SUCCEEDED(StgOpenStorageOnILockBytes(
                            bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage))) {
                        ok = SUCCEEDED(persist->Load(storage));
                        storage->Release();
                    }
                    bytes->Release();
                }
                stream->Release();
            }
            persist->Release();
            return ok;
        }
        IPersistStreamInit* persist = nullptr;
        if (FAILED(m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
            return params.pPersist == nullptr; // nothing to initialise, unless a stream was meant for it
        }
        // Stays a failure if the file cannot be turned into a stream, so a control whose saved
        // state is unreadable is not passed off as loaded.
        HRESULT hr = E_FAIL;
        if (params.pPersist) {
            if (IStream* stream = StreamFromFile(params.pPersist)) {
                hr = persist->Load(stream);
                stream->Release();
            }
        } else {
            hr = persist->InitNew();
        }
        persist->Release();
        return SUCCEEDED(hr);
    }

    // Runs for each message to the control's window. Without a stored previous procedure it falls
    // back to the default one. With one, everything except WM_NCDESTROY for a known site goes
    // straight through.
    static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<COleHostedControl*>(GetPropA(hWnd, kSiteProp));
        auto previous = reinterpret_cast<WNDPROC>(GetPropA(hWnd, kProcProp));
        if (!previous) {
            return ::DefWindowProcA(hWnd, message, wParam, lParam);
        }
        if (message != WM_NCDESTROY || !self) {
            return CallWindowProcA(previous, hWnd, message, wParam, lParam);
        }
        // The window goes from outside (its parent went): let the control finish with it, then tell the
        // owner.
        self->Unsubclass();
        // The previous procedure was read at the top, so it is still at hand although Unsubclass
        // may have removed the property. The handle is cleared only now, since Unsubclass needs
        // it, and before the notification, so that the destructor no longer touches the dead
        // window. The result sits in a local for the same reason: self is gone by the return.
        const LRESULT result = CallWindowProcA(previous, hWnd, message, wParam, lParam);
        self->m_hWnd = nullptr;
        self->NotifyWindowGone(); // deletes self
        return result;
    }

    // Both properties are in place before the procedure is switched, because SubclassProc may be
    // called at once and would otherwise find no previous procedure to pass messages to.
    void Subclass() {
        SetPropA(m_hWnd, kSiteProp, this);
        SetPropA(m_hWnd, kProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)));
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
        m_subclassed = true;
    }

    // May be called repeatedly: the flag makes a second call do nothing. The old procedure is put
    // back only while ours is still the outermost. Otherwise writing it would cut off whoever
    // subclassed later, and the stored procedure has to stay because messages still pass through
    // SubclassProc.
    void Unsubclass() {
        if (!m_subclassed || !m_hWnd) {
            return;
        }
        m_subclassed = false;
        auto previous = reinterpret_cast<LONG_PTR>(GetPropA(m_hWnd, kProcProp));
        if (GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SubclassProc)) {
            SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, previous);
            RemovePropA(m_hWnd, kProcProp);
        }
        // Else someone subclassed after us; our procedure stays in the chain and passes messages through
        // (it finds no site).
        RemovePropA(m_hWnd, kSiteProp);
    }

    CContainerSite* m_pSite = nullptr;
    IOleObject* m_pObject = nullptr;
    // This and the other interface pointers each hold a reference that the destructor releases.
    IOleInPlaceObject* m_pInPlace = nullptr;
    IDispatch* m_pDispatch = nullptr;
    HWND m_hWnd = nullptr;
    bool m_subclassed = false;
};

} // namespace

// Returns a fully activated control, or null with everything undone. The pointer does not stay
// valid past the destruction of the control's window from outside, since that ends in the object's
// deletion.
COleControlSite* AfxCreateOleControlSite(const AFX_CONTROL_CREATE_PARAMS& params) {
    auto* site = new COleHostedControl(params.pWndOwner);
    if (!site->Init(params)) {
        delete site;
        return nullptr;
    }
    return site;
}
