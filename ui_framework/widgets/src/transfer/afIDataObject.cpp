/*
 * Answers OLE's data transfer calls by passing them on to an afDataObject. GetData checks the
 * request with QueryGetData, prepares a medium and lets GetDataHere fill it; SetData goes through
 * storeGlobal for global blocks and passes bitmap and metafile handles on directly. Calls that
 * reach the data object run inside comGuarded, so its exceptions become E_UNEXPECTED. The adapter
 * borrows the object until adoptObject makes it the owner, and from then on its own end is also
 * the object's.
 */
#include "transfer/afIDataObject.h"

#include "corvel/widgets/afDataObject.h"
#include "transfer/ComGuard.h"
#include "transfer/afIEnumFORMATETC.h"

#include <cstring>
#include <cwchar>

namespace corvel {
namespace {

// Releases a medium handed over with ownership on every way out of SetData.
class MediumRelease {
public:
    // Without the release flag the caller keeps the medium, so no pointer is held and the
    // destructor does nothing.
    MediumRelease(STGMEDIUM* medium, BOOL release) : m_medium(release ? medium : nullptr) {}
    ~MediumRelease() {
        if (m_medium)
            ReleaseStgMedium(m_medium);
    }

private:
    STGMEDIUM* m_medium;
};

size_t narrowLength(const void* block, size_t capacity) {
    const char* text = static_cast<const char*>(block);
    // For the 6 bytes "abc", zero, "xx" the length is 3; a block without a zero counts in full.
    const void* end = std::memchr(text, 0, capacity);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : capacity;
}

size_t wideLength(const void* block, size_t capacity) {
    // capacity is in bytes and the result in characters: 7 bytes are searched as 3 characters at
    // most.
    return wcsnlen(static_cast<const wchar_t*>(block), capacity / sizeof(wchar_t));
}

} // namespace

__afIDataObject::~__afIDataObject() {
    if (!m_ownedObject)
        return;
    // Cleared before the reset, as it would otherwise point at an object that is being destroyed.
    m_object = nullptr;
    // The data's destructor runs under the COM boundary's guard, as the release that ends
    // us comes from outside.
    comGuarded(L"__afIDataObject::Release()", [&] {
        m_ownedObject.reset();
        return S_OK;
    });
}

void __afIDataObject::adoptObject(std::unique_ptr<afDataObject> object) {
    // m_object stays as it is, so the object adopted must be the one this adapter was built for.
    m_ownedObject = std::move(object);
}

HRESULT STDMETHODCALLTYPE __afIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium)
        return E_INVALIDARG;
    return comGuarded(L"__afIDataObject::GetData()", [&]() -> HRESULT {
        HRESULT result = QueryGetData(format);
        if (FAILED(result))
            return result;
        // With no pUnkForRelease the receiver frees the medium itself through ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        medium->hGlobal = nullptr;
        switch (format->cfFormat) {
        case CF_BITMAP:
            medium->tymed = TYMED_GDI;
            break;
        case CF_METAFILEPICT:
            medium->tymed = TYMED_MFPICT;
            medium->hMetaFilePict = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 16);
            if (!medium->hMetaFilePict)
                return E_OUTOFMEMORY;
            break;
        case CF_ENHMETAFILE:
            medium->tymed = TYMED_ENHMF;
            break;
        default: {
            // getData is not told how large the block is, so this size must cover all it will
            // write.
            size_t size = m_object->getDataSize(format->cfFormat);
            if (size == 0) {
                zem::logMessage(1, WIDGETS_LOG_SOURCE, L"__IDataObject::GetData(): Invalid data size - can't be 0\n");
                return DV_E_FORMATETC;
            }
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
            if (!medium->hGlobal)
                return E_OUTOFMEMORY;
        }
        }
        // GetDataHere has its own guard, so even a getData that throws comes back as a failed
        // result and reaches the cleanup below. The handles of a medium share one union, so
        // hGlobal also names the metafile block; for the other media no block was allocated here.
        result = GetDataHere(format, medium);
        if (FAILED(result) && (medium->tymed == TYMED_HGLOBAL || medium->tymed == TYMED_MFPICT) && medium->hGlobal) {
            GlobalFree(medium->hGlobal);
            medium->hGlobal = nullptr;
        }
        return result;
    });
}

HRESULT STDMETHODCALLTYPE __afIDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium)
        return E_INVALIDARG;
    return comGuarded(L"__afIDataObject::GetDataHere()", [&]() -> HRESULT {
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
        case TYMED_MFPICT: {
            void* block = GlobalLock(medium->hGlobal);
            if (!block)
                return E_OUTOFMEMORY;
            // For global media the destination is the locked block itself. For a bitmap or
            // enhanced metafile below it is the address of the medium's handle, which the data
            // object fills in.
            bool written = m_object->getData(format->cfFormat, block);
            GlobalUnlock(medium->hGlobal);
            return written ? S_OK : E_UNEXPECTED;
        }
        case TYMED_GDI:
            return m_object->getData(CF_BITMAP, &medium->hBitmap) ? S_OK : E_UNEXPECTED;
        case TYMED_ENHMF:
            return m_object->getData(CF_ENHMETAFILE, &medium->hEnhMetaFile) ? S_OK : E_UNEXPECTED;
        default:
            return DV_E_TYMED;
        }
    });
}

HRESULT STDMETHODCALLTYPE __afIDataObject::QueryGetData(FORMATETC* format) {
    if (!format)
        return E_INVALIDARG;
    return comGuarded(L"__afIDataObject::QueryGetData()", [&]() -> HRESULT {
        // Only the whole content (-1) in its normal aspect is offered, and each mismatch has its
        // own OLE error code so that the caller can tell what to change.
        if (format->lindex != -1)
            return DV_E_LINDEX;
        if (format->dwAspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (!m_object || !m_object->acceptsFormat(format->cfFormat, afDataObject::GET))
            return DV_E_FORMATETC;
        if (format->cfFormat == CF_BITMAP && !(format->tymed & (TYMED_GDI | TYMED_HGLOBAL)))
            return DV_E_TYMED;
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE __afIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (!out)
        return E_INVALIDARG;
    out->ptd = nullptr;
    // This code tells OLE that the data does not vary with the target device, so the request's own
    // format will do.
    return DATA_S_SAMEFORMATETC;
}

HRESULT __afIDataObject::storeGlobal(const FORMATETC& format, HGLOBAL block) {
    if (!m_object->acceptsFormat(format.cfFormat, afDataObject::SET))
        return DV_E_FORMATETC;
    void* data = GlobalLock(block);
    if (!data)
        return E_OUTOFMEMORY;
    // Blocks from other programs need not end in a zero: measure only up to their end.
    size_t capacity = GlobalSize(block);
    size_t count = 0;
    // The data object normally gets the locked bytes and their length, which for text leaves out
    // the zero: "ab" in a 16-byte Unicode block gives a count of 4.
    const void* source = data;
    switch (format.cfFormat) {
    case CF_TEXT:
    case CF_OEMTEXT:
        count = narrowLength(data, capacity);
        break;
    // The count stays 0 for bitmaps, so setData cannot rely on its size argument for them.
    case CF_BITMAP:
    case CF_DIB:
        break;
    case CF_HDROP:
        // The shell reads file lists through the handle, never through a locked pointer.
        source = block;
        break;
    case CF_METAFILEPICT:
        count = 16;
        break;
    case CF_UNICODETEXT:
        count = wideLength(data, capacity) * sizeof(wchar_t);
        break;
    default:
        // Other formats are measured by the data object; the base class reports the whole block.
        count = m_object->loadSize(format.cfFormat, data);
        break;
    }
    bool stored = m_object->setData(format.cfFormat, count, source);
    // The locked pointer is good only up to here, so setData must copy what it wants to keep.
    GlobalUnlock(block);
    return stored ? S_OK : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE __afIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!format || !medium)
        return E_INVALIDARG;
    // Declared outside the guarded body, so the medium is released after storing has ended, also
    // when the body fails or throws.
    MediumRelease releaseOnReturn(medium, release);
    return comGuarded(L"__afIDataObject::SetData()", [&]() -> HRESULT {
        if (!m_object)
            return E_UNEXPECTED;
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
        case TYMED_MFPICT:
            return storeGlobal(*format, medium->hGlobal);
        case TYMED_GDI:
            // The handle itself is the source and the size is 0. With release set the medium is
            // given up on return, so the data object must not keep the bare handle.
            return m_object->setData(CF_BITMAP, 0, medium->hBitmap) ? S_OK : E_UNEXPECTED;
        case TYMED_ENHMF:
            return m_object->setData(CF_ENHMETAFILE, 0, medium->hEnhMetaFile) ? S_OK : E_UNEXPECTED;
        default:
            return DV_E_TYMED;
        }
    });
}

HRESULT STDMETHODCALLTYPE __afIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    // The output is already null here, so a failure or an exception leaves the caller without a
    // stray pointer.
    return comGuarded(L"__afIDataObject::EnumFormatEtc()", [&]() -> HRESULT {
        if (!m_object)
            return E_UNEXPECTED;
        // A direction other than DATADIR_GET is treated as SET. The new enumerator's first
        // reference belongs to the caller.
        int wanted = direction == DATADIR_GET ? afDataObject::GET : afDataObject::SET;
        *enumerator = new __afIEnumFORMATETC(m_object->getFormats(wanted));
        return S_OK;
    });
}

// Changes to the data are not announced, so no connection is ever made and the other two advise
// calls give the same answer.
HRESULT STDMETHODCALLTYPE __afIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE __afIDataObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE __afIDataObject::EnumDAdvise(IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

} // namespace corvel
