// Line markers (bookmarks) through undo and redo: the journal replays text, and a line that
// an undo puts back gets a fresh header, so the markers of the lines an edit joins or takes
// out are recorded beside the text and put back when the replay passes them.
#include "corvel/document/DocumentController.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentControllerUndoIO.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/UndoContext.h"
#include "undo/LittleEndian.h"

#include <algorithm>
#include <vector>

namespace corvel {

namespace {

bool writeI32(UndoContext& undo, int32_t value) {
    uint8_t bytes[4];
    putI32(bytes, value);
    return undo.write(bytes, 4) == 4;
}

bool readI32(Stream& stream, int32_t& value) {
    uint8_t bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    value = getI32(bytes);
    return true;
}

} // namespace

void DocumentController::onTextRemoving(Document* document, const TextChange& change) {
    // Only the lines a removal joins lose headers; the text is still there.
    if (change.lineBreaks > 0 && document == m_document && document->getEditOwner() == this)
        recordLineMarkers(change.line, change.lineBreaks + 1, UndoContext::UNDOING);
}

void DocumentController::recordLineMarkers(int32_t first, int32_t count, int direction) {
    UndoContext* undo = m_document->getUndoContext();
    DocumentControllerUndoIO* io = m_manager ? m_manager->getUndoIO() : nullptr;
    if (!undo || !io || !undo->isRecording())
        return;
    const int32_t end = std::min(first + count, m_document->getLineCount());
    std::vector<int32_t> marked;
    for (int32_t line = std::max(first, 0); line < end; ++line) {
        const std::vector<LineMarker>* markers = m_document->getLineMarkers(line);
        if (markers && !markers->empty())
            marked.push_back(line);
    }
    if (marked.empty() || !undo->beginRecord(io->lineMarkersId()))
        return;
    const uint8_t way = static_cast<uint8_t>(direction);
    bool written = undo->write(&way, 1) == 1 && writeI32(*undo, first) && writeI32(*undo, end - first) &&
                   writeI32(*undo, static_cast<int32_t>(marked.size()));
    for (size_t i = 0; written && i < marked.size(); ++i) {
        const std::vector<LineMarker>& markers = *m_document->getLineMarkers(marked[i]);
        written = writeI32(*undo, marked[i]) && writeI32(*undo, static_cast<int32_t>(markers.size()));
        for (size_t m = 0; written && m < markers.size(); ++m) {
            const LineMarker& marker = markers[m];
            const int32_t length = static_cast<int32_t>(marker.text.size());
            written = writeI32(*undo, marker.kind) && writeI32(*undo, marker.value) && writeI32(*undo, length) &&
                      (length == 0 || undo->write(marker.text.data(), static_cast<uint32_t>(length) * 2) ==
                                          static_cast<uint32_t>(length) * 2);
        }
    }
    undo->endRecord();
}

bool DocumentController::restoreLineMarkers(Stream& stream) {
    int32_t first = 0, count = 0, entries = 0;
    if (!readI32(stream, first) || !readI32(stream, count) || !readI32(stream, entries) || first < 0 || count < 0 ||
        entries < 0 || entries > count)
        return false;
    // Read whole before anything changes: a record cut short puts nothing back.
    std::vector<std::pair<int32_t, std::vector<LineMarker>>> lines;
    for (int32_t i = 0; i < entries; ++i) {
        int32_t line = 0, markers = 0;
        if (!readI32(stream, line) || !readI32(stream, markers) || line < first || line - first >= count ||
            markers < 0)
            return false;
        std::vector<LineMarker> own;
        for (int32_t m = 0; m < markers; ++m) {
            LineMarker marker;
            int32_t length = 0;
            if (!readI32(stream, marker.kind) || !readI32(stream, marker.value) || !readI32(stream, length) ||
                length < 0 || length > 0x3FFFFFFF)
                return false;
            marker.text.assign(static_cast<size_t>(length), L'\0');
            const uint32_t bytes = static_cast<uint32_t>(length) * 2;
            if (length > 0 && stream.read(&marker.text[0], bytes) != bytes)
                return false;
            own.push_back(std::move(marker));
        }
        lines.emplace_back(line, std::move(own));
    }
    // The lines stand as they did when the record was written: each gets its markers then,
    // and a line that had none (one a join gave the markers of the line below) none.
    const int32_t end = std::min(first + count, m_document->getLineCount());
    size_t next = 0;
    for (int32_t line = first; line < end; ++line) {
        if (const std::vector<LineMarker>* now = m_document->getLineMarkers(line)) {
            std::vector<int32_t> kinds;
            for (const LineMarker& marker : *now)
                if (std::find(kinds.begin(), kinds.end(), marker.kind) == kinds.end())
                    kinds.push_back(marker.kind);
            for (int32_t kind : kinds)
                m_document->removeLineMarkers(line, kind);
        }
        if (next < lines.size() && lines[next].first == line) {
            for (const LineMarker& marker : lines[next].second)
                m_document->addLineMarker(line, marker.text.c_str(), marker.value, marker.kind);
            ++next;
        }
    }
    return true;
}

} // namespace corvel
