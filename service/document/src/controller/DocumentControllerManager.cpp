/*
 * Creates, lists and ends the controllers through which documents are edited. The list here owns
 * each controller while its document also has it attached, so creating and ending one updates both
 * sides. Ending the last controller of a document closes that document through the document
 * manager, if there is one.
 */
#include "corvel/document/DocumentControllerManager.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerUndoIO.h"
#include "corvel/document/DocumentManager.h"
#include "zem/base/Owners.h"

#include <algorithm>

namespace corvel {

DocumentControllerManager::DocumentControllerManager(DocumentManager* documentManager)
    : m_documentManager(documentManager) {
    // A null document manager yields a null registry, and the undo part then registers no
    // operations.
    m_undoIO.reset(new DocumentControllerUndoIO(this, documentManager ? documentManager->getUndoRegistry() : nullptr));
}

DocumentControllerManager::~DocumentControllerManager() {
    // Controllers end only in destroyController, their document with the last of them.
    // Those still open now are let go undeleted: their documents may be gone by now, and
    // a controller's end edits its document.
    for (std::unique_ptr<DocumentController>& left : m_controllers)
        left.release();
}

DocumentController* DocumentControllerManager::createController(Document* document) {
    m_controllers.push_back(std::make_unique<DocumentController>(this, document, m_nextId++));
    DocumentController* controller = m_controllers.back().get();
    document->attachController(controller);
    return controller;
}

std::vector<DocumentController*> DocumentControllerManager::getControllers() const {
    return zem::observers(m_controllers);
}

DocumentController* DocumentControllerManager::createUntitledDocument() {
    if (!m_documentManager)
        return nullptr;
    return createController(m_documentManager->createDocument(std::wstring()));
}

void DocumentControllerManager::destroyController(DocumentController* controller) {
    const auto found = std::find_if(
        m_controllers.begin(), m_controllers.end(),
        [controller](const std::unique_ptr<DocumentController>& held) { return held.get() == controller; });
    if (found == m_controllers.end())
        return;
    // Taken off the list before it is deleted, so getControllers no longer returns it while its
    // destructor runs, yet it stays alive for the calls below.
    std::unique_ptr<DocumentController> ending = std::move(*found);
    m_controllers.erase(found);
    if (m_activeController == controller)
        m_activeController = nullptr;
    Document* document = controller->getDocument();
    document->detachController(controller);
    ending.reset();
    // Tested after the controller is gone, because its destructor still edits the document. With
    // two controllers on one document, ending the first leaves it open and ending the second
    // closes it.
    if (document->getControllers().empty() && m_documentManager)
        m_documentManager->closeDocument(document);
}

} // namespace corvel
