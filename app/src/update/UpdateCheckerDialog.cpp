/*
 * Shows the state of an update check in a window with four pages, of which one is visible at a
 * time. onCreated builds all of them through addPage and addButton and records their views in
 * m_pages; after that setPage only switches visibility, title and default button. showInfo fills
 * in the texts and the download URL but does not change the page, so a caller uses both. The
 * owners stay disabled from onCreated until onDestroy.
 */
#include "corvel/app/UpdateCheckerDialog.h"

#include "corvel/app/UpdateInfo.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlProgressBar.h"
#include "corvel/widgets/afLabel.h"
#include "corvel/widgets/createControl.h"
#include "zem/base/Format.h"

#include <shellapi.h>
#include <vector>

namespace corvel {

namespace {

constexpr int PADDING = 10;
constexpr int LINE_GAP = 10;
constexpr int BUTTON_GAP = 8;
constexpr int HEADING_FONT = 4;
constexpr int ICON_GAP = 8;
constexpr int ICON_INFO = 13;
constexpr int ICON_ERROR = 11;
constexpr int ROW_GRAVITY = 0x15; // right, vertically centred

// Indexed by page number, so the entries must keep the order of the PAGE_ constants.
const wchar_t* const PAGE_TITLES[] = {L"", L"Checking for updates...", L"Update has been found!",
                                      L"Corvel is up to date!", L"Error!"};

std::unique_ptr<afLayoutParamsLinear> params(int width, int height, double weight = 0.0) {
    return std::make_unique<afLayoutParamsLinear>(width, height, weight);
}

// Registers the window class once, with the arrow cursor.
void registerDialogClass(afViewPlatform& view) {
    static bool registered = false;
    afWindowClass windowClass;
    windowClass.className = L"UpdateCheckerDialog";
    windowClass.cursor = LoadCursorW(nullptr, IDC_ARROW);
    view.registerClass(windowClass, registered);
}

// An empty URL is ignored, so a click does nothing when no download address was received.
void openUrl(const std::wstring& url) {
    if (!url.empty())
        ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

UpdateCheckerDialog::UpdateCheckerDialog(afView* owner) : afTaskWindow(owner) {
    // No height of its own: a taller window only showed an empty band under the page.
    setMinimumSize(MINIMUM_WIDTH, 0);
    // The width stays (texts wrap in it); the height follows the page.
    setSizeModes(SIZE_KEEP, SIZE_CONTENT);
    // A closed window is destroyed, not hidden; the checker notices the missing handle and creates
    // a new dialog the next time.
    setHideOnClose(false);
    // Set before the window exists, so that buildSeed can pass it on as the first window name.
    m_title = PAGE_TITLES[PAGE_CHECKING];
}

std::unique_ptr<UpdateCheckerDialog> UpdateCheckerDialog::create(afView* owner) {
    return makeDialog<UpdateCheckerDialog>(owner);
}

bool UpdateCheckerDialog::buildSeed(Seed& seed) {
    afTaskWindow::buildSeed(seed);
    registerDialogClass(*this);
    // Must equal the name used in registerDialogClass, which has to run before the window is
    // created.
    seed.className = L"UpdateCheckerDialog";
    seed.style = WS_CAPTION | WS_SYSMENU;
    seed.exStyle = WS_EX_DLGMODALFRAME;
    seed.windowName = getTitle();
    seed.width = MINIMUM_WIDTH;
    seed.height = 0; // the first layout pass gives the page's height
    return true;
}

// Each page is a row with two children: the content at index 0 and the button strip at index 1.
// addButton relies on that order. The page starts hidden, and the content is returned so the
// caller can add views below the heading.
afLayoutLinear* UpdateCheckerDialog::addPage(int page, const wchar_t* heading, int icon) {
    auto* root = static_cast<afLayoutLinear*>(getContentView());
    const int fill = afLayoutParams::FILL_PARENT;
    const int wrap = afLayoutParams::WRAP_CONTENT;
    PageViews& views = m_pages[page];
    views.row = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    root->addChild(views.row, params(fill, fill, 1.0));
    views.content = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    views.content->setPadding(PADDING);
    // No height of its own but a weight, so the content takes what the button strip leaves over.
    views.row->addChild(views.content, params(fill, 0, 1.0));
    auto* title = new afLabel(this);
    title->setText(heading);
    // Without loaded resources the heading is still shown, just without the large font and the
    // icon.
    if (afResources::exists()) {
        title->setFont(&afResources::getFont(HEADING_FONT));
        title->setIcon(&afResources::getIcon(icon), ICON_GAP);
    }
    views.content->addChild(title, params(fill, wrap));
    if (page == PAGE_AVAILABLE)
        title->setName(L"title");
    auto* buttons = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    buttons->setPadding(PADDING);
    buttons->setGravity(ROW_GRAVITY);
    buttons->setName(L"buttons");
    views.row->addChild(buttons, params(fill, wrap));
    views.row->setVisible(false);
    return views.content;
}

// The page must have been built by addPage before, since its row is used unchecked.
afControlButton* UpdateCheckerDialog::addButton(int page, const wchar_t* name, const wchar_t* text) {
    afControlButton* button = afControlButton::create(this);
    button->setName(name);
    button->setText(text);
    // Child 1 is the button strip; child 0 is the content.
    auto* row = static_cast<afLayoutLinear*>(m_pages[page].row->getChildAt(1));
    auto place = params(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
    // Each button brings the gap on its own leading side, so buttons added later need no separate
    // spacing.
    place->setMargins(BUTTON_GAP, 0, 0, 0);
    row->addChild(button, std::move(place));
    return button;
}

void UpdateCheckerDialog::onCreated() {
    setName(L"update_checker");
    auto* root = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    // Has to come before the first addPage, which fetches the root through getContentView.
    setContentView(root);
    const int fill = afLayoutParams::FILL_PARENT;
    const int wrap = afLayoutParams::WRAP_CONTENT;

    afLayoutLinear* checking = addPage(PAGE_CHECKING, L"Corvel is checking for updates...", ICON_INFO);
    auto* wait = new afLabel(this);
    wait->setText(L"Please wait a second...");
    auto waitPlace = params(fill, wrap);
    waitPlace->setMargins(0, LINE_GAP, 0, 0);
    checking->addChild(wait, std::move(waitPlace));
    afControlProgressBar* bar = afControlProgressBar::create(this);
    // The check reports only its final result, so the bar shows activity and no percentage.
    bar->setStyle(afControlProgressBar::STYLE_MARQUEE);
    auto barPlace = params(fill, wrap);
    barPlace->setMargins(0, LINE_GAP, 0, 0);
    checking->addChild(bar, std::move(barPlace));
    // The primary button is the one setPage makes the default when the page is shown.
    m_pages[PAGE_CHECKING].primary = addButton(PAGE_CHECKING, L"cancel", L"&Cancel");

    afLayoutLinear* available = addPage(PAGE_AVAILABLE, L"Update is available!", ICON_INFO);
    // Kept in a member, like the download button, because showInfo rewrites its text once the
    // version is known.
    m_version = new afLabel(this);
    m_version->setName(L"version");
    m_version->setText(L"Corvel <version>");
    auto versionPlace = params(fill, wrap);
    versionPlace->setMargins(0, LINE_GAP, 0, 0);
    available->addChild(m_version, std::move(versionPlace));
    m_download = addButton(PAGE_AVAILABLE, L"download", L"&Download Corvel");
    m_download->clickCallback.set(this, &UpdateCheckerDialog::onDownload);
    m_pages[PAGE_AVAILABLE].primary = m_download;
    addButton(PAGE_AVAILABLE, L"cancel", L"&Close");

    addPage(PAGE_UP_TO_DATE, L"Corvel is up to date.", ICON_INFO);
    m_pages[PAGE_UP_TO_DATE].primary = addButton(PAGE_UP_TO_DATE, L"cancel", L"&Close");

    afLayoutLinear* error = addPage(PAGE_ERROR, L"Unable to reach update servers.", ICON_ERROR);
    auto* why = new afLabel(this);
    why->setWrapMode(afLabel::WRAP_WORDS);
    why->setText(L"There seems to be a problem with connection to Corvel's update server. Please, check your "
                 L"internet connection and proxy settings and try again later.");
    auto whyPlace = params(fill, wrap);
    whyPlace->setMargins(0, LINE_GAP, 0, 0);
    error->addChild(why, std::move(whyPlace));
    m_pages[PAGE_ERROR].primary = addButton(PAGE_ERROR, L"cancel", L"&Close");

    // Each page needs a button named "cancel": the search result is used without a null check, so
    // a new page without one would crash here.
    for (int page = PAGE_CHECKING; page <= PAGE_ERROR; ++page) {
        auto* cancel = static_cast<afControlButton*>(findOnPage(page, L"cancel"));
        cancel->clickCallback.set(this, &UpdateCheckerDialog::onCancel);
    }
    afTaskWindow::onCreated();
    // Comes after all pages are built, because setPage touches the row of each.
    setPage(PAGE_CHECKING);
    // Makes the dialog behave as modal without a message loop of its own; onDestroy undoes it.
    disableOwners(true);
}

// The owners are enabled before the base class tears the window down; left disabled, they would
// take no more input.
void UpdateCheckerDialog::onDestroy() {
    reenableOwners();
    afTaskWindow::onDestroy();
}

// Fills the window with the button colour, then paints white from the top to the end of the page's
// content. With a client 200 high and content ending at 150, the lower 50 stay grey behind the
// buttons.
bool UpdateCheckerDialog::onDraw(afCanvas* canvas, afCanvasRegion*) {
    if (!canvas || !m_hwnd)
        return false;
    RECT client;
    GetClientRect(m_hwnd, &client);
    canvas->fillRect(GetSysColor(COLOR_BTNFACE), afRect(client));
    // Guards the array access while no page has been set.
    if (m_page >= PAGE_CHECKING && m_page <= PAGE_ERROR) {
        afRect content = m_pages[m_page].content->getFrame();
        canvas->fillRect(RGB(255, 255, 255), afRect(client.left, client.top, client.right, content.bottom));
    }
    return true;
}

// Does nothing for the current page or a number out of range, so repeated calls cause no new
// layout.
void UpdateCheckerDialog::setPage(int page) {
    if (page == m_page || page < PAGE_CHECKING || page > PAGE_ERROR)
        return;
    m_page = page;
    setTitle(PAGE_TITLES[page]);
    for (int other = PAGE_CHECKING; other <= PAGE_ERROR; ++other)
        m_pages[other].row->setVisible(other == page);
    setDefaultButton(m_pages[page].primary, false);
    // The pages differ in height and the window follows them, and the border between white and
    // grey moves too, so both a layout and a repaint are needed.
    requestLayout("UpdateCheckerDialog::setPage");
    invalidate();
}

// Version 2.1, build 340 and branch beta give "Corvel 2.1 (340) beta" and the button "Download
// Corvel 2.1". The null checks allow a call before onCreated has made the views.
void UpdateCheckerDialog::showInfo(const UpdateInfo& info) {
    m_downloadUrl = info.downloadUrl;
    if (m_version)
        m_version->setText(
            zem::format(L"Corvel %s (%s) %s", info.version.c_str(), info.build.c_str(), info.branch.c_str()));
    if (m_download)
        m_download->setText(zem::format(L"&Download Corvel %s", info.version.c_str()).c_str());
}

// Searches one page only, since names such as "cancel" occur on several. Returns null for a page
// out of range, one not built yet, or a name that is not found.
afView* UpdateCheckerDialog::findOnPage(int page, const std::wstring& name) const {
    if (page < PAGE_CHECKING || page > PAGE_ERROR || !m_pages[page].row)
        return nullptr;
    // Depth-first over the page's own views.
    std::vector<afView*> pending{m_pages[page].row};
    while (!pending.empty()) {
        afView* view = pending.back();
        pending.pop_back();
        if (view->getName() == name)
            return view;
        // Pushed last to first, so the first child is popped first and the earliest match in
        // layout order wins.
        for (int i = view->getChildCount() - 1; i >= 0; --i)
            pending.push_back(view->getChildAt(i));
    }
    return nullptr;
}

// The callbacks are static; self is the dialog that onCreated passed to clickCallback.set.
void UpdateCheckerDialog::onCancel(void* self, afControlButton*) {
    static_cast<UpdateCheckerDialog*>(self)->close(RESULT_CANCEL);
}

// Opens the address last stored by showInfo and leaves the dialog open.
void UpdateCheckerDialog::onDownload(void* self, afControlButton*) {
    openUrl(static_cast<UpdateCheckerDialog*>(self)->m_downloadUrl);
}

} // namespace corvel
