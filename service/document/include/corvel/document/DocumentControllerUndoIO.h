// The undo journal's records of a controller's view state: "Selection" and "Spans" are
// replayed through the controller that owns the document's edit, and described in dumps.
// "SelectionCaret" is registered beside them but never written. "LineMarkers" holds the
// markers (bookmarks) of lines as they stood at one step of a transaction, put back when
// the replay passes that step in the direction the record names: the journal's text
// records alone give lines taken out and put back again fresh headers.
#pragma once
#include <cstdint>
#include <memory>

namespace corvel {

class DocumentControllerManager;
class UndoRegistry;

class DocumentControllerUndoIO {
public:
    // Registers the four operations with the registry (none without one).
    DocumentControllerUndoIO(DocumentControllerManager* manager, UndoRegistry* registry);
    ~DocumentControllerUndoIO();
    DocumentControllerUndoIO(const DocumentControllerUndoIO&) = delete;
    DocumentControllerUndoIO& operator=(const DocumentControllerUndoIO&) = delete;

    uint32_t selectionId() const { return m_selectionId; }
    uint32_t selectionCaretId() const { return m_caretId; }
    uint32_t spansId() const { return m_spansId; }
    uint32_t lineMarkersId() const { return m_markersId; }

private:
    class Handler;

    DocumentControllerManager* m_manager;
    UndoRegistry* m_registry;
    uint32_t m_selectionId = 64;
    uint32_t m_caretId = 64;
    uint32_t m_spansId = 64;
    uint32_t m_markersId = 64;
    std::unique_ptr<Handler> m_selectionHandler;
    std::unique_ptr<Handler> m_caretHandler;
    std::unique_ptr<Handler> m_spansHandler;
    std::unique_ptr<Handler> m_markersHandler;
};

} // namespace corvel
