// The end of a run: the settings are stored once and written, then the windows and the
// managers go in the order in which nothing is left pointing at something freed: the
// managers that own views and controllers first (they close their documents), the
// documents left over, then the controllers' and documents' managers, the grammar
// registry last. Any member may be null (a start that ended early).
#include "corvel/program/App.h"

#include "corvel/app/DockManager.h"
#include "corvel/app/MainWindow.h"
#include "corvel/app/TabManager.h"
#include "corvel/app/UpdateChecker.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/bundles/ScopePreferencesManager.h"
#include "corvel/bundles/SnippetManager.h"
#include "corvel/bundles/ThemeManager.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/config/Environment.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/editor/FacePresetManagerUI.h"
#include "corvel/editor/SearchManager.h"
#include "corvel/program/AppBundleUiHost.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/widgets/PreferencesManager.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afActionChooser.h"
#include "corvel/widgets/afActionInvokerTab.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/workspace/BundleEditor.h"
#include "corvel/workspace/FileManager.h"
#include "zem/base/Format.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"
#include "zem/thread/CriticalSection.h"
#include "zem/thread/MessageRegistry.h"

namespace corvel {

namespace {

void storeSettings(ConfigManager* manager) {
    Config& config = manager->getConfig();
    {
        zem::CriticalSectionLock guard(config.getLock());
        manager->settingsStore.invoke(&config);
    }
    std::vector<std::wstring> failed;
    {
        zem::CriticalSectionLock guard(config.getLock());
        config.saveAll(&failed);
    }
    // The old file is kept whole (it is replaced only once the new one is written); the
    // user must still learn that this run's changes are not in it.
    for (const std::wstring& name : failed) {
        zem::WorkString full;
        std::wstring path = zem::fileGetFullPath(name.c_str(), full) ? std::wstring(full.c_str()) : name;
        std::wstring text = zem::format(L"Settings could not be saved to '%s'.", path.c_str());
        zem::logMessage(zem::LOG_ERROR, config.logSource(), L"%s\n", text.c_str());
        MessageBoxW(nullptr, text.c_str(), L"Corvel", MB_OK | MB_ICONERROR);
    }
}

} // namespace

void App::onExit() {
    ConfigManager* config = ConfigManager::current();
    m_updateChecker.reset();
    if (m_state > STATE_STARTING && config) {
        ConfigManager::setShuttingDown(true);
        storeSettings(config);
    }
    if (m_state > STATE_MADE) {
        // Its entry editors hold controllers and entries: it goes before their managers,
        // and before the main window that owns its window.
        m_bundleEditor.reset();
        // The application made the main window and ends it here, after the editors that
        // live in it and before the managers it uses.
        m_window.reset();
        m_mainWindow = nullptr;
        m_widgetPalette.reset();
        if (m_bundleHost)
            m_bundleHost->setMainWindow(nullptr);
        deleteManagers();
        if (zem::MessageRegistry* registry = zem::MessageRegistry::instance())
            registry->shutdown();
    }
    if (m_state > STATE_MADE && m_environmentUp) {
        ConfigManager::destroy();
        ConfigManager::setCurrent(nullptr);
        shutdownEnvironment();
        m_environmentUp = false;
    }
    ConfigManager::setShuttingDown(false);
}

void App::deleteManagers() {
    EditorContext& editors = EditorContext::get();
    editors.facePresets = nullptr;
    editors.themes = nullptr;
    editors.tabInvoker = nullptr;
    setActionChooser(nullptr);
    editors.bundles = nullptr;
    m_tabManager.reset();
    m_facePresetUI.reset();
    // The file manager outlives the presets and the projects: it lets go of them first.
    if (m_fileManager) {
        m_fileManager->setFacePresets(nullptr);
        m_fileManager->setProjects(nullptr);
    }
    m_facePresetManager.reset();
    m_preferencesManager.reset();
    // After the main window: its project tabs are gone; the updater stops first.
    if (m_dockManager && m_projectManager)
        m_dockManager->unregisterSlotController(m_projectManager.get());
    m_projectManager.reset();
    m_searchManager.reset();
    // Its documents close with their controllers, before the documents left over.
    m_fileManager.reset();
    m_bundleManager.reset(); // with the kind managers it keeps
    m_themeManager = nullptr;
    m_snippetManager = nullptr;
    m_languageManager = nullptr;
    m_scopePreferencesManager = nullptr;
    m_bundleHost.reset();
    m_dockManager.reset();
    // What the managers above left open goes before the controllers' manager.
    if (m_documentManager)
        m_documentManager->closeAll();
    if (m_tabInvoker) {
        if (afActionRegistry* actions = dynamic_cast<afActionRegistry*>(getActionRegistry()))
            actions->removeInvoker(m_tabInvoker.get());
        m_tabInvoker.reset();
    }
    m_controllerManager.reset();
    m_documentManager.reset();
    m_grammarRegistry.reset();
}

} // namespace corvel
