/*
 * Walks a private copy of the format list for OLE, describing each entry as full content in global
 * memory. Next and Skip move one position that stops at the end, Reset rewinds it, and Clone
 * starts a second walk from the same place.
 */
#include "transfer/afIEnumFORMATETC.h"

#include "transfer/ComGuard.h"

namespace corvel {

__afIEnumFORMATETC::__afIEnumFORMATETC(const std::vector<uint16_t>& formats, size_t position)
    : ComObject(IID_IEnumFORMATETC), m_formats(formats),
      m_position(position > formats.size() ? formats.size() : position) {}

HRESULT STDMETHODCALLTYPE __afIEnumFORMATETC::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
    // Asking for more than one entry requires fetched, because S_FALSE alone doesn't tell how many
    // were filled.
    if (!formats || (count > 1 && !fetched))
        return E_INVALIDARG;
    ULONG filled = 0;
    while (filled < count && m_position < m_formats.size()) {
        FORMATETC& format = formats[filled++];
        format.cfFormat = m_formats[m_position++];
        format.ptd = nullptr;
        format.dwAspect = DVASPECT_CONTENT;
        format.lindex = -1;
        format.tymed = TYMED_HGLOBAL;
    }
    if (fetched)
        *fetched = filled;
    return filled == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE __afIEnumFORMATETC::Skip(ULONG count) {
    size_t left = m_formats.size() - m_position;
    // With 5 formats and position 3, Skip(4) finds 2 left, stops at 5 and returns S_FALSE.
    if (count > left) {
        m_position = m_formats.size();
        return S_FALSE;
    }
    m_position += count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE __afIEnumFORMATETC::Reset() {
    m_position = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE __afIEnumFORMATETC::Clone(IEnumFORMATETC** clone) {
    if (!clone)
        return E_POINTER;
    *clone = nullptr;
    return comGuarded(L"__afIEnumFORMATETC::Clone()", [&] {
        *clone = new __afIEnumFORMATETC(m_formats, m_position);
        return S_OK;
    });
}

} // namespace corvel
