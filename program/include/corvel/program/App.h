// The application object: owns every manager and the main window, brings them up in the
// order the program relies on, hands a second start's command line to the running
// instance, and takes everything down again at exit. Other code reaches it through
// App::instance().
#pragma once
#include "corvel/app/MainWindowHost.h"
#include "corvel/ui/afApp.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corvel {

class AppBundleUiHost;
class BundleEditor;
class BundleManager;
class Config;
class ConfigManager;
class DockManager;
class DocumentControllerManager;
class DocumentManager;
class FacePresetManager;
class FacePresetManagerUI;
class GrammarRegistry;
class LanguageManager;
class MainWindow;
class PreferencesManager;
class ProjectManager;
class ScopePreferencesManager;
class FileManager;
class SearchManager;
class SnippetManager;
class TabManager;
class ThemeManager;
class ToolStripStatus;
class UpdateChecker;
class WidgetPalette;
class afActionInvokerTab;

class App : public afApp, public MainWindowHost {
public:
    enum State { STATE_MADE = 0, STATE_STARTING = 1, STATE_RUNNING = 2 };

    // commandLine: the text handleCommandLine(null) and the hand-over use; null for the
    // process's own.
    explicit App(const wchar_t* commandLine = nullptr);
    ~App() override;

    // The running application, or null.
    static App* instance();

    bool onInit() override;
    void onExit() override;

    // True when another instance owns the single-instance mutex: the command line was
    // offered to it (or could not be).
    bool activateRunningInstance();
    // False when another instance runs but no main window of it took the command line.
    bool handedOver() const { return m_handedOver; }
    // Opens the files and projects a command line names; null: this process's own.
    void handleCommandLine(const wchar_t* text) override;
    void checkForUpdates(bool manual) override;
    void setDocumentsDistractionFree(bool on) override;
    bool focusCurrentDocument() override;
    void restoreSidebarPages() override;

    int getState() const { return m_state; }
    MainWindow* getMainWindow() const;
    // The main window's status part of the tool strip; null without a main window.
    ToolStripStatus* getStatusStrip() const;
    Config* getConfig() const;
    DocumentManager* getDocumentManager() const { return m_documentManager.get(); }
    DocumentControllerManager* getControllerManager() const { return m_controllerManager.get(); }
    PreferencesManager* getPreferencesManager() const { return m_preferencesManager.get(); }
    BundleManager* getBundleManager() const { return m_bundleManager.get(); }
    ThemeManager* getThemeManager() const { return m_themeManager; }
    SnippetManager* getSnippetManager() const { return m_snippetManager; }
    LanguageManager* getLanguageManager() const { return m_languageManager; }
    ScopePreferencesManager* getScopePreferencesManager() const { return m_scopePreferencesManager; }
    GrammarRegistry* getGrammarRegistry() const { return m_grammarRegistry.get(); }
    FileManager* getFileManager() const { return m_fileManager.get(); }
    SearchManager* getSearchManager() const { return m_searchManager.get(); }
    FacePresetManager* getFacePresetManager() const { return m_facePresetManager.get(); }
    FacePresetManagerUI* getFacePresetUI() const { return m_facePresetUI.get(); }
    afActionInvokerTab* getTabInvoker() const { return m_tabInvoker.get(); }
    WidgetPalette* getWidgetPalette() const { return m_widgetPalette.get(); }
    DockManager* getDockManager() const { return m_dockManager.get(); }
    ProjectManager* getProjectManager() const { return m_projectManager.get(); }
    TabManager* getTabManager() const { return m_tabManager.get(); }
    UpdateChecker* getUpdateChecker() const { return m_updateChecker.get(); }
    AppBundleUiHost* getBundleUiHost() const { return m_bundleHost.get(); }
    BundleEditor* getBundleEditor() const { return m_bundleEditor.get(); }
    const std::wstring& getStatisticsId() const { return m_statisticsId; }
    bool getStatisticsAllowed() const { return m_statisticsAllowed; }

private:
    void createManagers();
    void createMainWindow();
    void paintFirstFrame();
    void readStartSettings(Config& config);
    void deleteManagers();

    std::wstring m_commandLine; // empty: the process's own
    bool m_ownCommandLine;
    int m_state = STATE_MADE;
    bool m_handedOver = false;
    bool m_environmentUp = false; // the configuration holder mounted the devices

    std::unique_ptr<AppBundleUiHost> m_bundleHost;
    std::unique_ptr<BundleEditor> m_bundleEditor; // its window is owned by the main window; hidden until asked for
    std::unique_ptr<UpdateChecker> m_updateChecker;
    std::unique_ptr<PreferencesManager> m_preferencesManager;
    std::unique_ptr<DocumentManager> m_documentManager;
    std::unique_ptr<BundleManager> m_bundleManager;
    // The kind managers: the bundle manager keeps them (adoptEntryManager).
    ThemeManager* m_themeManager = nullptr;
    SnippetManager* m_snippetManager = nullptr;
    LanguageManager* m_languageManager = nullptr;
    std::unique_ptr<GrammarRegistry> m_grammarRegistry;           // the document engine context
    ScopePreferencesManager* m_scopePreferencesManager = nullptr; // kept by the bundle manager
    std::unique_ptr<DocumentControllerManager> m_controllerManager;
    std::unique_ptr<FileManager> m_fileManager;
    std::unique_ptr<SearchManager> m_searchManager;
    std::unique_ptr<FacePresetManager> m_facePresetManager;
    std::unique_ptr<FacePresetManagerUI> m_facePresetUI;
    std::unique_ptr<afActionInvokerTab> m_tabInvoker;
    std::unique_ptr<WidgetPalette> m_widgetPalette;
    std::unique_ptr<DockManager> m_dockManager;
    std::unique_ptr<ProjectManager> m_projectManager;
    std::unique_ptr<TabManager> m_tabManager;
    // Last, so that it goes before the managers it uses; afApp::m_mainWindow observes it.
    std::unique_ptr<MainWindow> m_window;

    std::wstring m_statisticsId;
    bool m_statisticsAllowed = true;
};

} // namespace corvel
