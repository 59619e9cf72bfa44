/*
 * Gives data objects their base behaviour and ties each to the COM adapter that OLE talks to. The
 * defaults offer no formats and no data, so a derived class has to supply them. At first the
 * object holds the adapter's initial reference; handOverToAdapter turns this round and lets the
 * adapter own the object.
 */
#include "corvel/widgets/afDataObject.h"

#include "WidgetsLog.h"
#include "transfer/afIDataObject.h"
#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

afDataObject::afDataObject() : m_adapter(new __afIDataObject(this)) {}

afDataObject::~afDataObject() {
    // After a hand-over the adapter deletes this object, so there is no reference left to release
    // here.
    if (m_holdsAdapter)
        m_adapter->Release();
}

bool afDataObject::getData(uint16_t, void*) {
    return false;
}

bool afDataObject::setData(uint16_t, size_t, const void*) {
    m_empty = 0;
    return false;
}

size_t afDataObject::getDataSize(uint16_t) {
    return 0;
}

size_t afDataObject::loadSize(uint16_t, const void* block) {
    // Media carry global blocks: their size is the block's, found through its handle.
    HGLOBAL handle = block ? GlobalHandle(block) : nullptr;
    // GlobalSize can report more than was asked for at allocation, so the result is an upper bound
    // on the data.
    size_t size = handle ? GlobalSize(handle) : 0;
    if (size == 0)
        zem::logMessage(1, WIDGETS_LOG_SOURCE, L"afDataObject::loadSize(): HeapSize failed.\n");
    return size;
}

void afDataObject::reset() {
    m_empty = 1;
}

bool afDataObject::isEmpty() const {
    return m_empty != 0;
}

bool afDataObject::acceptsFormat(uint16_t format, int direction) {
    std::vector<uint16_t> formats = getFormats(direction);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

size_t afDataObject::getFormatCount(int) {
    return 0;
}

std::vector<uint16_t> afDataObject::getFormats(int) {
    return std::vector<uint16_t>();
}

uint16_t afDataObject::getPreferredFormat(int) {
    return 0;
}

IDataObject* afDataObject::getAdapter() const {
    return m_adapter;
}

void afDataObject::handOverToAdapter(std::unique_ptr<afDataObject> object) {
    if (!object || !object->m_holdsAdapter)
        return;
    __afIDataObject* adapter = object->m_adapter;
    // The flag falls before the object moves, because the Release below may be the last one: it
    // then ends adapter and object together, and the object's destructor must not release again.
    object->m_holdsAdapter = false;
    adapter->adoptObject(std::move(object));
    adapter->Release();
}

} // namespace corvel
