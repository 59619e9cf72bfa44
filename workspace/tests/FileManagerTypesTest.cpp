// The file manager with the grammar, face-preset and project managers: grammars and
// presets by file type, the dialogs' file types, drops, quick open's list and the way from
// a document to its place in the project.
#include "FileManagerFixture.h"
#include "PromptSteps.h"
#include "WorkspaceDevices.h"

#include "../../bundles/tests/support/TestKinds.h"
#include "corvel/app/FileSelectWindow.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigValue.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/document/ScopePath.h"
#include "corvel/editor/EditorStatusController.h"
#include "corvel/editor/EditorWrapper.h"
#include "corvel/editor/SearchManager.h"
#include "corvel/editor/SearchRequest.h"
#include "corvel/editor/SearchScope.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/projects/ProjectInfo.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/widgets/ToolStrip.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDialogFileOptions.h"
#include "corvel/widgets/afFileDialogText.h"
#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afDropTarget.h"
#include "zem/files/FileIO.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/DictionaryValue.h"

using namespace filemanagertest;

namespace {

// Adds grammars, face presets, a project manager and a status strip to the base fixture. The
// services are owned here and lent to the file manager as plain pointers, so they must outlive it.
class FileTypesTest : public FileManagerTest {
protected:
    void SetUp() override {
        workspacetest::WorkspaceDevices::ensure();
        FileManagerTest::SetUp();
    }
    void addServices() override {
        // ".inl" was assigned to C++ by the user.
        ConfigValue::List list;
        // Builds one assignment as a dictionary: a grammar name and the list of extensions that go
        // to it.
        JasmineValue pair(JasmineValue::TYPE_DICTIONARY);
        pair.getOrAddEntry(L"grammar_name").setString(L"source.c++");
        pair.getOrAddEntry(L"extensions") = JasmineValue(JasmineValue::TYPE_LIST);
        pair.getOrAddEntry(L"extensions").appendElement().setString(L"inl");
        list.emplace_back(ConfigValue::TYPE_JASMINE);
        list.back().setJasmine(pair);
        // Declared before the language manager gets the config, so that the user's assignment is
        // there when it is read.
        config.declareValue(LanguageManager::EXTENSIONS_KEY, ConfigValue::TYPE_LIST)->setList(list);
        bundles.reset(new BundleManager());
        bundles->onConfigReady(config);
        // The bundle manager owns the language manager from here on. The pointer kept is for
        // calling it.
        languages = bundles->adoptEntryManager(std::make_unique<LanguageManager>(*bundles, *grammars));
        languages->onConfigReady(config);
        // The three grammars are installed inside one update, so they arrive together.
        bundles->beginUpdate();
        install(L"{ title: 'C++', name: 'source.c++', file_types: ['cpp', 'h'], patterns: [] }");
        install(L"{ title: 'Plain Text', name: 'text.plain', file_types: ['txt'], patterns: [] }");
        // A grammar without file types, for checking that the dialogs leave it out.
        install(L"{ title: 'Notes', name: 'text.notes', file_types: [], patterns: [] }");
        bundles->endUpdate();

        presets.reset(new FacePresetManager(nullptr, nullptr));
        auto* code = new FacePresetEntry;
        // Names only the first part of a grammar name, yet serves source.c++ and, further down,
        // source.ruby.
        code->languages = {L"source"};
        code->preset.title = L"Code";
        code->preset.wordWrap = false;
        code->preset.gutterLineNumbers = true;
        // The manager starts with a "Default" preset, so this one gets index 1 and "Prose" index
        // 2. A later test reaches for that index.
        presets->addPreset(code);
        auto* prose = new FacePresetEntry;
        prose->languages = {L"text"};
        prose->preset.title = L"Prose";
        prose->preset.wordWrap = true;
        presets->addPreset(prose);

        projects.reset(new ProjectManager(nullptr, nullptr));
        manager->setLanguages(languages);
        manager->setFacePresets(presets.get());
        manager->setProjects(projects.get());
        strip = ToolStrip::create(host);
        manager->setStatusStrip(strip);
    }
    void TearDown() override {
        // The file manager goes first because it holds plain pointers to the three services below.
        // Freeing them earlier would leave it with dangling ones.
        manager.reset();
        projects.reset();
        presets.reset();
        // Takes the language manager along, so the languages pointer must not be used after this.
        bundles.reset();
        FileManagerTest::TearDown();
    }

    // Parses the text, fills a new language from it and adds it under a fresh id. The text must be
    // a dictionary, since the cast is not checked. Callers put this between beginUpdate and
    // endUpdate.
    Language* install(const std::wstring& text) {
        Language* language = static_cast<Language*>(bundles->createEntry(LANGUAGE_TYPE_ID, bundletest::newUuid()));
        std::unique_ptr<zem::Value> value(zem::parseJasmine(text));
        language->readProperties(static_cast<zem::DictionaryValue*>(value.get()));
        bundles->addEntry(language);
        // Gives up the reference from the creation once the entry has been added. The pointer
        // returned therefore carries no reference for the caller to release.
        language->release();
        return language;
    }
    // A project of the files, made the active one.
    void makeProject(const std::vector<std::wstring>& paths) {
        ProjectInfo* info = projects->createProjectWithPaths(L"Demo", paths);
        // A failed ASSERT leaves this helper alone. The calling test goes on and fails at its own
        // checks.
        ASSERT_NE(nullptr, info);
        ASSERT_TRUE(projects->setActiveProject(info));
    }
    // Finds the file list within a drag object. The cast is unchecked, so the object has to carry
    // a CF_HDROP part of this class.
    afDataObjectFiles* dropped(afDataObjectComposite* data) {
        return static_cast<afDataObjectFiles*>(data->findPart(CF_HDROP));
    }

    Config config;
    std::unique_ptr<BundleManager> bundles;
    // Owned by bundles.
    LanguageManager* languages = nullptr;
    std::unique_ptr<FacePresetManager> presets;
    std::unique_ptr<ProjectManager> projects;
    ToolStrip* strip = nullptr;
};

TEST_F(FileTypesTest, OpenedFilesTakeTheGrammarAndPresetOfTheirType) {
    // The rows cover an extension in upper case, one known just from the user's assignment, and
    // one that no grammar claims.
    struct Case {
        const wchar_t* name;
        const wchar_t* grammar;
        const wchar_t* preset;
    } cases[] = {
        {L"main.cpp", L"source.c++", L"Code"},
        {L"UPPER.H", L"source.c++", L"Code"},
        {L"table.inl", L"source.c++", L"Code"}, // the user's assignment
        {L"read.txt", L"text.plain", L"Prose"},
        {L"data.bin", L"", L"Default"}, // no grammar: the first preset, the stand-in
    };
    for (const Case& c : cases) {
        DocumentController* controller = open(file(c.name));
        ASSERT_NE(nullptr, controller);
        EXPECT_EQ(c.grammar, controller->getLanguageName()) << narrow(c.name);
        EXPECT_EQ(c.preset, controller->getFacePreset().title) << narrow(c.name);
    }
    // Shown, the editor takes the document's preset.
    DocumentController* text = open(folder + L"read.txt");
    manager->activateTab(text);
    // The tab's view wraps the editor, so the preset in use has to be read through the wrapper.
    auto* wrapper = dynamic_cast<EditorWrapper*>(manager->slotOf(text)->getView());
    ASSERT_NE(nullptr, wrapper);
    EXPECT_TRUE(wrapper->getEditor()->getFacePreset().wordWrap);

    // A grammar chosen by hand stays unless the choice is forced (Save As).
    text->setLanguage(L"source.c++");
    // Without force the hand-picked source.c++ stays, although ".txt" belongs to text.plain. The
    // preset goes with the grammar, not with the extension.
    manager->chooseGrammar(text, false);
    EXPECT_EQ(L"source.c++", text->getLanguageName());
    EXPECT_EQ(L"Code", text->getFacePreset().title);
    // The editor already on show follows the new preset without its tab being activated again.
    EXPECT_FALSE(wrapper->getEditor()->getFacePreset().wordWrap);
    // Forced, the grammar is worked out from the name again: ".txt" gives text.plain, and that
    // gives "Prose".
    manager->chooseGrammar(text, true);
    EXPECT_EQ(L"text.plain", text->getLanguageName());
    EXPECT_EQ(L"Prose", text->getFacePreset().title);
}

TEST_F(FileTypesTest, NewGrammarsAndChangedPresetsReachTheOpenDocuments) {
    // No installed grammar claims ".rb" yet, so this document starts without one and is waiting
    // for the grammar below.
    DocumentController* script = open(file(L"run.rb"));
    DocumentController* code = open(file(L"main.cpp"));
    EXPECT_EQ(L"", script->getLanguageName());
    code->setLanguage(L"text.plain"); // chosen by hand: kept

    bundles->beginUpdate();
    // Also claims "cpp", so that main.cpp would be open to a change if the choice made by hand
    // were not respected.
    install(L"{ title: 'Ruby', name: 'source.ruby', file_types: ['rb', 'cpp'], patterns: [] }");
    bundles->endUpdate();
    // Announces the compiled grammars by hand. The open documents are looked at again on this
    // event.
    languages->onCompiled.invoke(languages);
    EXPECT_EQ(L"source.ruby", script->getLanguageName());
    EXPECT_EQ(L"text.plain", code->getLanguageName());

    presets->presets()[2]->preset.title = L"Letters"; // after "Default" and "Code"
    // Editing an entry in place is followed by an explicit event, which makes the open documents
    // fetch their presets again.
    presets->presetsChanged.invoke(presets.get());
    EXPECT_EQ(L"Letters", code->getFacePreset().title);
    // It had the "Default" preset before. With source.ruby it now falls under "source".
    EXPECT_EQ(L"Code", script->getFacePreset().title);
}

TEST_F(FileTypesTest, TheDialogsOfferAllFilesThenEachGrammarWithFileTypes) {
    afDialogFileOptions open;
    manager->buildFileFilters(L"", open);
    // All Files, C++ and Plain Text. Notes is left out because it has no file types to offer.
    ASSERT_EQ(3, open.fileTypes.size());
    EXPECT_EQ(L"All Files", open.fileTypes.at(0)->title);
    EXPECT_EQ(std::vector<std::wstring>{L"*"}, open.fileTypes.at(0)->patterns);
    EXPECT_EQ(L"C++ files", open.fileTypes.at(1)->title);
    // The user's "inl" comes after the grammar's own extensions.
    EXPECT_EQ((std::vector<std::wstring>{L"cpp", L"h", L"inl"}), open.fileTypes.at(1)->patterns);
    EXPECT_EQ(L"Plain Text files", open.fileTypes.at(2)->title);
    EXPECT_EQ(nullptr, open.preselectedType);

    // Each pair is a grammar and the type expected to be preselected. Null covers both an
    // installed grammar without file types and a name that is not installed.
    const wchar_t* grammars[][2] = {{L"text.plain", L"Plain Text files"}, {L"text.notes", nullptr}, {L"x.y", nullptr}};
    for (auto& grammar : grammars) {
        // Fresh options in each round, so no preselection can linger from the one before.
        afDialogFileOptions save;
        manager->buildFileFilters(grammar[0], save);
        if (grammar[1]) {
            ASSERT_NE(nullptr, save.preselectedType);
            EXPECT_EQ(grammar[1], save.preselectedType->title);
        } else {
            EXPECT_EQ(nullptr, save.preselectedType) << narrow(grammar[0]);
        }
    }
}

// The open dialog starts at the active document with every file shown: left without a chosen
// type, the dialog took the type of the document's file and listed nothing else.
TEST_F(FileTypesTest, TheOpenDialogShowsAllFilesWhateverTheActiveDocumentIs) {
    const std::wstring path = file(L"a.cpp");
    // The dialog's starting name comes from the active document, so the tab has to be activated
    // first.
    manager->activateTab(open(path));
    afDialogFileOptions options;
    manager->buildOpenOptions(options);
    EXPECT_EQ(path, options.initialFileName);
    // Checked before it is followed: a null here is the very case in which the dialog would choose
    // by name.
    ASSERT_NE(nullptr, options.preselectedType);
    EXPECT_EQ(L"All Files", options.preselectedType->title);
    // The counter-check: going by the name would give the C++ type, so the preselection above
    // makes a real difference.
    EXPECT_EQ(L"C++ files", afFileDialogText::findTypeForName(options.fileTypes, path)->title)
        << "the name alone would choose the document's type";
}

TEST_F(FileTypesTest, DroppedFilesOpenSideBySideAndEachFailureIsShown) {
    open(file(L"a.txt"));
    open(file(L"z.txt"));
    // The data object the drop target itself holds, filled in here the way a drag would fill it.
    afDataObjectComposite* data = static_cast<afDataObjectComposite*>(tabs->getDropTarget()->getDataObject());
    std::wstring missing = folder + L"missing.txt";
    // The missing file stands in the middle, so the test also shows that a failure does not stop
    // the files after it.
    dropped(data)->setPaths({file(L"b.txt"), missing, file(L"c.cpp")});
    std::vector<Prompt> prompts;
    // The drop blocks while its error box is open, so the box is answered by a step that runs
    // meanwhile. The step returns false until the box is there, and true once it is dealt with.
    workspacetest::runWithPrompts(
        [&] {
            int action = FileManager::onDockFileDrop(manager.get(), tabs, dropped(data), 1, nullptr,
                                                     afDropAction::COPY | afDropAction::NONE, afDropAction::NONE);
            EXPECT_EQ(afDropAction::COPY, action);
        },
        {[&] {
            afMessageBox* box = widgetstest::findOpenMessageBox();
            if (!box)
                return false;
            Prompt prompt;
            prompt.title = box->getTitle();
            // The title and labels are collected before the box is closed.
            collectLabels(box, prompt.labels);
            prompts.push_back(prompt);
            box->close(RESULT_SAVE);
            return true;
        }});
    // Inserted from tab 1 on: b.txt at 1 and c.cpp at 2, with no gap for the missing file.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.cpp", L"z.txt"}), tabTexts());
    // The fallback to an empty text turns a missing active document into a failed check instead of
    // a crash.
    EXPECT_EQ(L"c.cpp", manager->getActive() ? manager->getActive()->getTitle() : L"");
    EXPECT_EQ(L"source.c++", manager->getActive() ? manager->getActive()->getLanguageName() : L"");
    ASSERT_EQ(1u, prompts.size());
    EXPECT_EQ(L"Error", prompts[0].title);
    // Stops the test before the two labels below are read from a list that is too short.
    ASSERT_LE(2u, prompts[0].labels.size());
    EXPECT_EQ(L"Unable to open file", prompts[0].labels[0]);
    EXPECT_EQ(missing, prompts[0].labels[1]);
    // The paths are cleared after the drop, so a later one does not open them again.
    EXPECT_TRUE(dropped(data)->getPaths().empty());

    // On an editor: at the end, the last one shown.
    auto* wrapper = dynamic_cast<EditorWrapper*>(manager->slotOf(manager->getActive())->getView());
    ASSERT_NE(nullptr, wrapper);
    // Hides the fixture's editor of the same name. The drop is meant for the one in the active
    // tab.
    Editor* editor = wrapper->getEditor();
    auto* editorData = static_cast<afDataObjectComposite*>(editor->getDropTarget()->getDataObject());
    dropped(editorData)->setPaths({file(L"d.txt"), file(L"e.txt")});
    EXPECT_EQ(afDropAction::COPY, editor->acceptDrop(POINT{0, 0}, afDropAction::COPY));
    // A drop on an editor names no tab position, so both files go after z.txt even though c.cpp
    // was the active tab.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.cpp", L"z.txt", L"d.txt", L"e.txt"}), tabTexts());
    EXPECT_EQ(L"e.txt", manager->getActive()->getTitle());
}

TEST_F(FileTypesTest, QuickOpenListsProjectFilesThenRecentThenOpenOnceEach) {
    std::wstring shared = file(L"shared.txt");
    makeProject({file(L"p1.txt"), shared});
    for (const wchar_t* name : {L"r1.txt", L"shared.txt", L"r2.txt"}) {
        RecentFileEntry entry;
        // The file is really created, because the recent list accepts no path that does not exist.
        entry.filePath = file(name);
        manager->addRecent(entry);
    }
    open(file(L"o1.txt"));
    open(folder + L"R2.TXT"); // the recent file, in other case
    open(file(L"o2.txt"));
    // Has no path, so it must not appear among the candidates.
    manager->newDocument();
    // The project gives p1 and shared. The recent list, newest first, is r2, shared, r1, and
    // shared is skipped as already listed. The open files, last to first, are o2, R2.TXT and o1,
    // where R2.TXT is skipped as r2 in other case.
    EXPECT_EQ((std::vector<std::wstring>{folder + L"p1.txt", shared, folder + L"r2.txt", folder + L"r1.txt",
                                         folder + L"o2.txt", folder + L"o1.txt"}),
              manager->quickOpenCandidates());
}

TEST_F(FileTypesTest, QuickOpenEndsItsWindowAndKeepsTheQuery) {
    file(L"alpha.txt");
    auto owner = std::make_unique<afWindow>(nullptr);
    owner->create();
    // The quick open window needs an owner whose owned nodes can be inspected afterwards.
    manager->setMainWindow(owner.get());
    const int slots = tabs->getSlotCount();
    // Twice: the second window shows the first one's query, and neither stays with the owner.
    std::vector<std::wstring> shown;
    for (const wchar_t* typed : {L"alp", L""}) {
        // The result is the number of steps not carried out. Zero means that the window did appear
        // and was cancelled.
        size_t left = workspacetest::runWithPrompts([&] { manager->onQuickOpen(nullptr); },
                                     {[&] {
                                          auto* window = workspacetest::findVisible<FileSelectWindow>();
                                          if (!window)
                                              return false;
                                          // Read before anything is typed, so it shows what the
                                          // window started with: nothing at first, then "alp" from
                                          // the round before.
                                          shown.push_back(window->getFilterText());
                                          // The second round types nothing and leaves the
                                          // remembered query as it is.
                                          if (*typed)
                                              window->setFilterText(typed);
                                          window->cancel();
                                          return true;
                                      }});
        EXPECT_EQ(0u, left);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"", L"alp"}), shown);
    // Other owned nodes are allowed. The cast gives null for those and finds just a quick open
    // window left behind.
    for (ObjectNode* node : owner->getOwnedNodes())
        EXPECT_EQ(nullptr, dynamic_cast<FileSelectWindow*>(node));
    EXPECT_EQ(slots, tabs->getSlotCount()); // cancelled: nothing opened
    // The owner is destroyed at the end of this test, before TearDown resets the manager, so the
    // manager must let go of it here.
    manager->setMainWindow(nullptr);
}

TEST_F(FileTypesTest, TabMenusOfferTheFolderOfFilesAndTheProjectOfItsDocuments) {
    std::wstring inside = file(L"in.txt");
    DocumentController* member = open(inside);
    DocumentController* stranger = open(file(L"out.txt"));
    DocumentController* untitled = manager->newDocument();
    EXPECT_FALSE(manager->isInActiveProject(member)); // no project yet
    // Made after the documents were opened: belonging to the project is looked up when asked, not
    // fixed at the opening.
    makeProject({inside});

    typedef std::vector<std::wstring> Titles;
    // The titles are those the manager adds to an empty menu, in order, with "-" for a separator.
    struct Case {
        DocumentController* controller;
        bool inProject;
        Titles titles;
    } const cases[] = {
        {member, true, {L"-", L"Show in &Folder", L"Show in &Project"}},
        {stranger, false, {L"-", L"Show in &Folder"}},
        {untitled, false, {}}, // nothing on disk to show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inProject, manager->isInActiveProject(c.controller)) << narrow(c.controller->getTitle());
        // A new menu for each tab, so that items from the previous one do not mix in.
        std::unique_ptr<afMenu> menu = afMenu::createPopup(L"");
        manager->fillSlotMenu(manager->slotOf(c.controller), menu.get());
        Titles titles;
        for (afMenuNode* node : menu->children())
            titles.push_back(node->getKind() == afMenuNode::SEPARATOR ? L"-" : node->getTitle());
        EXPECT_EQ(c.titles, titles) << narrow(c.controller->getTitle());
    }

    // The tab's context carries its document for the action.
    ScopePath path;
    manager->getSlotScope(manager->slotOf(member), path);
    const ScopeAtom* atom = path.find(L"_.tab.document");
    // Without the atom there is no object to compare, so the test ends here.
    ASSERT_NE(nullptr, atom);
    EXPECT_EQ(member, atom->object);
}

TEST_F(FileTypesTest, ADraggedTabCarriesItsFile) {
    DocumentController* named = open(file(L"a.txt"));
    DocumentController* untitled = manager->newDocument();
    afDataObjectComposite withFile;
    manager->getSlotDragData(manager->slotOf(named), &withFile);
    auto* files = static_cast<afDataObjectFiles*>(withFile.findPart(CF_HDROP));
    // CF_HDROP is the Windows clipboard format for a list of files, which lets other programs
    // accept the dragged tab.
    ASSERT_NE(nullptr, files);
    EXPECT_EQ(std::vector<std::wstring>{folder + L"a.txt"}, files->getPaths());
    afDataObjectComposite without;
    manager->getSlotDragData(manager->slotOf(untitled), &without);
    // An untitled document adds no file part at all, rather than one with an empty list.
    EXPECT_EQ(nullptr, without.findPart(CF_HDROP));
}

// Find and Replace work on the focused document editor: the tabs' editors serve both scopes,
// so closing the dialog can give the focus back and Find Next has something to search.
TEST_F(FileTypesTest, DocumentEditorsServeTheSearchScopes) {
    SearchManager search(nullptr, nullptr);
    DocumentController* a = open(file(L"a.txt"));
    DocumentController* b = open(file(L"b.txt"));
    // Two tabs in turn, so the scopes have to pass from the first editor to the second and not
    // stay with the one that came first.
    for (DocumentController* controller : {a, b}) {
        manager->activateTab(controller);
        auto* wrapper = dynamic_cast<EditorWrapper*>(manager->slotOf(controller)->getView());
        ASSERT_NE(nullptr, wrapper);
        // Reports the focus directly, so the test does not depend on the test window really
        // getting the keyboard.
        wrapper->getEditor()->notifySearchFocus(true);
        for (uint32_t id : {SearchRequest::SCOPE_CURRENT_DOCUMENT, SearchRequest::SCOPE_CURRENT_SELECTION}) {
            SearchScope* scope = search.findScope(id);
            ASSERT_NE(nullptr, scope);
            // The cast matters: the subscriber is a base of the editor, and its address may differ
            // from the editor's own.
            EXPECT_EQ(static_cast<SearchSubscriber*>(wrapper->getEditor()), scope->subscriber)
                << narrow(controller->getTitle());
        }
    }
}

TEST_F(FileTypesTest, TheStatusStripFollowsTheActiveDocument) {
    EditorStatusController* status = manager->getStatusController();
    // The controller is available because addServices gave the manager a status strip.
    ASSERT_NE(nullptr, status);
    DocumentController* a = open(file(L"a.cpp"));
    DocumentController* b = open(file(L"b.txt"));
    manager->activateTab(a);
    EXPECT_EQ(a, status->getDocumentController());
    manager->activateTab(b);
    EXPECT_EQ(b, status->getDocumentController());
    // Neither document was changed, so no question comes up.
    EXPECT_TRUE(manager->closeAll(nullptr));
    // The strip must let go of the last document, as a pointer kept here would outlive it.
    EXPECT_EQ(nullptr, status->getDocumentController());
}

} // namespace
