/*
 * Asks the user, in a modal message box, what a file operation should do about an error or a
 * question. The handler calls onQuestion, which passes to answerError; there fill builds the text
 * and buttons from the handler's current state, and answerFor turns the pressed button into the
 * handler's own answer code. The object registers itself with the handler for its whole life and
 * takes the callback back in its destructor, so the handler must outlive it.
 */
#include "corvel/fileops/FileErrorUI.h"

#include "corvel/ui/afResources.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afLabel.h"
#include "corvel/widgets/afMessageBox.h"
#include "zem/base/Error.h"
#include "zem/files/FileProgressHandler.h"
#include "zem/files/Path.h"

#include <memory>
#include <string>

namespace corvel {

namespace {

constexpr uint32_t RESULT_YES = 0x79dcdd47u;
constexpr uint32_t RESULT_NO = 0x67aa281fu;
constexpr uint32_t RESULT_SKIP = 0x0d88d6e2u;
constexpr uint32_t RESULT_RETRY = 0x2ee051e3u;
constexpr uint32_t RESULT_CANCEL = 0x5616c572u;
constexpr size_t MAX_ERROR_TEXT = 1024;
constexpr int ICON_QUESTION = 14;
constexpr int ICON_WARNING = 11;

std::wstring errorText(const zem::ErrorRecord& error) {
    std::wstring text = zem::formatErrorMessage(error);
    // The cut is made before the line ends are widened, so the result can be longer than the
    // limit: 1024 bare line feeds come out as 2048 characters.
    if (text.size() > MAX_ERROR_TEXT)
        text.resize(MAX_ERROR_TEXT);
    std::wstring crlf;
    crlf.reserve(text.size() + 8);
    for (wchar_t c : text) {
        // Only a line feed without a carriage return before it gets one: "a\nb" becomes "a\r\nb",
        // while "a\r\nb" stays as it is.
        if (c == L'\n' && (crlf.empty() || crlf.back() != L'\r'))
            crlf += L'\r';
        crlf += c;
    }
    return crlf;
}

// For these codes fill shows both the target and the source path, since the user must compare
// them; other codes show a single path.
bool isTargetInTheWay(uint32_t code) {
    return code == zem::FileProgressHandler::Q_REPLACE_FILE ||
           code == zem::FileProgressHandler::Q_REPLACE_READ_ONLY_FILE ||
           code == zem::FileProgressHandler::Q_REPLACE_DIRECTORY_CONTENT;
}

} // namespace

FileErrorUI::FileErrorUI(afView* owner, zem::FileProgressHandler* handler) : m_owner(owner), m_handler(handler) {
    m_handler->setQuestionCallback(&FileErrorUI::onQuestion, this);
}

FileErrorUI::~FileErrorUI() {
    m_handler->setQuestionCallback(nullptr, nullptr);
}

uint32_t FileErrorUI::onQuestion(void* self, zem::FileProgressHandler*) {
    // Called from inside a file operation: nothing may escape into it.
    try {
        return static_cast<FileErrorUI*>(self)->answerError();
    } catch (...) {
        // A box that could not be shown counts as Cancel, so the operation does not go on without
        // an answer.
        return zem::FileProgressHandler::UI_Cancel;
    }
}

std::unique_ptr<afMessageBox> FileErrorUI::createBox(afView* owner) {
    // Made as the framework makes boxes, but also without an owner: then it is a top-level
    // window of its own.
    auto box = std::make_unique<afMessageBox>(owner);
    // The qualified name calls exactly this class's create, not an override further down.
    box->afViewPlatform::create();
    return box;
}

const wchar_t* FileErrorUI::operationTitle(uint32_t operation) {
    // OP_COPY_FILE is itself still used as an index, so the array must have more entries than its
    // value. Raising the limit below means checking this size too.
    static std::wstring titles[17];
    if (operation > zem::FileProgressHandler::OP_COPY_FILE)
        return L"Unspecified file operation...";
    std::wstring& title = titles[operation];
    // Each title is built on first use and then left alone, which keeps the returned pointer valid
    // after the call.
    if (title.empty())
        title = std::wstring(zem::FileProgressHandler::getOperationName(operation)) + L"...";
    return title.c_str();
}

// Skip and No both mean leaving this item out. A result not listed here, Cancel among them, stops
// the operation.
uint32_t FileErrorUI::answerFor(uint32_t result) {
    switch (result) {
    case RESULT_YES:
        return zem::FileProgressHandler::UI_Yes;
    case RESULT_RETRY:
        return zem::FileProgressHandler::UI_Retry;
    case RESULT_SKIP:
    case RESULT_NO:
        return zem::FileProgressHandler::UI_Skip;
    default:
        return zem::FileProgressHandler::UI_Cancel;
    }
}

uint32_t FileErrorUI::answerError() {
    // The box is freed here, after its modal run: left to its owner, every prompt of a long
    // operation would stay in memory until the owner goes.
    std::unique_ptr<afMessageBox> box = createBox(m_owner);
    if (!box)
        return zem::FileProgressHandler::UI_Cancel;
    fill(box.get());
    uint32_t result = box->runModal();
    uint32_t answer = answerFor(result);
    // Retry stays a one-time answer even with the box ticked, as a standing retry could repeat a
    // lasting error without end. Skip with the box ticked gives UI_Skip | UI_ForAll.
    if (result != RESULT_RETRY && box->isChecked())
        answer |= zem::FileProgressHandler::UI_ForAll;
    return answer;
}

void FileErrorUI::fill(afMessageBox* box) const {
    const zem::FileProgressHandler& handler = *m_handler;
    box->setTitle(operationTitle(handler.getOperation()));
    std::wstring text = errorText(handler.getError());
    // Replace questions read as a sentence: the message, the target's name and path, "with", then
    // the source's name and path. Otherwise the path comes first and the message below it.
    if (isTargetInTheWay(handler.getError().code)) {
        const std::wstring& target = handler.getDestinationPath();
        const std::wstring& source = handler.getSourcePath();
        box->addLabel(text, 0, 2, afLabel::WRAP_WORDS);
        box->addLabel(zem::getFileName(target.c_str()), 1, 1, afLabel::WRAP_WORDS);
        box->addLabel(target, 2, 2, afLabel::WRAP_WORDS);
        box->addLabel(L"with", 3, 2, afLabel::WRAP_ELLIPSIS);
        box->addLabel(zem::getFileName(source.c_str()), 1, 1, afLabel::WRAP_WORDS);
        box->addLabel(source, 2, 2, afLabel::WRAP_WORDS);
    } else {
        box->addLabel(handler.getPath(), 1, 1, afLabel::WRAP_WORDS);
        box->addLabel(text, 2, 1, afLabel::WRAP_WORDS);
    }

    uint32_t kind = handler.getCategory();
    // A standing answer is offered only where items may be skipped and the handler does not want
    // each one confirmed singly. Categories that leave checkText null get no check box even then.
    bool checkAllowed = handler.isSkipAllowed() && !handler.isConfirmSingly();
    const wchar_t* checkText = nullptr;
    int icon = ICON_QUESTION;
    switch (kind) {
    case zem::FileProgressHandler::CATEGORY_CONFIRM:
        box->addButton(L"&Yes", RESULT_YES, true);
        box->addButton(L"&No", RESULT_NO, false);
        break;
    case zem::FileProgressHandler::CATEGORY_REPLACE:
        box->addButton(L"&Replace", RESULT_YES, false, 'Y');
        // Returns Skip, so declining one file does not cancel the rest as the Cancel button does.
        box->addButton(L"&Don't replace", RESULT_SKIP, true, 'N');
        box->addButton(L"&Cancel", RESULT_CANCEL, false);
        checkText = L"Do this for all files";
        break;
    case zem::FileProgressHandler::CATEGORY_DELETE:
        box->addButton(L"&Delete", RESULT_YES, false, 'Y');
        box->addButton(L"Do&n't delete", RESULT_SKIP, true, 'N');
        box->addButton(L"&Cancel", RESULT_CANCEL, false);
        checkText = L"Do this for all objects";
        break;
    case zem::FileProgressHandler::CATEGORY_RETRY: {
        icon = ICON_WARNING;
        box->addButton(L"&Retry", RESULT_RETRY, true);
        afControlButton* ignore = box->addButton(L"&Ignore", RESULT_SKIP, false);
        // Ignore stays visible but disabled, so the box keeps the same three buttons whether or
        // not skipping is allowed.
        if (!handler.isSkipAllowed())
            ignore->setEnabled(false);
        box->addButton(L"&Cancel", RESULT_CANCEL, false);
        checkText = L"Do this always for this error";
        break;
    }
    default:
        icon = ICON_WARNING;
        // OK returns RESULT_YES, because an unlisted result would reach the handler as Cancel.
        box->addButton(L"&OK", RESULT_YES, true);
        break;
    }
    if (checkText && checkAllowed)
        box->setCheckBox(checkText);
    // Without the application's resources the box is shown with no icon set here.
    if (afResources::exists())
        box->setIcon(&afResources::getIcon(icon));
}

} // namespace corvel
