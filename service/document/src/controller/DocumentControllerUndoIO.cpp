/*
 * Connects the undo registry to the controllers for selection, caret, span and line marker
 * records. Four operations are registered by name, each with a handler that passes a replayed
 * record on to the controller owning the document's edit. The registry gets raw pointers to the
 * handlers, which stay owned here, so it has to outlive this object.
 */
#include "corvel/document/DocumentControllerUndoIO.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/UndoContext.h"
#include "corvel/document/UndoListener.h"
#include "corvel/document/UndoRegistry.h"

namespace corvel {

// One class serves all four operations; the name given at construction decides which records are
// skipped, filtered or dumped.
class DocumentControllerUndoIO::Handler : public UndoListener {
public:
    explicit Handler(const wchar_t* name) : m_name(name) {}

    // Replay goes to the controller that owns the document's edit (the one undoing).
    bool apply(UndoContext& context, int type) override {
        // Caret records change nothing on replay; they are accepted without being read.
        if (m_name == std::wstring(L"SelectionCaret"))
            return true;
        // Line markers are put back only when the replay runs the way the record names.
        if (m_name == std::wstring(L"LineMarkers")) {
            uint8_t direction = 0;
            if (context.read(&direction, 1) != 1)
                return false;
            // Skipping counts as success, so the replay goes on. Reading the direction byte also
            // leaves the stream at the first line number, where restoreLineMarkers starts.
            if (direction != static_cast<uint8_t>(context.state()))
                return true;
        }
        DocumentController* owner = context.document() ? context.document()->getEditOwner() : nullptr;
        // With no edit owner there is nobody to apply the record to, and that is not a failure.
        return !owner || owner->applyRecord(type, context);
    }

    void dump(UndoContext& context, const wchar_t* label, std::wstring& out) override {
        if (m_name == std::wstring(L"Selection"))
            Selection::dump(context, out, label);
        else if (m_name == std::wstring(L"Spans"))
            SpanBinding::dumpState(context, label, out);
    }

private:
    std::wstring m_name;
};

DocumentControllerUndoIO::DocumentControllerUndoIO(DocumentControllerManager* manager, UndoRegistry* registry)
    : m_manager(manager), m_registry(registry) {
    if (!m_registry)
        return;
    m_selectionHandler.reset(new Handler(L"Selection"));
    m_caretHandler.reset(new Handler(L"SelectionCaret"));
    m_spansHandler.reset(new Handler(L"Spans"));
    m_markersHandler.reset(new Handler(L"LineMarkers"));
    m_selectionId = m_registry->registerOperation(L"Selection");
    m_caretId = m_registry->registerOperation(L"SelectionCaret");
    m_spansId = m_registry->registerOperation(L"Spans");
    m_markersId = m_registry->registerOperation(L"LineMarkers");
    m_registry->setHandler(m_selectionId, m_selectionHandler.get());
    m_registry->setHandler(m_caretId, m_caretHandler.get());
    m_registry->setHandler(m_spansId, m_spansHandler.get());
    m_registry->setHandler(m_markersId, m_markersHandler.get());
}

DocumentControllerUndoIO::~DocumentControllerUndoIO() {
    if (!m_registry)
        return;
    // Runs before the members are destroyed, so the operations are unregistered while their
    // handlers still exist.
    m_registry->unregisterOperation(m_selectionId);
    m_registry->unregisterOperation(m_caretId);
    m_registry->unregisterOperation(m_spansId);
    m_registry->unregisterOperation(m_markersId);
}

} // namespace corvel
