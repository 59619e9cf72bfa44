/*
 * Shows a progress dialog while a file handler works. The handler's events move the phase from
 * none to estimating and then to working, and its ticks refresh the dialog and process window
 * messages so that it can react meanwhile. Questions go to a FileErrorUI whose boxes belong to the
 * dialog, and closing the dialog asks whether to cancel. Construction attaches everything to the
 * handler and destruction detaches it, so the handler must outlive the object.
 */
#include "corvel/fileops/FileProgressOperationUI.h"

#include "corvel/fileops/FileErrorUI.h"
#include "corvel/ui/afApp.h"
#include "corvel/app/OperationProgressDialog.h"
#include "corvel/widgets/afLabel.h"
#include "corvel/widgets/afMessageBox.h"
#include "zem/base/Format.h"
#include "zem/files/FileProgressHandler.h"
#include "zem/text/ReadableSize.h"

namespace corvel {

namespace {

constexpr uint32_t RESULT_YES = 0x79dcdd47u;
// This is the value FileErrorUI.cpp gives to its Cancel, not to its No, so the constants of the
// two files cannot be exchanged by name.
constexpr uint32_t RESULT_NO = 0x5616c572u;
constexpr int STYLE_MARQUEE = 0;
constexpr int STYLE_SMOOTH = 1;

std::unique_ptr<OperationProgressDialog> createDialog(afView* owner) {
    if (owner)
        return OperationProgressDialog::create(owner);
    auto dialog = std::make_unique<OperationProgressDialog>(nullptr);
    dialog->afViewPlatform::create();
    return dialog;
}

} // namespace

FileProgressOperationUI::FileProgressOperationUI(afView* owner, zem::FileProgressHandler* handler,
                                                 const std::wstring& verb)
    : m_handler(handler), m_verb(verb), m_owner(owner) {
    // Made first, because the error interface below takes it as the owner of its boxes.
    m_dialog = createDialog(owner);
    m_dialog->setCloseCallback(this, &FileProgressOperationUI::confirmCancel);
    m_handler->addListener(&FileProgressOperationUI::onEvent, this);
    m_handler->setTickCallback(&FileProgressOperationUI::onHandlerTick, this);
    m_errorUI.reset(new FileErrorUI(m_dialog.get(), handler));
}

FileProgressOperationUI::~FileProgressOperationUI() {
    // Goes before the dialog that owns its boxes. The handler's callbacks are removed next, so
    // none can reach a dialog that is being destroyed.
    m_errorUI.reset();
    m_handler->setTickCallback(nullptr, nullptr);
    m_handler->removeListener(&FileProgressOperationUI::onEvent, this);
    // Destroyed while the dialog is whole, so it enables the owners it disabled.
    if (m_dialog->getHandle())
        DestroyWindow(m_dialog->getHandle());
    m_dialog.reset();
}

// One item gives "Removing 1 file (", three give "Removing 3 files (", each followed by the
// readable size and ")...".
std::wstring FileProgressOperationUI::countedText(const std::wstring& verb, uint32_t items, uint64_t bytes) {
    std::wstring size;
    zem::formatByteSize(&size, bytes);
    return zem::format(L"%s %u %s", verb.c_str(), items, items == 1 ? L"file (" : L"files (") + size + L")...";
}

// The phase changes only after the hook has run, so a tick cannot write a position before
// onCounted has set the range.
void FileProgressOperationUI::onEvent(void* self, zem::FileProgressHandler*, uint32_t event) {
    auto* me = static_cast<FileProgressOperationUI*>(self);
    if (event == zem::FileProgressHandler::EVENT_LIST_STARTED) {
        me->onEstimating();
        me->m_phase = PHASE_ESTIMATING;
    } else if (event == zem::FileProgressHandler::EVENT_EXECUTION_STARTED) {
        me->onCounted();
        me->m_phase = PHASE_WORKING;
    }
}

void FileProgressOperationUI::onHandlerTick(void* self, zem::FileProgressHandler*) {
    auto* me = static_cast<FileProgressOperationUI*>(self);
    if (me->m_phase == PHASE_WORKING)
        me->onTick();
    // Done in every phase, so the dialog's close button also works while the items are still being
    // counted.
    afApp::processMessages(afApp::getInstance());
}

void FileProgressOperationUI::onEstimating() {
    m_dialog->centerOverOwner();
    // The dialog is shown only at this event, so an operation that ends before listing its files
    // never gets this far.
    m_dialog->show();
    m_dialog->setProgressStyle(STYLE_MARQUEE);
    m_dialog->setHeading(L"Estimating...");
}

void FileProgressOperationUI::onCounted() {
    m_dialog->setProgressStyle(STYLE_SMOOTH);
    // The range counts items, not bytes, and must stay in the same unit as the position set in
    // onTick.
    m_dialog->setRange(static_cast<int>(m_handler->getItemsToDo()));
    m_dialog->setHeading(countedText(m_verb, m_handler->getItemsToDo(), m_handler->getBytesToDo()));
}

void FileProgressOperationUI::onTick() {
    m_dialog->setPosition(static_cast<int>(m_handler->getItemsDone()));
    m_dialog->setRemaining(m_handler->getRemainingSeconds());
}

bool FileProgressOperationUI::confirmCancel(void* self, afWindow*) {
    auto* me = static_cast<FileProgressOperationUI*>(self);
    // Nothing has started yet, so there is nothing to cancel and the dialog may close.
    if (me->m_phase == PHASE_NONE)
        return true;
    try {
        std::unique_ptr<afMessageBox> box = FileErrorUI::createBox(me->m_dialog.get());
        box->setTitle(L"Cancel operation...");
        box->addLabel(L"Do you really want to cancel this operation?", 0, 2, afLabel::WRAP_WORDS);
        box->addButton(L"&Yes", RESULT_YES, false, 'Y');
        box->addButton(L"&No", RESULT_NO, false, 'N');
        // This only requests the stop; the handler ends the operation itself. Any other result, or
        // an exception while asking, lets the work go on.
        if (box->runModal() == RESULT_YES)
            me->m_handler->requestCancel();
    } catch (...) {
    }
    // The operation's end closes the dialog.
    return false;
}

FileRemoveUI::FileRemoveUI(afView* owner, zem::FileProgressHandler* handler)
    : FileProgressOperationUI(owner, handler, L"Removing") {}

void FileRemoveUI::onEstimating() {
    // The base shows the dialog and sets its heading; a removal has no target, so the views for it
    // are hidden afterwards.
    FileProgressOperationUI::onEstimating();
    m_dialog->getTarget()->setVisible(false);
    m_dialog->getSourceCaption()->setVisible(false);
    m_dialog->getTargetCaption()->setVisible(false);
    m_dialog->setSource(m_handler->getPath());
}

void FileRemoveUI::onTick() {
    FileProgressOperationUI::onTick();
    m_dialog->setSource(m_handler->getPath());
}

// The verb is a parameter, so another operation with a source and a target can reuse this class
// under its own heading.
FileCopyUI::FileCopyUI(afView* owner, zem::FileProgressHandler* handler, const std::wstring& verb)
    : FileProgressOperationUI(owner, handler, verb) {}

void FileCopyUI::onEstimating() {
    FileProgressOperationUI::onEstimating();
    m_dialog->setSource(m_handler->getSourcePath());
    m_dialog->setTarget(m_handler->getDestinationPath());
}

void FileCopyUI::onTick() {
    FileProgressOperationUI::onTick();
    // Read again on each tick, since the handler's current paths change as it moves from file to
    // file.
    m_dialog->setSource(m_handler->getSourcePath());
    m_dialog->setTarget(m_handler->getDestinationPath());
}

} // namespace corvel
