// Drops on the editor: dragged files go to the owner's handler, dropped text lands where
// the mouse let it go.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/Selection.h"
#include "corvel/ui/afEvent.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDataObjectText.h"
#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afDropTarget.h"

namespace corvel {

// Builds the drop target with a text part and a file part. m_dropText, m_dropFiles and
// m_dropTarget are plain pointers into objects that setDropTarget takes over, so they are good
// only as long as that target lives.
void Editor::makeDropTarget() {
    auto composite = std::make_unique<afDataObjectComposite>();
    m_dropText = composite->addPart(std::make_unique<afDataObjectText>(), true);
    m_dropFiles = composite->addPart(std::make_unique<afDataObjectFiles>(), false);
    auto target = std::make_unique<afDropTarget>(std::move(composite));
    target->enterCallback = afDropTarget::ActionCallback(this, &Editor::onDragDecide);
    target->overCallback = afDropTarget::ActionCallback(this, &Editor::onDragDecide);
    target->dropCallback = afDropTarget::ActionCallback(this, &Editor::onDropData);
    target->leaveCallback = afDropTarget::LeaveCallback(this, &Editor::onDragGone);
    m_dropTarget = target.get();
    setDropTarget(std::move(target));
}

// Answers both entering and moving over the view. An owner's decide handler has the last word;
// without one, a copy is offered if the source allows it.
int Editor::onDragDecide(void* self, afDropTarget*, afEvent* event, int allowed, int) {
    Editor* editor = static_cast<Editor*>(self);
    if (!editor->m_controller)
        return afDropAction::NONE;
    if (editor->m_fileDrop.decide)
        return editor->m_fileDrop.decide(editor->m_fileDrop.object, editor, allowed);
    (void)event;
    return (allowed & afDropAction::COPY) ? afDropAction::COPY : afDropAction::NONE;
}

// The event carries screen coordinates, while acceptDrop wants client ones. getData must succeed
// first, because acceptDrop reads the text and file parts.
int Editor::onDropData(void* self, afDropTarget* target, afEvent* event, int allowed, int) {
    Editor* editor = static_cast<Editor*>(self);
    if (!editor->m_controller || !target->getData())
        return afDropAction::NONE;
    POINT point{event->x, event->y};
    ScreenToClient(editor->m_hwnd, &point);
    return editor->acceptDrop(point, (allowed & afDropAction::COPY) ? afDropAction::COPY : afDropAction::NONE);
}

// Files win over text when both parts hold something.
int Editor::acceptDrop(POINT clientPoint, int action) {
    if (!m_controller)
        return afDropAction::NONE;
    if (!m_dropFiles->getPaths().empty()) {
        if (!m_fileDrop.drop)
            return afDropAction::NONE;
        // The paths are copied, then the part is emptied before the handler runs: paths left
        // behind would make the next text drop look like a file drop.
        const std::vector<std::wstring> paths = m_dropFiles->getPaths();
        m_dropFiles->setPaths({});
        m_fileDrop.drop(m_fileDrop.object, this, paths);
        return action;
    }
    const std::wstring text = m_dropText->getText();
    if (text.empty())
        return afDropAction::NONE;
    // Placing the caret and inserting the text share one write bracket, so the position found from
    // the point still fits the document when the text goes in.
    EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
    TextPosition position;
    pointToPosition(clientPoint.x, clientPoint.y, position, false);
    m_controller->getSelection()->select(position, position, SELECT_RESET_X, Selection::ID_START_OVER);
    m_controller->insertString(text);
    // Emptied after use, so a later drop can't insert this text again.
    m_dropText->setText(L"", 0);
    return action;
}

// Tells the owner's handler, if it has one, that the drag has left; the editor keeps no drag state
// of its own to undo.
void Editor::onDragGone(void* self, afDropTarget*) {
    Editor* editor = static_cast<Editor*>(self);
    if (editor->m_fileDrop.leave)
        editor->m_fileDrop.leave(editor->m_fileDrop.object, editor);
}

} // namespace corvel
