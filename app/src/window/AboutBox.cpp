/*
 * Builds the about window as a message box from the program's version information and runs it
 * modally. The text lines come from small functions of their own, create puts them into the box,
 * and run shows it.
 */
#include "corvel/app/AboutBox.h"

#include "corvel/app/MainWindow.h"
#include "corvel/base/VersionInfo.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afMessageBox.h"

#include <memory>

namespace corvel {

namespace {

// The label styles of the message box: 1 the emphasised heading, 2 plain text.
constexpr int HEADING = 1;
constexpr int TEXT = 2;

} // namespace

std::wstring AboutBox::nameLine() {
    return L"Corvel";
}

// Version 2.1 with the label Beta gives "Version 2.1 Beta".
std::wstring AboutBox::versionLine(const VersionInfo& version) {
    return std::wstring(L"Version ") + version.versionText + L" " + version.channelLabel;
}

// Uses channel, not the channelLabel of the version line: build 340 on beta gives "Build 340
// (beta)".
std::wstring AboutBox::buildLine(const VersionInfo& version) {
    return std::wstring(L"Build ") + version.buildText + L" (" + version.channel + L")";
}

// Returns null when the message box cannot be created; run then shows nothing.
std::unique_ptr<afMessageBox> AboutBox::create(afView* owner) {
    std::unique_ptr<afMessageBox> box = afMessageBox::create(owner);
    if (!box)
        return nullptr;
    const VersionInfo& version = getVersionInfo();
    box->setTitle(L"About Corvel");
    // Without loaded resources the box simply has no icon.
    if (afResources::exists())
        box->setIcon(afResources::find(MainWindow::APP_ICON_LARGE));
    box->addLabel(nameLine(), HEADING, 2, 0);
    box->addLabel(versionLine(version), TEXT, 1, 0);
    box->addLabel(buildLine(version), TEXT, 1, 0);
    box->addLabel(L"A text editor for programmers.", TEXT, 1, 0);
    box->addButton(L"&OK", afMessageBox::RESULT_OK, true);
    return box;
}

void AboutBox::run(afView* owner) {
    std::unique_ptr<afMessageBox> box = create(owner);
    if (!box)
        return;
    box->runModalThenDestroy();
}

} // namespace corvel
