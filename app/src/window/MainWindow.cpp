/*
 * Builds the application's top-level window and ties together its docks, its "Messages" view, its
 * title, closing, and command lines handed over by a second start. onCreated makes the panels
 * first, since the layout, the log slot and the dock registration all use the members it fills.
 * The slot callbacks pass one log view back and forth between a dock's tree and m_keptLog as its
 * tab moves, closes and returns. A line arriving by WM_COPYDATA is copied into m_pendingLines and
 * run later, from a posted message.
 */
#include "corvel/app/MainWindow.h"

#include "corvel/app/MainWindowHost.h"
#include "corvel/app/DockManager.h"
#include "corvel/app/LogWindow.h"
#include "corvel/app/MenuBar.h"
#include "corvel/app/TabManager.h"
#include "corvel/app/Tabs.h"
#include "corvel/app/TabsSidebar.h"
#include "corvel/base/VersionInfo.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/ui/afApp.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/ToolStrip.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afControlSplitter.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afMenu.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"
#include "zem/thread/CriticalSection.h"

namespace corvel {

const wchar_t* const MainWindow::CLASS_NAME = L"Corvel35WindowClass";

namespace {

// createActions registers this window's actions with the same text as their context.
const wchar_t TYPE_NAME[] = L"ui.window.main";

// A second start's line is run from this message, after the sender has its answer: a
// prompt the line causes must not keep the other process waiting.
UINT handOverMessage() {
    // Windows gives one id per string, from 0xC000 up, so it cannot collide with WM_USER or WM_APP
    // numbers. The static asks once; the posting and the receiving side then compare the same
    // value.
    static const UINT message = RegisterWindowMessageW(L"CorvelRunHandedOverCommandLine");
    return message;
}

// The parts are joined by single spaces: a text of "1.2", a label of "channel" and a channel of
// "beta" would give "Corvel 1.2 channel beta".
std::wstring buildBaseTitle() {
    const VersionInfo& version = getVersionInfo();
    std::wstring title = L"Corvel ";
    title += version.versionText;
    title += L' ';
    title += version.channelLabel;
    title += L' ';
    title += version.channel;
    return title;
}

// An id without a registered icon gives a null handle, which callers pass on as "no icon".
HICON registeredIcon(uint32_t id) {
    const afIcon* icon = afResources::find(id);
    return icon ? icon->getHandle() : nullptr;
}

} // namespace

MainWindow::MainWindow(MainWindowHost* host)
    : afActionHandler(L"MainWindow"), afDockSlotController(CONTROLLER_ID), m_host(host) {
    m_baseTitle = buildBaseTitle();
    // buildSeed uses m_title as the first caption, so the window opens with the bare base title.
    m_title = m_baseTitle;
    setName(L"global");
    setPlacementKey(L"main_window");
}

MainWindow::~MainWindow() {
    // The hook holds a raw pointer to this window, so it goes before anything else is taken apart.
    // The pair must match the one onCreated added.
    keyDownListeners().remove(&MainWindow::keyHook, this);
    // A closed "Messages" view is ours alone: its window goes before the view does.
    if (m_keptLog && m_log->getHandle())
        DestroyWindow(m_log->getHandle());
    m_keptLog.reset();
    if (DockManager* docks = DockManager::instance()) {
        for (afDock* dock : {static_cast<afDock*>(m_sidebar), static_cast<afDock*>(m_documentTabs),
                             static_cast<afDock*>(m_bottomBar)}) {
            // The panels are null when onCreated never ran.
            if (dock)
                docks->unregisterDock(dock);
        }
        docks->unregisterSlotController(this);
    }
    // The manager may hold a dock that is not ours; only this window's own dock is forgotten.
    if (TabManager* tabs = TabManager::instance(); tabs && tabs->getDock() == m_documentTabs)
        tabs->forgetDock();
}

const wchar_t* MainWindow::getTypeName() const {
    return TYPE_NAME;
}

bool MainWindow::buildSeed(Seed& seed) {
    static bool registered = false;
    afWindowClass windowClass;
    windowClass.className = CLASS_NAME;
    windowClass.cursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.icon = registeredIcon(APP_ICON_LARGE);
    windowClass.smallIcon = registeredIcon(APP_ICON_SMALL);
    windowClass.style = CS_DBLCLKS;
    // Win32 takes a system colour as its index plus one, so that index 0 is not read as "no
    // brush".
    windowClass.background = COLOR_BTNFACE + 1;
    if (!registerClass(windowClass, registered))
        return false;
    seed.className = CLASS_NAME;
    seed.windowName = m_title;
    // WS_CLIPCHILDREN keeps the frame's background from being painted over the docks and
    // splitters.
    seed.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    seed.x = 32;
    seed.y = 32;
    seed.width = 700;
    seed.height = 433;
    return true;
}

void MainWindow::onCreated() {
    m_sidebar = TabsSidebar::create(this);
    TabManager* tabs = TabManager::instance();
    // With a TabManager the document dock is the one it hands out; without one the window makes
    // its own. The destructor compares against this pointer.
    m_documentTabs = tabs ? tabs->getDock(this) : Tabs::create(this);
    m_bottomBar = Tabs::create(this);
    m_toolStrip = ToolStrip::create(this);
    // The menu can come before createActions because its entries hold action names, not actions.
    buildMenuBar();
    buildViewTree();
    addLogSlot();
    registerDocks();
    setIcon(registeredIcon(APP_ICON_LARGE), registeredIcon(APP_ICON_SMALL));
    createActions();
    activate();
    afWindowMain::onCreated();
    keyDownListeners().add(&MainWindow::keyHook, this);
}

// The root runs left to right: sidebar, splitter, inner column. The column stacks the document
// tabs, splitter, bottom bar and tool strip. All panels must exist before this call.
void MainWindow::buildViewTree() {
    // Children join a layout that is already in the window's tree.
    m_rootLayout = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    setContentView(m_rootLayout);
    m_sidebar->setMinimumSize(50, 50);
    m_rootLayout->addChild(m_sidebar,
                           std::make_unique<afLayoutParamsLinear>(DEFAULT_SIDEBAR_SIZE, afLayoutParams::FILL_PARENT));
    m_leftSplitter = afControlSplitter::create(this, m_sidebar, afControlSplitter::HORIZONTAL);
    m_rootLayout->addChild(m_leftSplitter, std::make_unique<afLayoutParamsLinear>(4, afLayoutParams::FILL_PARENT));
    m_innerLayout = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    m_rootLayout->addChild(m_innerLayout, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT,
                                                                                 afLayoutParams::FILL_PARENT, 1.0));

    m_innerLayout->addChild(m_documentTabs, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT,
                                                                                   afLayoutParams::FILL_PARENT, 1.0));
    m_bottomSplitter = afControlSplitter::create(this, m_bottomBar, 0);
    m_innerLayout->addChild(m_bottomSplitter, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, 4));
    m_bottomBar->setMinimumSize(50, 50);
    m_innerLayout->addChild(
        m_bottomBar, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, DEFAULT_SIDEBAR_SIZE, 0.0));
    // Hidden until restorePlacement finds the setting that shows it, or the user toggles it.
    m_bottomBar->setVisible(false);
    m_innerLayout->addChild(
        m_toolStrip, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));

    if (WidgetPalette* palette = WidgetPalette::instance()) {
        m_leftSplitter->setPainter(palette, &WidgetPalette::paintLeftSplitter);
        m_bottomSplitter->setPainter(palette, &WidgetPalette::paintBottomSplitter);
    }
    // Both splitters start at the size their panels were added with; restorePlacement replaces it
    // with the stored one.
    m_leftSplitter->setSize(DEFAULT_SIDEBAR_SIZE);
    m_bottomSplitter->setSize(DEFAULT_SIDEBAR_SIZE);
}

// Also called by setBottomBarVisible to bring back a closed tab, so it must work more than once.
void MainWindow::addLogSlot() {
    afDockSlot* slot = m_bottomBar->addSlot(this, nullptr, LOG_SLOT_ID).second;
    m_bottomBar->setActiveSlot(slot);
}

// Without a DockManager the panels still show, but onSlotKey finds no current dock and leaves the
// switching keys alone.
void MainWindow::registerDocks() {
    DockManager* docks = DockManager::instance();
    if (!docks)
        return;
    docks->registerSlotController(this);
    docks->registerDock(L"main.left", m_sidebar);
    docks->registerDock(L"main.tabs", m_documentTabs);
    docks->registerDock(L"main.bottom", m_bottomBar);
    docks->setCurrentDock(m_documentTabs);
}

afView* MainWindow::createSlotView(afDockSlot* slot) {
    if (slot->getId() != LOG_SLOT_ID)
        return nullptr;
    // The tab moved to another dock, or comes back after a close: the same view, with the
    // lines it has shown and those logged meanwhile. The dock's tree adopts it again.
    if (m_keptLog && m_log->getHandle()) {
        // Ownership goes to the dock's tree while m_log still points at the view. Keeping the
        // owner here as well would delete the view twice.
        static_cast<void>(m_keptLog.release());
        return m_log;
    }
    // A kept view whose window is gone cannot be shown again, so it is dropped before a new one is
    // made.
    m_keptLog.reset();
    m_log = LogWindow::create(slot->getDock());
    if (m_log)
        m_log->setText(L"Messages");
    return m_log;
}

void MainWindow::onSlotInserted(afDockSlot* slot) {
    if (slot->getId() != LOG_SLOT_ID)
        return;
    // A null m_logSlot is how setBottomBarVisible knows that the tab must be added again.
    m_logSlot = slot;
    // Every dock the tab enters makes it a new button.
    if (ViewVirtualButton* button = Tabs::getButton(slot)) {
        button->setLabel(L"Messages");
        button->setIcon(afResources::find(LOG_ICON));
    }
}

void MainWindow::onSlotRemoved(afDockSlot* slot, bool deleting) {
    if (slot->getId() != LOG_SLOT_ID)
        return;
    // A removal that does not delete the slot leaves the pointer alone, as does the deletion of
    // some other slot with this id.
    if (deleting && slot == m_logSlot)
        m_logSlot = nullptr;
    // The dock let go of the view: keep it for the tab's next dock or its return.
    if (!m_log || slot->getView() != m_log || m_log->getParent())
        return;
    // Asked before the view is hidden and taken away; afterwards the answer could no longer tell
    // whether the keys need a new home.
    bool focused = holdsFocus(m_log->getHandle());
    m_log->setVisible(false);
    m_keptLog = ObjectNode::take(m_log);
    if (focused)
        focusDocument();
}

// "notes.txt" becomes "notes.txt - " followed by the base title; null or empty text shows the base
// title alone.
void MainWindow::setTitle(const wchar_t* text) {
    if (!text || !*text) {
        afWindowMain::setTitle(m_baseTitle.c_str());
        return;
    }
    std::wstring title = text;
    title += L" - ";
    title += m_baseTitle;
    afWindowMain::setTitle(title.c_str());
}

bool MainWindow::onCloseRequest() {
    // The prompts of the close query run modal loops; a second request meanwhile (the
    // close box clicked again) must not ask every manager a second time.
    if (m_inCloseRequest)
        return false;
    ConfigManager* config = ConfigManager::current();
    if (!config)
        return true;
    // The docks are stored before the prompts, so this happens even when the close is then
    // refused. The block ends the lock before closeQuery, so no modal loop runs while it is held.
    if (DockManager* docks = DockManager::instance()) {
        Config& settings = config->getConfig();
        zem::CriticalSectionLock guard(settings.getLock());
        docks->store(settings);
    }
    m_inCloseRequest = true;
    bool agreed = config->closeQuery.invokeWhileTrue();
    m_inCloseRequest = false;
    if (!agreed)
        return false;
    // Reached only after the query agreed; a refusal leaves the window open and a later request
    // may ask again.
    config->closing.invoke();
    return true;
}

void MainWindow::onActivate(bool active) {
    if (!active)
        return;
    if (ConfigManager* config = ConfigManager::current())
        config->activated.invoke(1);
}

bool MainWindow::takeCopyData(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != 0 || !data->lpData)
        return false;
    // A UTF-16 text with its NUL inside the counted bytes; anything else is not ours.
    if (data->cbData < sizeof(wchar_t) || data->cbData % sizeof(wchar_t) != 0)
        return false;
    const wchar_t* units = static_cast<const wchar_t*>(data->lpData);
    size_t count = data->cbData / sizeof(wchar_t);
    // The scan stops at the counted end. Six bytes holding "ab" and a NUL give count 3 and length
    // 2 and are taken; four bytes holding just "ab" give 2 and 2 and are refused.
    size_t length = 0;
    while (length < count && units[length] != L'\0')
        ++length;
    if (length == count)
        return false;
    // The text is copied because the sender's block is valid only while WM_COPYDATA is being
    // handled.
    m_pendingLines.emplace_back(units, length);
    PostMessageW(getHandle(), handOverMessage(), 0, 0);
    return true;
}

void MainWindow::runPendingCommandLines() {
    while (!m_pendingLines.empty()) {
        // The line leaves the queue before it runs. A prompt it opens may dispatch the next posted
        // message and enter this loop again, which then takes the following line and not this one
        // twice.
        std::wstring line = std::move(m_pendingLines.front());
        m_pendingLines.pop_front();
        if (m_host)
            m_host->handleCommandLine(line.c_str());
    }
}

bool MainWindow::onRawMessage(afMessage* message) {
    if (message->message == WM_COPYDATA) {
        // The sender reads 1 as taken and 0 as refused; either way the message ends here.
        message->result = takeCopyData(reinterpret_cast<const COPYDATASTRUCT*>(message->lParam)) ? 1 : 0;
        return true;
    }
    if (message->message == handOverMessage()) {
        runPendingCommandLines();
        message->result = 0;
        return true;
    }
    if (message->message == WM_NCMOUSEMOVE && m_distractionFree && !m_captionShown) {
        setCaption(true);
        m_captionShown = true;
        // Windows reports the leaving of the frame once per request, so tracking is asked for each
        // time the caption appears. Without it no WM_NCMOUSELEAVE would come to hide the caption
        // again.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, getHandle(), 0};
        TrackMouseEvent(&track);
    } else if (message->message == WM_NCMOUSELEAVE && m_distractionFree && m_captionShown) {
        setCaption(false);
        m_captionShown = false;
    }
    return afWindowMain::onRawMessage(message);
}

} // namespace corvel
