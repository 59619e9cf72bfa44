/*
 * Puts data objects on the OLE clipboard and reads them back. put gives OLE the object's adapter
 * and then makes that adapter the owner of the object, while m_current keeps one reference to what
 * was put last. get walks the formats the receiving object accepts and passes the first one it can
 * fetch and store to that object's own adapter. clear turns data still on the clipboard into plain
 * clipboard contents, and the destructor calls it before dropping m_current.
 */
#include "corvel/widgets/afClipboard.h"

#include "WidgetsLog.h"
#include "corvel/widgets/afDataObject.h"
#include "zem/log/LogManager.h"

#include <ole2.h>

namespace corvel {
namespace {

// The first afClipboard built while none is registered; a second one leaves it alone and is not
// promoted when the first ends.
afClipboard* liveClipboard = nullptr;

void logPutFailure(HRESULT result) {
    const wchar_t* text = nullptr;
    switch (result) {
    case CLIPBRD_E_CANT_OPEN:
        text = L"afClipboard::put: The OpenClipboard function used within OleSetClipboard failed. "
               L"(CLIPBRD_E_CANT_OPEN)\n";
        break;
    case CLIPBRD_E_CANT_EMPTY:
        text = L"afClipboard::put: The EmptyClipboard function used within OleSetClipboard failed. "
               L"(CLIPBRD_E_CANT_EMPTY)\n";
        break;
    case CLIPBRD_E_CANT_CLOSE:
        text = L"afClipboard::put: The CloseClipboard function used within OleSetClipboard failed. "
               L"(CLIPBRD_E_CANT_CLOSE)\n";
        break;
    case CLIPBRD_E_CANT_SET:
        text = L"afClipboard::put: The SetClipboardData function used within OleSetClipboard failed. "
               L"(CLIPBRD_E_CANT_SET)\n";
        break;
    default:
        return;
    }
    zem::logMessage(1, WIDGETS_LOG_SOURCE, text);
}

DWORD mediumFor(uint16_t format) {
    switch (format) {
    case CF_BITMAP:
        return TYMED_GDI;
    case CF_METAFILEPICT:
        return TYMED_MFPICT;
    case CF_ENHMETAFILE:
        return TYMED_ENHMF;
    default:
        return TYMED_HGLOBAL;
    }
}

// Asks the clipboard for one format; a bitmap refused as a GDI handle is asked again as
// global memory.
bool fetch(IDataObject* clipboard, uint16_t format, FORMATETC& request, STGMEDIUM& medium) {
    // lindex -1 asks for the whole content. On success request holds the tymed that worked, and
    // the caller passes it on to SetData.
    request = FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, mediumFor(format)};
    if (SUCCEEDED(clipboard->GetData(&request, &medium)))
        return true;
    if (format != CF_BITMAP)
        return false;
    request.tymed = TYMED_HGLOBAL;
    return SUCCEEDED(clipboard->GetData(&request, &medium));
}

} // namespace

afClipboard::afClipboard() {
    if (!liveClipboard)
        liveClipboard = this;
}

afClipboard::~afClipboard() {
    clear();
    if (m_current)
        m_current->Release();
    if (liveClipboard == this)
        liveClipboard = nullptr;
}

afClipboard* afClipboard::getInstance() {
    return liveClipboard;
}

bool afClipboard::put(std::unique_ptr<afDataObject> object) {
    if (!object)
        return false;
    IDataObject* adapter = object->getAdapter();
    HRESULT result = OleSetClipboard(adapter);
    if (FAILED(result)) {
        logPutFailure(result);
        return false;
    }
    // m_current needs its own reference, taken before handOverToAdapter drops the one the data
    // object held. The earlier adapter is let go only after OleSetClipboard has succeeded, so a
    // failed put leaves m_current as it was.
    adapter->AddRef();
    if (m_current)
        m_current->Release();
    m_current = adapter;
    afDataObject::handOverToAdapter(std::move(object));
    return true;
}

bool afClipboard::get(afDataObject* object) {
    if (!object)
        return false;
    IDataObject* clipboard = nullptr;
    if (FAILED(OleGetClipboard(&clipboard)) || !clipboard) {
        zem::logMessage(1, WIDGETS_LOG_SOURCE, L"afClipboard::get(): Failed to get data from the clipboard.\n");
        return false;
    }
    bool stored = false;
    // The order of getFormats is the order of preference: a format that cannot be fetched or
    // stored passes the turn to the next.
    for (uint16_t format : object->getFormats(afDataObject::SET)) {
        if (!IsClipboardFormatAvailable(format))
            continue;
        FORMATETC request;
        STGMEDIUM medium{};
        if (!fetch(clipboard, format, request, medium))
            continue;
        // The adapter releases the medium whether it stores it or not.
        if (FAILED(object->getAdapter()->SetData(&request, &medium, TRUE))) {
            zem::logMessage(1, WIDGETS_LOG_SOURCE, L"afClipboard::get: Failed to set data in IDataObject\n");
            continue;
        }
        stored = true;
        break;
    }
    clipboard->Release();
    return stored;
}

bool afClipboard::isFormatAvailable(uint16_t format) {
    if (IsClipboardFormatAvailable(format))
        return true;
    return format == CF_BITMAP && IsClipboardFormatAvailable(CF_DIB);
}

void afClipboard::clear() {
    // OleIsCurrentClipboard answers S_FALSE, a success code, when other data has replaced ours, so
    // only S_OK will do. Flushing renders the data onto the clipboard and makes OLE release the
    // adapter, so the contents outlive the program.
    if (!m_current || OleIsCurrentClipboard(m_current) != S_OK)
        return;
    if (FAILED(OleFlushClipboard()))
        zem::logMessage(1, WIDGETS_LOG_SOURCE, L"afClipboard::clear(): OleFlushClipboard() failed.\n");
}

afClipboardRing* afClipboard::getRing() {
    if (!m_ring)
        m_ring.reset(new afClipboardRing);
    return m_ring.get();
}

} // namespace corvel
