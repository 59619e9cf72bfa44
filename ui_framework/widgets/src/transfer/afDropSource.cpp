/*
 * Runs a drag that starts in this program: drag offers the data object's adapter with the allowed
 * effects and turns OLE's result into a return value. DoDragDrop returns only when the drag has
 * ended, so the data object and this source must live until then.
 */
#include "corvel/widgets/afDropSource.h"

#include "WidgetsLog.h"
#include "corvel/widgets/afDataObject.h"
#include "corvel/widgets/afDropAction.h"
#include "transfer/afIDropSource.h"
#include "zem/log/LogManager.h"

#include <ole2.h>

namespace corvel {

afDropSource::afDropSource() : m_adapter(new __IDropSource(this)) {}

afDropSource::~afDropSource() {
    m_adapter->Release();
}

bool afDropSource::giveFeedback(int) {
    return false;
}

IDropSource* afDropSource::getComSource() const {
    // No reference is added: a caller that keeps the pointer beyond this object's life needs its
    // own AddRef.
    return m_adapter;
}

int afDropSource::drag(int allowed) {
    afDataObject* object = getDataObject();
    if (!object)
        return 0;
    DWORD okEffects = 0;
    if (allowed & afDropAction::COPY)
        okEffects |= DROPEFFECT_COPY;
    if (allowed & afDropAction::MOVE)
        okEffects |= DROPEFFECT_MOVE;
    if (allowed & afDropAction::LINK)
        okEffects |= DROPEFFECT_LINK;
    m_adapter->restart();
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(object->getAdapter(), m_adapter, okEffects, &effect);
    // Cancel and drop are both success codes, so they are compared by value before FAILED is
    // asked.
    if (result == DRAGDROP_S_CANCEL)
        return 2;
    if (result == DRAGDROP_S_DROP) {
        if (effect & DROPEFFECT_COPY)
            return afDropAction::COPY;
        // A move reported by the target without MOVE in allowed is returned as COPY.
        if (effect & DROPEFFECT_MOVE)
            return (allowed & afDropAction::MOVE) ? afDropAction::MOVE : afDropAction::COPY;
        return afDropAction::NONE;
    }
    if (FAILED(result))
        zem::logMessage(1, WIDGETS_LOG_SOURCE, L"__IDropSource::drag(): DoDragDrop Failed.\n");
    return 0;
}

} // namespace corvel
