/*
 * Drives a bundle manager through registering kinds, adding and removing entries, loading from the
 * shipped and the user's root, disabling, menus and the cache file. The fixture writes bundle
 * folders and starts a load, which ends only while the window's messages are pumped, so tests wait
 * on a count of ended loads before they look at the entries. A recording host and a menu recorder
 * stand in for the user interface, and a log capture shows which path a load took. Reference
 * counts are checked along the way to pin down who holds an entry.
 */
#include "support/LogCapture.h"
#include "support/ManagerFixture.h"

#include "corvel/bundles/DisabledEntryRecord.h"
#include "corvel/jasmine/JasmineValue.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvel;
using namespace bundletest;

namespace {

// Records what the host was asked.
class RecordingHost : public BundleUiHost {
public:
    void addAction(const BundleAction& action) override { actions.push_back(action); }
    void removeAction(const std::wstring& name) override { removed.push_back(name); }
    // The handle is the number of statuses pushed so far, so the first is 1 and a handle is never
    // 0.
    intptr_t pushStatus(const std::wstring& text) override {
        statuses.push_back(text);
        return static_cast<intptr_t>(statuses.size());
    }
    void popStatus(intptr_t handle) override { popped.push_back(handle); }
    bool closeAllEditors() override { return allowClose; }
    std::vector<BundleAction> actions;
    std::vector<std::wstring> removed;
    std::vector<std::wstring> statuses;
    std::vector<intptr_t> popped;
    // Lets resets go ahead by default; a test sets it to false to play a user who refuses to close
    // the editors.
    bool allowClose = true;
};

// Flattens a menu into lines of text: an item becomes `title|action`, with `|off` added when
// disabled, a separator `---`, and a submenu `> title` without its contents.
class MenuRecorder : public BundleMenuBuilder {
public:
    void addItem(const std::wstring& title, const std::wstring& action, bool enabled) override {
        lines.push_back(title + L"|" + action + (enabled ? L"" : L"|off"));
    }
    void addSeparator() override { lines.push_back(L"---"); }
    void addSubMenu(const std::wstring& title, const void*, const MenuDefNodePtr&) override {
        lines.push_back(L"> " + title);
    }
    std::vector<std::wstring> lines;
};

// Keeps the text of each captured line, in order, and drops whatever else the line carries.
std::vector<std::wstring> logTexts(zemtest::LogCapture& capture) {
    std::vector<std::wstring> out;
    for (auto& line : capture.lines())
        out.push_back(line.text);
    return out;
}

::testing::AssertionResult ranksAs(uint32_t a, uint32_t b, int expected) {
    // The result must be exactly -1, 0 or 1; the sign alone would not pass.
    int actual = BundleManager::compareTypeRank(a, b);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << a << " vs " << b << ": expected " << expected << ", got "
                                         << actual;
}

} // namespace

// Neighbours are compared pair by pair, which gives the order bundle, grammar, theme, snippet,
// preferences. A type outside these has no rank and throws instead of sorting somewhere.
TEST(BundleManagerRank, OrdersKindsByTheirRank) {
    EXPECT_TRUE(ranksAs(BUNDLE_TYPE_ID, BUNDLE_TYPE_ID, 0));
    EXPECT_TRUE(ranksAs(LANGUAGE_TYPE_ID, BUNDLE_TYPE_ID, 1));
    EXPECT_TRUE(ranksAs(BUNDLE_TYPE_ID, LANGUAGE_TYPE_ID, -1));
    EXPECT_TRUE(ranksAs(THEME_TYPE_ID, LANGUAGE_TYPE_ID, 1));
    EXPECT_TRUE(ranksAs(SNIPPET_TYPE_ID, THEME_TYPE_ID, 1));
    EXPECT_TRUE(ranksAs(SCOPE_PREFERENCES_TYPE_ID, SNIPPET_TYPE_ID, 1));
    try {
        BundleManager::compareTypeRank(0x1234, BUNDLE_TYPE_ID);
        FAIL() << "no throw";
    } catch (const zem::IllegalStateException& e) {
        EXPECT_EQ(L"Invalid bundle entry type to rank.", e.message());
    }
}

// What makes a record complete depends on its kind: a bundle needs its number of children, where 0
// counts as given, and an item needs the title of its bundle.
TEST(DisabledEntryRecordTest, ReadsOnlyCompleteRecords) {
    struct Row {
        const wchar_t* title;
        const wchar_t* uuid;
        uint32_t type;
        int children;               // -1: key absent
        const wchar_t* bundleTitle; // null: key absent
        bool kept;
    };
    const wchar_t* someUuid = L"0000000a-0000-4000-8000-000000000000";
    const Row rows[] = {
        {L"B", someUuid, BUNDLE_TYPE_ID, 0, nullptr, true},
        {L"B", someUuid, BUNDLE_TYPE_ID, -1, nullptr, false},
        {L"B", L"00000000-0000-0000-0000-000000000000", BUNDLE_TYPE_ID, 2, nullptr, false},
        {L"", someUuid, BUNDLE_TYPE_ID, 2, nullptr, false},
        {L"I", someUuid, THEME_TYPE_ID, -1, L"B", true},
        {L"I", someUuid, THEME_TYPE_ID, -1, nullptr, false},
        {L"I", L"not a uuid", THEME_TYPE_ID, -1, L"B", false},
    };
    for (const Row& row : rows) {
        JasmineValue value(JasmineValue::TYPE_DICTIONARY);
        value.getOrAddEntry(L"title").setString(row.title);
        value.getOrAddEntry(L"uuid").setString(row.uuid);
        value.getOrAddEntry(L"type").setUnsigned(row.type);
        // The key is left out altogether for -1, since an absent key is what the row is about.
        if (row.children >= 0)
            value.getOrAddEntry(L"children_count").setInt(row.children);
        if (row.bundleTitle)
            value.getOrAddEntry(L"bundle_title").setString(row.bundleTitle);
        std::unique_ptr<DisabledEntryRecord> record = DisabledEntryRecord::fromValue(value);
        EXPECT_EQ(row.kept, record != nullptr) << row.title << " " << row.uuid << " " << row.children;
        // A record that was kept must still be complete after being written out and read again.
        if (record) {
            JasmineValue back;
            record->toValue(back);
            EXPECT_TRUE(DisabledEntryRecord::fromValue(back) != nullptr);
        }
    }
    EXPECT_EQ(nullptr, DisabledEntryRecord::fromValue(JasmineValue(JasmineValue::TYPE_LIST)));
}

// The host belongs to this derived fixture, so left to the destructors it would die before the
// manager held by the base. The manager still calls the host when it is destroyed, to remove its
// actions, so `TearDown` has to reset it first.
class BundleManagerTest : public ManagerFixture {
protected:
    void TearDown() override {
        m_manager.reset(); // before the host goes
        ManagerFixture::TearDown();
    }
    RecordingHost host;
};

TEST_F(BundleManagerTest, RegistersKindsOnceAndFillsTheirDescriptors) {
    makeManager(&host);
    ASSERT_EQ(2u, host.actions.size());
    EXPECT_EQ(L"bundles.reload", host.actions[0].name);
    EXPECT_EQ(L"Reload Bundles", host.actions[0].title);
    EXPECT_EQ(L"bundles.editor", host.actions[1].name);
    EXPECT_EQ(L"F4", host.actions[1].key);
    EXPECT_EQ(L"ui.window.main, ui.window.bundle_editor", host.actions[1].context);

    // The fixture's manager already serves themes, so a second one for the same kind is refused.
    ItemKindManager again(*m_manager, THEME_TYPE_ID);
    EXPECT_FALSE(m_manager->registerEntryManager(&again));

    std::vector<BundleEntryTypeInfo> kinds;
    m_manager->getEntryTypes(kinds);
    ASSERT_EQ(2u, kinds.size());
    EXPECT_EQ(BUNDLE_TYPE_ID, kinds[0].typeId);
    EXPECT_EQ(L"themes", kinds[1].label); // plural of the name
    EXPECT_TRUE(kinds[1].validator != nullptr);
    EXPECT_EQ(m_themes, m_manager->getEntryManager(THEME_TYPE_ID)->manager);

    try {
        // The snippet kind is a standard one, but it was not registered here, and only registered
        // kinds can be created.
        m_manager->createEntry(SNIPPET_TYPE_ID, newUuid());
        FAIL() << "no throw";
    } catch (const zem::IllegalStateException& e) {
        EXPECT_EQ(L"Type is unknown.", e.message());
    }
    // Destroying the manager takes back both of the actions it added to the host.
    m_manager.reset();
    EXPECT_EQ(2u, host.removed.size());
}

// Caught: the bundle kind's manager answered nothing when an entry was taken out of use.
TEST_F(BundleManagerTest, TheBundleKindUninstallsOnlyBundles) {
    makeManager(&host);
    BundleEntryManager* bundles = m_manager->getEntryManager(BUNDLE_TYPE_ID)->manager;
    ASSERT_NE(nullptr, bundles);
    // Neither entry is added to the manager; the bundle kind's own manager is asked directly
    // whether it takes the entry.
    Ref<BundleEntry> bundle(m_manager->createEntry(BUNDLE_TYPE_ID, uuid(1)));
    Ref<BundleEntry> theme(m_manager->createEntry(THEME_TYPE_ID, uuid(2)));
    const std::pair<BundleEntry*, bool> cases[] = {{bundle.get(), true}, {theme.get(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, bundles->uninstallEntry(c.first)) << (c.second ? "a bundle" : "a theme item");
}

TEST_F(BundleManagerTest, UpdateBracketNotifiesAtItsEdgesAndRefusesAnUnbalancedEnd) {
    makeManager();
    std::vector<std::wstring> events;
    // A lambda without captures turns into the plain function pointer the event takes; the vector
    // comes along as the data pointer.
    m_manager->onUpdate.add(
        [](void* p, BundleManager*) { static_cast<std::vector<std::wstring>*>(p)->push_back(L"update"); }, &events);
    m_manager->onUpdateEnd.add(
        [](void* p, BundleManager*) { static_cast<std::vector<std::wstring>*>(p)->push_back(L"end"); }, &events);
    // The depth runs 1, 2, 1, 0, and only the first step up and the last step down notify.
    m_manager->beginUpdate();
    m_manager->beginUpdate();
    m_manager->endUpdate();
    m_manager->endUpdate();
    EXPECT_EQ((std::vector<std::wstring>{L"update", L"end"}), events);
    try {
        // One end too many throws and leaves the depth at 0; a depth of -1 would make the next
        // bracket start out of step.
        m_manager->endUpdate();
        FAIL() << "no throw";
    } catch (const zem::IllegalStateException& e) {
        EXPECT_EQ(L"Unbalanced update end.", e.message());
    }
    EXPECT_EQ(0, m_manager->getUpdateDepth());
    m_manager.reset(); // its destructor opens a bracket too, while events still lives
}

TEST_F(BundleManagerTest, AddAndRemoveHoldAndReleaseTheirReference) {
    makeManager();
    std::vector<std::pair<uint32_t, size_t>> events;
    m_manager->onEntryEvent.add(
        [](void* p, BundleManager*, uint32_t id, const std::vector<BundleEntry*>& entries) {
            static_cast<std::vector<std::pair<uint32_t, size_t>>*>(p)->push_back({id, entries.size()});
        },
        &events);
    // Creating an entry leaves one reference with the test, which it must release itself at the
    // end.
    Bundle* bundle = static_cast<Bundle*>(m_manager->createEntry(BUNDLE_TYPE_ID, uuid(1)));
    BundleItem* item = static_cast<BundleItem*>(m_manager->createEntry(THEME_TYPE_ID, uuid(2)));
    bundle->addEntry(item);
    m_manager->addEntries({bundle, item});
    // Adding the item again changes neither its count nor the number of installs, yet listeners
    // still hear of one entry.
    m_manager->addEntries({item}); // already loaded: nothing for it, the event still goes
    EXPECT_EQ(2, bundle->getRefCount());
    // One reference is the test's and one the manager's; being in the bundle's list adds none.
    EXPECT_EQ(2, item->getRefCount());
    EXPECT_EQ(1, m_themes->installed);
    EXPECT_EQ(bundle, m_manager->getBundle(uuid(1)));
    EXPECT_EQ(nullptr, m_manager->getBundle(uuid(2)));
    EXPECT_EQ(item, m_manager->findEntry(uuid(2)));

    // Removing the bundle takes its items with it; keep hands the bundle back.
    item->addRef();
    // The item goes from 3 to 2 as the manager lets go. The bundle stays at 2, because `keep`
    // passes the manager's reference to the caller instead of releasing it. The event counts 2
    // entries although only the bundle was named.
    m_manager->removeEntries({bundle}, true);
    EXPECT_EQ(1, m_themes->uninstalled);
    EXPECT_EQ(nullptr, m_manager->findEntry(uuid(2)));
    EXPECT_FALSE(item->isInstalled());
    EXPECT_EQ(2, bundle->getRefCount());
    EXPECT_EQ(2, item->getRefCount());
    std::vector<std::pair<uint32_t, size_t>> expected{{BundleManager::EVENT_INSTALLED, 2},
                                                      {BundleManager::EVENT_INSTALLED, 1},
                                                      {BundleManager::EVENT_UNINSTALLED, 2}};
    EXPECT_EQ(expected, events);
    // Two releases each: the item's pay for its creation and the `addRef` above, the bundle's for
    // its creation and the reference handed back by `keep`.
    item->release();
    item->release();
    bundle->release();
    bundle->release();
}

TEST_F(BundleManagerTest, LoadsBothRootsAsOneEntryPerUuid) {
    makeManager(&host);
    std::wstring shipped = putBundle(L"root", L"tools", 1, L"Tools");
    putItem(shipped, L"themes/dark." + uuidText(2) + L".cvTheme", L"Dark");
    putItem(shipped, L"themes/light." + uuidText(3) + L".CVTHEME", L"Light"); // extension without regard to case
    // This file and the next three must not load: a name starting with a dot, a name without an
    // extension, another kind's extension in the themes folder, and a theme in the snippets
    // folder.
    putItem(shipped, L"themes/.hidden." + uuidText(4) + L".cvTheme", L"Hidden");
    putItem(shipped, L"themes/noextension", L"Bad");
    putItem(shipped, L"themes/other." + uuidText(5) + L".cvSnippet", L"Other kind");
    putItem(shipped, L"snippets/s." + uuidText(6) + L".cvTheme", L"Wrong folder");
    // The same UUID in the user's root: bundle and theme merge with the shipped ones, and the
    // user's titles win.
    std::wstring user = putBundle(L"user", L"tools", 1, L"My Tools");
    putItem(user, L"themes/dark." + uuidText(2) + L".cvTheme", L"My Dark");
    // Neither folder may turn up as a bundle: one name starts with a dot, the other lacks the
    // bundle extension.
    putBundle(L"root", L".git", 7, L"Hidden bundle");
    putText(L"user:bundles/noextension/info.cvInfo", L"{ title: \"Bad bundle\" }");

    zemtest::LogCapture capture(BundleManager::logSource());
    ASSERT_TRUE(loadAndWait());
    EXPECT_FALSE(m_lastStopped);
    std::vector<std::wstring> texts = logTexts(capture);
    // Further lines may follow; the test fixes only the first two, which tell that no cache was
    // there and that a full scan came next.
    ASSERT_LE(2u, texts.size());
    EXPECT_EQ(L"Binary cache not found.", texts[0]);
    EXPECT_EQ(L"There was an error while restoring from the cache. Reloading with full scan.", texts[1]);
    EXPECT_EQ((std::vector<std::wstring>{L"Loading bundles..."}), host.statuses);
    // The status shown during the load is taken down again when it ends.
    EXPECT_EQ(1u, host.popped.size());

    std::vector<Bundle*> bundles;
    m_manager->getBundles(bundles);
    ASSERT_EQ(1u, bundles.size());
    EXPECT_EQ(L"My Tools", bundles[0]->getTitle());
    // One location for each root, both kept on the one merged entry.
    EXPECT_EQ(2u, bundles[0]->getLocations().size());
    std::vector<BundleEntry*> themes;
    m_manager->getEntriesOfType(THEME_TYPE_ID, themes);
    ASSERT_EQ(2u, themes.size());
    BundleEntry* dark = m_manager->findEntry(uuid(2));
    ASSERT_NE(nullptr, dark);
    EXPECT_EQ(L"My Dark", dark->getTitle());
    // Taking the user's title over the shipped one while loading does not count as a change.
    EXPECT_FALSE(dark->isModified());
    EXPECT_EQ(bundles[0], static_cast<BundleItem*>(dark)->getBundle());
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(3)));
    // Only the manager holds them once the load has ended.
    EXPECT_EQ(1, dark->getRefCount());
    EXPECT_EQ(1, bundles[0]->getRefCount());

    MenuRecorder menu;
    m_manager->buildBundlesMenu(menu);
    std::vector<std::wstring> expected{L"&Bundle Editor|bundles.editor", L"&Reload Bundles|bundles.reload", L"---"};
    EXPECT_EQ(expected, menu.lines); // the bundle's menu is empty: themes are not in menus
}

TEST_F(BundleManagerTest, DeliversInBatchesOfFifty) {
    makeManager();
    std::wstring folder = putBundle(L"root", L"many", 1, L"Many");
    // Item numbers start at 100 to keep their UUIDs apart from the bundle's, which is number 1.
    for (int i = 0; i < 120; ++i)
        putItem(folder, L"themes/t" + std::to_wstring(i) + L"." + uuidText(100 + i) + L".cvTheme", L"T");
    std::vector<size_t> sizes;
    m_manager->onEntryEvent.add(
        [](void* p, BundleManager*, uint32_t id, const std::vector<BundleEntry*>& entries) {
            if (id == BundleManager::EVENT_INSTALLED)
                static_cast<std::vector<size_t>*>(p)->push_back(entries.size());
        },
        &sizes);
    ASSERT_TRUE(loadAndWait());
    // The bundle arrives alone, ahead of its items, and the 120 items follow as 50 + 50 + 20.
    EXPECT_EQ((std::vector<size_t>{1, 50, 50, 20}), sizes);
}

TEST_F(BundleManagerTest, AnItemWithoutItsBundleIsLoggedAndLeftOut) {
    makeManager();
    // A bundle folder whose information file names another UUID than the folder.
    putText(L"root:bundles/odd.cvBundle/themes/t." + uuidText(2) + L".cvTheme", L"{ title: \"T\" }");
    std::wstring folder = putBundle(L"root", L"ok", 1, L"Ok");
    putItem(folder, L"themes/u." + uuidText(3) + L".cvTheme", L"U");
    ASSERT_TRUE(loadAndWait());
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(3)));
    std::vector<BundleEntry*> themes;
    m_manager->getEntriesOfType(THEME_TYPE_ID, themes);
    // The nameless bundle folder is a bundle too (its UUID comes from its name), so both load.
    EXPECT_EQ(2u, themes.size());
}

// Caught: a program started without its shipped bundles ran with no grammar and no snippet
// and its log said nothing of it; the user's bundles still load.
TEST_F(BundleManagerTest, ALoadWithoutTheShippedBundlesSaysSoInTheLog) {
    const std::wstring missing = L"No shipped bundles: root:bundles/ cannot be read.";
    // The pass without shipped bundles has to come first: files written in one pass are still
    // there in the next.
    for (bool shipped : {false, true}) {
        makeManager();
        putBundle(L"user", L"mine", 1, L"Mine");
        if (shipped)
            putBundle(L"root", L"tools", 2, L"Tools");
        zemtest::LogCapture capture(BundleManager::logSource());
        ASSERT_TRUE(loadAndWait());
        std::vector<std::wstring> texts = logTexts(capture);
        // The line must appear exactly once, not once for each step that finds the folder
        // unreadable.
        EXPECT_EQ(shipped ? 0 : 1, std::count(texts.begin(), texts.end(), missing)) << shipped;
        EXPECT_NE(nullptr, m_manager->findEntry(uuid(1))) << shipped;
    }
}

TEST_F(BundleManagerTest, SecondLoadWhileRunningStartsNothingAndResetStopsTheRun) {
    makeManager();
    putBundle(L"root", L"a", 1, L"A");
    ASSERT_TRUE(m_manager->load());
    EXPECT_TRUE(m_manager->isLoading());
    // Answers true as well, but starts no second run: only one load end is counted below.
    EXPECT_TRUE(m_manager->load());
    // A reset now ends the run as stopped; nothing arrives afterwards.
    ASSERT_TRUE(m_manager->reset());
    EXPECT_EQ(1, m_loadsEnded);
    EXPECT_TRUE(m_lastStopped);
    EXPECT_FALSE(m_manager->isLoading());
    // The condition never holds, so messages are pumped for the whole time limit, and a batch
    // still under way would have arrived by the end of it.
    m_window.pumpUntil([] { return false; }, 200);
    std::vector<Bundle*> bundles;
    m_manager->getBundles(bundles);
    EXPECT_TRUE(bundles.empty());
    EXPECT_EQ(1, m_loadsEnded);
    // Reload then gives the full set.
    int before = m_loadsEnded;
    ASSERT_TRUE(m_manager->reload());
    // Waits for the count to pass `before`, as the stopped run has already raised it to 1.
    ASSERT_TRUE(m_window.pumpUntil([&] { return m_loadsEnded > before; }));
    m_manager->getBundles(bundles);
    EXPECT_EQ(1u, bundles.size());
}

// The entries a reload removes are released late, once its scan has started, but before
// it returns.
TEST_F(BundleManagerTest, AReloadLetsGoOfTheEntriesItRemovedByTheTimeItReturns) {
    makeManager();
    std::wstring folder = putBundle(L"root", L"a", 1, L"A");
    putItem(folder, L"themes/t." + uuidText(2) + L".cvTheme", L"T");
    ASSERT_TRUE(loadAndWait());
    BundleEntry* old = m_manager->findEntry(uuid(2));
    ASSERT_NE(nullptr, old);
    // Keeps the old entry alive, so its count and flags can still be read after the manager has
    // let go of it.
    old->addRef();
    int before = m_loadsEnded;
    ASSERT_TRUE(m_manager->reload());
    // Checked before any message is pumped, so the release must have happened inside `reload`
    // itself; the one reference left is the test's.
    EXPECT_EQ(1, old->getRefCount());
    EXPECT_FALSE(old->isInstalled());
    ASSERT_TRUE(m_window.pumpUntil([&] { return m_loadsEnded > before; }));
    BundleEntry* fresh = m_manager->findEntry(uuid(2));
    ASSERT_NE(nullptr, fresh);
    // Comparing addresses is sound here because `old` is still held, so its memory cannot have
    // been reused for the new entry.
    EXPECT_NE(old, fresh);
    EXPECT_EQ(1, old->getRefCount());
    old->release();
}

TEST_F(BundleManagerTest, ARefusedResetStopsReloadAndEnable) {
    makeManager(&host);
    putBundle(L"root", L"a", 1, L"A");
    ASSERT_TRUE(loadAndWait());
    // From here the host refuses to close its editors. Reloading and enabling depend on a reset
    // and fail; disabling goes through without one.
    host.allowClose = false;
    EXPECT_FALSE(m_manager->reload());
    ASSERT_TRUE(m_manager->disableEntry(uuid(1)));
    EXPECT_FALSE(m_manager->enableEntry(uuid(1)));
    // The refused call must leave the record in place, or the entry would count as enabled while
    // still not loaded.
    EXPECT_TRUE(m_manager->isDisabled(uuid(1)));
}

TEST_F(BundleManagerTest, DisabledEntriesStayOutOfLoadsAndSurviveTheConfiguration) {
    makeManager();
    std::wstring a = putBundle(L"root", L"a", 1, L"A");
    putItem(a, L"themes/t." + uuidText(2) + L".cvTheme", L"T");
    putItem(a, L"themes/u." + uuidText(3) + L".cvTheme", L"U");
    putBundle(L"root", L"b", 4, L"B");
    ASSERT_TRUE(loadAndWait());
    int changed = 0;
    m_manager->onDisabledChanged.add([](void* p, BundleManager*) { ++*static_cast<int*>(p); }, &changed);

    // For an unknown UUID disabling answers true and enabling false, and neither tells the
    // listeners anything.
    EXPECT_TRUE(m_manager->disableEntry(uuid(99))); // no such entry: nothing changes
    EXPECT_FALSE(m_manager->enableEntry(uuid(99)));
    EXPECT_EQ(0, changed);
    // The item goes before its bundle, so when the bundle is disabled only `t` is left in it and
    // its record counts one child.
    ASSERT_TRUE(m_manager->disableEntry(uuid(3)));
    ASSERT_TRUE(m_manager->disableEntry(uuid(1)));
    EXPECT_EQ(2, changed);
    // Theme `t` was not disabled by itself; it left together with its bundle.
    EXPECT_EQ(nullptr, m_manager->findEntry(uuid(2)));
    std::vector<DisabledEntryRecord> records;
    m_manager->getDisabledEntries(records);
    ASSERT_EQ(2u, records.size());
    // Told apart by type, so the test does not depend on the order in which records are returned.
    for (const DisabledEntryRecord& record : records) {
        if (record.typeId == BUNDLE_TYPE_ID)
            EXPECT_EQ(1, record.childrenCount); // u had gone already
        else
            EXPECT_EQ(L"A", record.bundleTitle);
    }

    // The files are all still on disk; only the records keep bundle 1 out, while bundle 4 loads as
    // before.
    ASSERT_TRUE(loadAndWait());
    EXPECT_EQ(nullptr, m_manager->findEntry(uuid(1)));
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(4)));

    // Written at exit, read back by the next manager when its first load starts.
    m_manager->onConfigExit(*m_config);
    m_manager.reset();
    makeManager();
    ASSERT_TRUE(loadAndWait());
    EXPECT_TRUE(m_manager->isDisabled(uuid(1)));
    EXPECT_TRUE(m_manager->isDisabled(uuid(3)));
    EXPECT_EQ(nullptr, m_manager->findEntry(uuid(1)));

    // Enabling reloads with the entry back.
    int before = m_loadsEnded;
    ASSERT_TRUE(m_manager->enableEntry(uuid(1)));
    ASSERT_TRUE(m_window.pumpUntil([&] { return m_loadsEnded > before; }));
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(1)));
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(2)));
    // Theme `u` has a record of its own, so bringing its bundle back does not bring it back.
    EXPECT_EQ(nullptr, m_manager->findEntry(uuid(3)));
}

TEST_F(BundleManagerTest, ARecordOfAnUnregisteredKindIsDropped) {
    // Written by a manager that knew the theme kind, read by one that does not.
    makeManager();
    std::wstring a = putBundle(L"root", L"a", 1, L"A");
    putItem(a, L"themes/t." + uuidText(2) + L".cvTheme", L"T");
    ASSERT_TRUE(loadAndWait());
    ASSERT_TRUE(m_manager->disableEntry(uuid(2)));
    // Writes the records to the configuration, which the fixture keeps, so they outlive the
    // manager reset on the next line.
    m_manager->onConfigExit(*m_config);
    m_manager.reset();
    // Built by hand, because `makeManager` would register the theme kind again. The next two lines
    // do what the test still needs: hand over the configuration and count load ends, on which
    // `loadAndWait` relies.
    m_manager.reset(new BundleManager());
    m_manager->onConfigReady(*m_config);
    m_manager->onLoadEnd.add([](void* count, BundleManager*, bool) { ++*static_cast<int*>(count); }, &m_loadsEnded);
    ASSERT_TRUE(loadAndWait());
    EXPECT_FALSE(m_manager->isDisabled(uuid(2)));
}

TEST_F(BundleManagerTest, MenuListsBundlesWithMenusByTitle) {
    makeManager();
    std::wstring b = putBundle(L"root", L"b", 1, L"beta");
    // Gives the bundle a menu definition, since a bundle without one gets no submenu.
    putText(b + L"/info." + uuidText(1) + L".cvInfo",
            L"{ title: \"beta\", menu: [ { title: \"X\", item_id: \"x\" } ] }");
    std::wstring a = putBundle(L"root", L"a", 2, L"Alpha");
    putText(a + L"/info." + uuidText(2) + L".cvInfo",
            L"{ title: \"Alpha\", menu: [ { title: \"Y\", item_id: \"y\" } ] }");
    MenuRecorder empty;
    m_manager->buildBundlesMenu(empty);
    // With nothing loaded the menu ends in a disabled item with no action: title, `|`, an empty
    // action name and `|off` make the two bars in a row.
    EXPECT_EQ(L"No bundles available.||off", empty.lines.back());
    ASSERT_TRUE(loadAndWait());
    MenuRecorder menu;
    m_manager->buildBundlesMenu(menu);
    // Three fixed lines, for the editor, the reload and the separator, then one submenu for each
    // bundle. `Alpha` comes first by its title although its folder was written second.
    ASSERT_EQ(5u, menu.lines.size());
    EXPECT_EQ(L"> Alpha", menu.lines[3]);
    EXPECT_EQ(L"> beta", menu.lines[4]);
}

TEST_F(BundleManagerTest, APresentCacheIsReadNeverAcceptedAndDeleted) {
    makeManager();
    // The length is given explicitly, so the file gets exactly these five bytes, whatever their
    // values.
    putBytes(L"user:bundles.cvCache", std::string("\x01\x02\x03\x04\x05", 5));
    putBundle(L"root", L"a", 1, L"A");
    zemtest::LogCapture capture(BundleManager::logSource());
    ASSERT_TRUE(loadAndWait());
    std::vector<std::wstring> texts = logTexts(capture);
    ASSERT_FALSE(texts.empty());
    // The first line is already the one about the full scan: the cache file could be opened, so
    // nothing says it was not found.
    EXPECT_EQ(L"There was an error while restoring from the cache. Reloading with full scan.", texts[0]);
    EXPECT_FALSE(exists(L"user:bundles.cvCache"));
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(1)));
}

// Only a cache the open did not find is left alone: one that is there but cannot be read
// is deleted all the same.
TEST_F(BundleManagerTest, ACacheThatCannotBeOpenedIsDeletedAllTheSame) {
    makeManager();
    putBytes(L"user:bundles.cvCache", std::string("\x01\x02\x03\x04\x05", 5));
    putBundle(L"root", L"a", 1, L"A");
    // Held without read sharing: the load's open fails, a delete does not.
    HANDLE held = CreateFileW(native(L"user:bundles.cvCache").c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    zemtest::LogCapture capture(BundleManager::logSource());
    // The result is kept and checked only after the handle is closed, since a failing ASSERT would
    // leave the test with the handle open.
    bool loaded = loadAndWait();
    // Windows may keep a deleted file's name until its last handle is closed, so this has to come
    // before the check that the cache is gone.
    CloseHandle(held);
    ASSERT_TRUE(loaded);
    std::vector<std::wstring> texts = logTexts(capture);
    ASSERT_LE(2u, texts.size());
    // A cache that is there but cannot be opened logs the same line as one that is missing; only
    // the deletion below tells the two apart.
    EXPECT_EQ(L"Binary cache not found.", texts[0]);
    EXPECT_EQ(L"There was an error while restoring from the cache. Reloading with full scan.", texts[1]);
    EXPECT_FALSE(exists(L"user:bundles.cvCache"));
    EXPECT_NE(nullptr, m_manager->findEntry(uuid(1)));
}
