/*
 * Turns OLE's drag calls into questions to the target and its answers into OLE effects. DragEnter
 * takes a reference on data in which the target finds a format, DragOver asks the target only
 * while that reference is held, and DragLeave and Drop give it back. The target's answers pass
 * through checkAction and effectOf on their way to OLE, and m_last carries the latest one into the
 * next call.
 */
#include "transfer/afIDropTarget.h"

#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afDropTarget.h"
#include "transfer/ComGuard.h"

namespace corvel {

__IDropTarget::~__IDropTarget() {
    releaseHeld();
}

void __IDropTarget::releaseHeld() {
    if (m_held)
        m_held->Release();
    m_held = nullptr;
}

int __IDropTarget::checkAction(int action) const {
    if (m_allowed == 0 || action <= 2)
        return afDropAction::NONE;
    // Each bit of the action must be allowed: with 4 allowed, an action of 12 gives 12 & 4 = 4,
    // which is not 12, and is refused.
    if ((action & m_allowed) != action) {
        zem::logMessage(1, WIDGETS_LOG_SOURCE,
                        L"__IDropTarget::checkAction: Action returned by drop data (%d) is not allowed source action "
                        L"(%d)!",
                        action, m_allowed);
        return 0;
    }
    return action;
}

DWORD __IDropTarget::effectOf(int action) {
    return action <= 2 ? DROPEFFECT_NONE : afDropAction::toDropAction(action);
}

HRESULT STDMETHODCALLTYPE __IDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect)
        return E_INVALIDARG;
    // The effect comes in as what the source offers and goes out as the answer, so it is read
    // before none is written. Leaving early then refuses the drop.
    DWORD offered = *effect;
    *effect = DROPEFFECT_NONE;
    return comGuarded(L"__IDropTarget::DragEnter()", [&]() -> HRESULT {
        // Gives back data still held from an earlier enter; its reference would leak once m_held
        // is overwritten.
        releaseHeld();
        if (!m_target || !data || m_target->findFormat(data) == 0)
            return S_OK;
        m_held = data;
        m_held->AddRef();
        m_allowed = afDropAction::fromDropEffects(offered);
        afEvent event = afDropAction::makeDragEvent(keyState, point);
        int action = checkAction(m_target->onDragEnter(&event, m_allowed, afDropAction::NONE));
        m_last = action;
        *effect = effectOf(action);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE __IDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect)
        return E_INVALIDARG;
    DWORD offered = *effect;
    *effect = DROPEFFECT_NONE;
    return comGuarded(L"__IDropTarget::DragOver()", [&]() -> HRESULT {
        if (!m_target || !m_held)
            return S_OK;
        m_allowed = afDropAction::fromDropEffects(offered);
        afEvent event = afDropAction::makeDragEvent(keyState, point);
        int action = checkAction(m_target->onDragOver(&event, m_allowed, m_last));
        m_last = action;
        *effect = effectOf(action);
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE __IDropTarget::DragLeave() {
    return comGuarded(L"__IDropTarget::DragLeave()", [&]() -> HRESULT {
        // After detach() there is no target to tell, but the data's reference is still given back.
        if (m_target)
            m_target->onDragLeave();
        releaseHeld();
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE __IDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect)
        return E_INVALIDARG;
    DWORD offered = *effect;
    *effect = DROPEFFECT_NONE;
    return comGuarded(L"__IDropTarget::Drop()", [&]() -> HRESULT {
        if (m_target && data && m_target->findFormat(data) != 0) {
            m_allowed = afDropAction::fromDropEffects(offered);
            afEvent event = afDropAction::makeDragEvent(keyState, point);
            // The target is asked twice: only when the query yields an action above 2 does it get
            // the data through setSource and the onDrop call, and the answer of onDrop is the one
            // reported.
            int action = checkAction(m_target->onDropQuery(&event, m_allowed, m_last));
            m_last = action;
            if (action > 2) {
                m_target->setSource(data);
                action = checkAction(m_target->onDrop(&event, m_allowed, m_last));
                m_target->setSource(nullptr);
                m_last = action;
                *effect = effectOf(action);
            }
        }
        // The target is told of a leave after a drop as well, whether it took the data or refused
        // it.
        if (m_target)
            m_target->onDragLeave();
        releaseHeld();
        return S_OK;
    });
}

} // namespace corvel
