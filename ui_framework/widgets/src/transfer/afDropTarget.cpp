/*
 * Decides what a drag over a target may do and fetches the dropped data. Each event goes to its
 * callback if one is bound; otherwise enter, over and the drop query pick an action from the
 * allowed set and the keys. getData asks the source for the first format the target's data object
 * accepts and stores it in that object. OLE reaches this class through a COM adapter, which the
 * destructor cuts off.
 */
#include "corvel/widgets/afDropTarget.h"

#include "WidgetsLog.h"
#include "corvel/widgets/afDataObject.h"
#include "corvel/widgets/afDropAction.h"
#include "transfer/afIDropTarget.h"
#include "zem/log/LogManager.h"

namespace corvel {

// The raw pointer is read from the owning one, so m_ownedDataObject must be declared ahead of
// m_dataObject.
afDropTarget::afDropTarget(std::unique_ptr<afDataObject> dataObject)
    : m_ownedDataObject(std::move(dataObject)), m_dataObject(m_ownedDataObject.get()),
      m_adapter(new __IDropTarget(this)) {}

// Here the data object is only borrowed: its owner must keep it alive while the target uses it.
afDropTarget::afDropTarget(afDataObject* dataObject) : m_dataObject(dataObject), m_adapter(new __IDropTarget(this)) {}

afDropTarget::~afDropTarget() {
    // The adapter may outlive the target in the system's hands: cut it off before the data
    // object ends.
    m_adapter->detach();
    m_adapter->Release();
}

IDropTarget* afDropTarget::getComTarget() {
    return m_adapter;
}

int afDropTarget::defaultAction(afEvent* event, int allowed) const {
    return allowed != 0 ? afDropAction::pick(allowed, *event) : afDropAction::NONE;
}

int afDropTarget::onDragEnter(afEvent* event, int allowed, int last) {
    // Data from an earlier drag is reset before the callback can look at it.
    if (m_dataObject)
        m_dataObject->reset();
    if (enterCallback.isBound())
        return enterCallback(this, event, allowed, last);
    return defaultAction(event, allowed);
}

int afDropTarget::onDragOver(afEvent* event, int allowed, int last) {
    if (overCallback.isBound())
        return overCallback(this, event, allowed, last);
    return defaultAction(event, allowed);
}

int afDropTarget::onDropQuery(afEvent* event, int allowed, int last) {
    if (dropQueryCallback.isBound())
        return dropQueryCallback(this, event, allowed, last);
    // Falling back to onDragOver, its callback included, judges the drop by the same rule as the
    // hovering before it.
    return onDragOver(event, allowed, last);
}

int afDropTarget::onDrop(afEvent* event, int allowed, int last) {
    if (dropCallback.isBound())
        return dropCallback(this, event, allowed, last);
    return afDropAction::NONE;
}

void afDropTarget::onDragLeave() {
    if (leaveCallback.isBound())
        leaveCallback(this);
}

uint16_t afDropTarget::findFormat(IDataObject* source) const {
    if (!source || !m_dataObject)
        return 0;
    for (uint16_t format : m_dataObject->getFormats(afDataObject::SET)) {
        FORMATETC request{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // S_FALSE would pass SUCCEEDED, so the answer is compared with S_OK. The order of the
        // target's formats decides, not the source's.
        if (source->QueryGetData(&request) == S_OK)
            return format;
    }
    return 0;
}

afDataObject* afDropTarget::getData() {
    // Without a source or a data object the format is 0, so neither pointer is used below.
    uint16_t format = findFormat(m_source);
    if (format == 0)
        return nullptr;
    FORMATETC request{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(m_source->GetData(&request, &medium))) {
        zem::logMessage(1, WIDGETS_LOG_SOURCE, L"afDropTarget::getData(): GetData failed.\n");
        return nullptr;
    }
    // The adapter releases the medium whether it stores it or not.
    if (FAILED(m_dataObject->getAdapter()->SetData(&request, &medium, TRUE))) {
        zem::logMessage(1, WIDGETS_LOG_SOURCE, L"afDropTarget::getData(): SetData failed.\n");
        return nullptr;
    }
    // The pointer is the target's own data object, not a copy; the caller must not delete it.
    return m_dataObject;
}

} // namespace corvel
