// Starts a drag of files as another program would, for the user-flow scripts:
//
//   drag_files PATH...
//
// shows a small window titled "Corvel flow drag source" at the screen's top left; a left
// button pressed on it starts an OLE drag of the paths (copy, move and link offered) that
// lasts while the button is held, so that xdotool can carry it to a target and let go.
// Prints "effect N" with the drop effect the target chose and ends: 0 when something was
// dropped, 1 when the drag was cancelled or refused, 2 for bad arguments.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// wmain fills the paths before the window exists and GetData reads them during the drag.
// windowProc stores the outcome in the other two, which wmain reports after its message loop;
// their initial values stand for a run without a drop.
std::vector<std::wstring> g_paths;
DWORD g_effect = DROPEFFECT_NONE;
bool g_dropped = false;

// Every call the system makes here stays inside: nothing unwinds into OLE.
class FileData : public IDataObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        // Both interfaces answer with the same pointer, and the caller gets a counted reference;
        // for other ids the out pointer is cleared.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only reported: reaching zero deletes nothing, since the object is a local
    // variable that outlasts DoDragDrop.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; } // lives on main's stack

    // Builds a new CF_HDROP block on each call: a DROPFILES header, then the paths, each ended by
    // a null, and one more null to close the list.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK || !medium)
            return DV_E_FORMATETC;
        // Starts at 1 for the closing null. Paths of 4 and 5 characters give 1 + 5 + 6 = 12 units,
        // 24 bytes after the header.
        size_t units = 1;
        for (const std::wstring& path : g_paths)
            units += path.size() + 1;
        // GHND gives movable, zeroed memory, so the header fields not set below are zero.
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
        if (!block)
            return E_OUTOFMEMORY;
        auto* files = static_cast<DROPFILES*>(GlobalLock(block));
        // The offset from the start of the block to the first path, which is why the text begins
        // directly behind the header.
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        auto* text = reinterpret_cast<wchar_t*>(files + 1);
        for (const std::wstring& path : g_paths) {
            std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
            text += path.size() + 1;
        }
        *text = 0;
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object, the block passes to the receiver, who frees it through
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // The medium is tested as a bit, because a caller may accept several kinds in one request.
        if (!format || format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        // Offers the one format that QueryGetData accepts; the two have to stay in step.
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ULONG m_refs = 1;
};

class Source : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    // Escape is tested first, so it cancels even while the button is held. Otherwise the left
    // button alone decides: held continues the drag, released drops.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ULONG m_refs = 1;
};

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        FileData data;
        Source source;
        // Runs its own message loop and returns only when the drag is over, so both local objects
        // live long enough.
        HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &g_effect);
        // A cancelled drag also returns a success code, hence the comparison with the exact drop
        // code; a drop with no effect does not count either.
        g_dropped = result == DRAGDROP_S_DROP && g_effect != DROPEFFECT_NONE;
        // Sends WM_DESTROY, which posts the quit message and ends the loop in wmain: one drag per
        // run.
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Makes the paths absolute, since the target program may have another current directory.
    for (int i = 1; i < argc; ++i) {
        wchar_t full[MAX_PATH] = {};
        if (!GetFullPathNameW(argv[i], MAX_PATH, full, nullptr))
            return 2;
        g_paths.push_back(full);
    }
    if (g_paths.empty())
        return 2;
    // DoDragDrop needs OLE initialized on the thread that calls it, here the one that also runs
    // the window.
    if (FAILED(OleInitialize(nullptr)))
        return 1;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    windowClass.lpszClassName = L"CorvelFlowDragSource";
    RegisterClassW(&windowClass);
    // Topmost, so that ordinary windows do not cover the spot to press: a press at 60,60 lands in
    // its middle.
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"Corvel flow drag source", WS_POPUP | WS_VISIBLE, 0,
                        0, 120, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    MSG message;
    // Zero means quit and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    OleUninitialize();
    // The number is the DROPEFFECT value: 1 for copy, 2 for move, 4 for link.
    std::printf("effect %lu\n", g_effect);
    std::fflush(stdout);
    return g_dropped ? 0 : 1;
}
