/*
 * Keeps the installed grammars, the file suffixes that lead to them and a selectable action for
 * each, and has the grammars compiled into parser rules in the background. Installing or removing
 * a grammar asks for a compilation, which is put off while bundles load and started at their end.
 * compileStep runs as a scheduler job and posts its result to installRepository on the main
 * thread, which hands it to the install function or keeps it. Suffixes come from two lists, the
 * configuration and the grammars' own file types, and file lookup searches both.
 */
#include "corvel/bundles/LanguageManager.h"
#include "corvel/bundles/BundleEntryEditorMakers.h"

#include "../manager/ConfigHooks.h"

#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageAction.h"
#include "corvel/bundles/LanguageRepository.h"
#include "corvel/bundles/LanguageValidator.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/config/Closure.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/document/ClosureBgJob.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/text/RegExCache.h"
#include "corvel/text/StringUtils.h"
#include "zem/base/Exception.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <windows.h>

namespace corvel {

const wchar_t* const LanguageManager::EXTENSIONS_KEY = L"app.languages.extensions";

namespace {

// Works on its own copy of the text; the empty check keeps &text[0] from being handed over for a
// string without characters.
std::wstring lowerCase(std::wstring text) {
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Carries a compiled repository to the main thread; frees it when dropped undelivered.
class RepositoryClosure : public Closure {
public:
    typedef void (*Function)(void* self, std::unique_ptr<ParserRuleRepository> repository);
    RepositoryClosure(Function function, void* self, std::unique_ptr<ParserRuleRepository> repository)
        : m_function(function), m_self(self), m_repository(std::move(repository)) {}
    // Ownership moves to the function, so the closure can deliver its repository only once.
    void invoke() override { m_function(m_self, std::move(m_repository)); }

private:
    Function m_function;
    void* m_self;
    std::unique_ptr<ParserRuleRepository> m_repository;
};

// Adapts GrammarRegistry to the plain function pointer the manager stores; the registry must
// outlive the manager that was built with it.
void installIntoRegistry(void* registry, std::unique_ptr<ParserRuleRepository> repository) {
    static_cast<GrammarRegistry*>(registry)->setRepository(std::move(repository));
}

} // namespace

LanguageManager::LanguageManager(BundleManager& bundles, InstallFunction install, void* installTarget,
                                 BundleUiHost* host)
    : m_bundles(bundles), m_install(install), m_installTarget(installTarget),
      m_host(host ? host : &BundleUiHost::none()), m_client(new ClosureBgClient()) {
    m_icon = m_host->loadIcon(GRAMMAR_ICON_RESOURCE, LANGUAGE_TYPE_ID);
    m_bundles.onUpdate.add(&onBundlesUpdate, this);
    m_bundles.onUpdateEnd.add(&onBundlesUpdateEnd, this);
    m_configHooks.reset(new ConfigHooks<LanguageManager>(this));
}

LanguageManager::LanguageManager(BundleManager& bundles, GrammarRegistry& registry, BundleUiHost* host)
    : LanguageManager(bundles, &installIntoRegistry, &registry, host) {}

LanguageManager::~LanguageManager() {
    // Hooks and handlers go first, so no configuration or bundle event can reach a manager that is
    // half torn down. The compilation is stopped before the members go, because compileStep reads
    // m_grammars through a raw pointer to this object.
    m_configHooks.reset();
    m_bundles.onUpdate.remove(&onBundlesUpdate, this);
    m_bundles.onUpdateEnd.remove(&onBundlesUpdateEnd, this);
    cancelCompilation();
    for (auto& action : m_actions) {
        // Languages can live on after the manager, so their pointer to the action is cleared
        // before the action is destroyed.
        if (action->getLanguage())
            action->getLanguage()->setAction(nullptr);
        m_host->removeAction(action->getName());
    }
    m_actions.clear();
    if (m_fallbackAction)
        m_host->removeAction(m_fallbackAction->getName());
    if (m_fallback)
        m_fallback->release();
}

// Registers the grammar type if nobody has, creates the fallback language on the first call that
// finds the type info, and then rebuilds the configured suffixes from the configuration. A missing
// value, or one that is not a list, leaves those suffixes empty.
void LanguageManager::onConfigReady(Config& config) {
    if (!m_bundles.getEntryManager(LANGUAGE_TYPE_ID))
        m_bundles.registerEntryManager(this);
    if (!m_fallback) {
        const BundleEntryTypeInfo* info = m_bundles.getEntryManager(LANGUAGE_TYPE_ID);
        if (info) {
            // The fallback is not put into m_grammars: it is never compiled, and lookups return it
            // when nothing else fits. The manager releases it in its destructor.
            m_fallback = new Language(info, zem::Uuid());
            m_fallback->beginUpdate();
            m_fallback->setTitle(L"None");
            m_fallback->endUpdate();
            m_fallbackAction.reset(new LanguageAction(m_fallback));
            m_host->addAction(BundleAction{m_fallbackAction->getName(), m_fallbackAction->getTitle(), L"ui.editor", L"",
                                           [this] { runSelectAction(m_fallback); }});
        }
    }
    m_configuredPatterns.clear();
    zem::CriticalSectionLock guard(config.getLock());
    ConfigValue* value = config.getValue(EXTENSIONS_KEY);
    if (!value || value->getType() != ConfigValue::TYPE_LIST)
        return;
    // Each element names a grammar and its suffixes. With grammar_name "source.php" and extensions
    // "PHP" and "phtml" it yields the pairs (php, source.php) and (phtml, source.php). Malformed
    // elements and empty strings are skipped one by one, without giving up the rest.
    for (const ConfigValue& element : value->getList()) {
        const JasmineValue* dictionary =
            element.getType() == ConfigValue::TYPE_JASMINE ? element.getJasmine() : nullptr;
        if (!dictionary || !dictionary->isDictionary())
            continue;
        const JasmineValue& name = dictionary->find(L"grammar_name");
        const JasmineValue& extensions = dictionary->find(L"extensions");
        if (name.getType() != JasmineValue::TYPE_STRING || !*name.asString(L"") || !extensions.isList())
            continue;
        const JasmineValue* first = nullptr;
        const JasmineValue* last = nullptr;
        extensions.listRange(first, last);
        for (const JasmineValue* it = first; it != last; ++it) {
            if (it->getType() == JasmineValue::TYPE_STRING && *it->asString(L""))
                m_configuredPatterns.push_back(FilePattern(lowerCase(it->asString(L"")), name.asString(L"")));
        }
    }
}

// Reverses onConfigReady by gathering the flat pairs into one dictionary per grammar, in order of
// first appearance. The pairs (php, A), (html, B), (phtml, A) become A with php and phtml, then B
// with html.
void LanguageManager::onConfigExit(Config& config) {
    JasmineValue::List groups;
    std::vector<JasmineValue> dictionaries;
    for (const FilePattern& pair : m_configuredPatterns) {
        auto it = std::find_if(dictionaries.begin(), dictionaries.end(), [&](const JasmineValue& d) {
            return pair.second == d.find(L"grammar_name").asString(L"");
        });
        if (it == dictionaries.end()) {
            JasmineValue dictionary(JasmineValue::TYPE_DICTIONARY);
            dictionary.getOrAddEntry(L"grammar_name").setString(pair.second);
            dictionary.getOrAddEntry(L"extensions") = JasmineValue(JasmineValue::TYPE_LIST);
            dictionaries.push_back(dictionary);
            // push_back may have moved the vector's storage, so the iterator has to be taken anew
            // before it is used below.
            it = dictionaries.end() - 1;
        }
        it->getOrAddEntry(L"extensions").appendElement().setString(pair.first);
    }
    ConfigValue::List list;
    for (const JasmineValue& dictionary : dictionaries) {
        list.emplace_back(ConfigValue::TYPE_JASMINE);
        list.back().setJasmine(dictionary);
    }
    // The list is built before the lock is taken, which keeps the locked part down to finding,
    // declaring and setting the value.
    zem::CriticalSectionLock guard(config.getLock());
    ConfigValue* value = config.getValue(EXTENSIONS_KEY);
    if (!value)
        value = config.declareValue(EXTENSIONS_KEY, ConfigValue::TYPE_LIST);
    if (value)
        value->setList(list);
}

BundleEntry* LanguageManager::createEntry(uint32_t typeId, const zem::Uuid& uuid) {
    return new Language(m_bundles.getEntryManager(typeId), uuid);
}

void LanguageManager::getEntryType(BundleEntryTypeInfo& out) {
    fillStandardEntryType(LANGUAGE_TYPE_ID, out);
    out.order = -10;
    out.icon = m_icon;
    out.label = L"grammars";
    out.name = L"grammar";
    out.extension = L"cvGrammar";
    // One validator is created on the first call and shared by every later one.
    static const std::shared_ptr<BundleEntryValidator> validator = std::make_shared<LanguageValidator>();
    out.validator = validator;
}

BundleEntryEditorFactory LanguageManager::getEditorFactory(BundleEntry* entry) {
    (void)entry;
    return getBundleEntryEditorMakers().source;
}

bool LanguageManager::installEntry(BundleEntry* entry) {
    Language* language = dynamic_cast<Language*>(entry);
    // An entry of another type is not an error; it is passed over and reported as handled.
    if (!language || entry->getType() != LANGUAGE_TYPE_ID)
        return true;
    // insert does not replace, so the first grammar installed under a name keeps it. A later one
    // of the same name still gets its own action.
    m_grammars.insert(std::make_pair(language->getName(), language));
    addAction(language);
    for (const std::wstring& type : language->getFileTypes()) {
        // A suffix belongs to the grammar that claimed it first; later grammars listing the same
        // type do not get a second pair.
        bool claimed = std::any_of(m_grammarPatterns.begin(), m_grammarPatterns.end(),
                                   [&](const FilePattern& p) { return p.first == type; });
        if (!claimed)
            m_grammarPatterns.push_back(FilePattern(type, language->getName()));
    }
    // While bundles load this only sets the pending flag, so installing many grammars in a row
    // leads to one compilation at the end.
    startCompilation(true);
    return true;
}

bool LanguageManager::uninstallEntry(BundleEntry* entry) {
    Language* language = dynamic_cast<Language*>(entry);
    if (!language || entry->getType() != LANGUAGE_TYPE_ID)
        return true;
    // Must come before the map is touched: the worker walks m_grammars, and cancelling waits until
    // it has let go.
    cancelCompilation();
    // Its own action goes whether or not it holds the map: another grammar of its name may.
    removeAction(language);
    auto it = m_grammars.find(language->getName());
    if (it == m_grammars.end() || it->second != language)
        return true;
    m_grammars.erase(it);
    const std::wstring name = language->getName();
    m_grammarPatterns.erase(std::remove_if(m_grammarPatterns.begin(), m_grammarPatterns.end(),
                                           [&](const FilePattern& p) { return p.second == name; }),
                            m_grammarPatterns.end());
    startCompilation(true);
    return true;
}

// The worker may be reading this grammar, so it is stopped before the update alters the entry.
void LanguageManager::onEntryUpdateBegin(BundleEntry* entry) {
    (void)entry;
    cancelCompilation();
}

// Removing and installing again brings action title, map entry and suffixes in line with the new
// content. The last call compiles at once, even while bundles load, and replaces a compilation the
// two steps may have started.
void LanguageManager::onEntryChanged(BundleEntry* entry) {
    cancelCompilation();
    uninstallEntry(entry);
    installEntry(entry);
    startCompilation(false);
}

void LanguageManager::addAction(Language* language) {
    std::unique_ptr<LanguageAction> action(new LanguageAction(language));
    language->setAction(action.get());
    // The callback holds the bare language pointer, so removeAction has to run before the language
    // is destroyed.
    m_host->addAction(BundleAction{action->getName(), action->getTitle(), L"ui.editor", L"",
                                   [this, language] { runSelectAction(language); }});
    m_actions.push_back(std::move(action));
}

void LanguageManager::removeAction(Language* language) {
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        if ((*it)->getLanguage() != language)
            continue;
        language->setAction(nullptr);
        // The host is told first because the name comes from the action, which the erase below
        // destroys.
        m_host->removeAction((*it)->getName());
        m_actions.erase(it);
        return;
    }
}

// An empty or unknown name gives the fallback, which is itself null until onConfigReady has
// created it.
Language* LanguageManager::getLanguage(const std::wstring& name) const {
    auto it = name.empty() ? m_grammars.end() : m_grammars.find(name);
    return it == m_grammars.end() ? m_fallback : it->second;
}

Language* LanguageManager::getLanguageForFile(const std::wstring& fileName) const {
    if (fileName.empty())
        return m_fallback;
    std::wstring name = lowerCase(fileName);
    const FilePattern* best = nullptr;
    for (const std::vector<FilePattern>* list : {&m_configuredPatterns, &m_grammarPatterns}) {
        for (const FilePattern& pair : *list) {
            // The longest matching suffix wins: for "page.blade.php", "blade.php" with 9
            // characters beats "php" with 3. The comparison is strict and the configured list
            // comes first, so at equal length the user's choice beats the grammar's own claim.
            if ((!best || pair.first.size() > best->first.size()) &&
                matchesFileSuffix(name.c_str(), pair.first.c_str()))
                best = &pair;
        }
    }
    return best ? getLanguage(best->second) : m_fallback;
}

void LanguageManager::getGrammarFilePatterns(const std::wstring& grammarName, std::vector<std::wstring>& out) const {
    for (const FilePattern& pair : m_grammarPatterns) {
        if (pair.second == grammarName)
            out.push_back(pair.first);
    }
}

void LanguageManager::getConfiguredFilePatterns(const std::wstring& grammarName, std::vector<std::wstring>& out) const {
    for (const FilePattern& pair : m_configuredPatterns) {
        if (pair.second == grammarName)
            out.push_back(pair.first);
    }
}

// Keeps a suffix tied to one grammar by changing the pair already there instead of adding another.
// onConfigExit later writes these pairs to the configuration.
void LanguageManager::rememberExtension(const std::wstring& grammarName, const std::wstring& extension) {
    if (extension.empty())
        return;
    std::wstring pattern = lowerCase(extension);
    for (FilePattern& pair : m_configuredPatterns) {
        if (pair.first == pattern) {
            pair.second = grammarName;
            return;
        }
    }
    m_configuredPatterns.push_back(FilePattern(pattern, grammarName));
}

std::vector<LanguageAction*> LanguageManager::getLanguageList() const {
    std::vector<LanguageAction*> out;
    if (m_fallbackAction)
        out.push_back(m_fallbackAction.get());
    for (auto& action : m_actions)
        out.push_back(action.get());
    // The sort ignores case, and being stable it leaves equal titles in their order of
    // installation, with the fallback ahead of them. The returned pointers stay owned by the
    // manager.
    std::stable_sort(out.begin(), out.end(), [](LanguageAction* a, LanguageAction* b) {
        return _wcsicmp(a->getTitle().c_str(), b->getTitle().c_str()) < 0;
    });
    return out;
}

void LanguageManager::runSelectAction(Language* language) {
    DocumentController* controller = m_host->getActiveController();
    if (!controller || !language)
        return;
    controller->setLanguage(language->getName());
    onLanguageSelected(language, controller->getFilePath());
}

void LanguageManager::onLanguageSelected(Language* language, const std::wstring& filePath) {
    // Choosing the fallback applies to the open document only and is not remembered for its
    // extension.
    if (!language || language == m_fallback || filePath.empty())
        return;
    size_t separator = filePath.find_last_of(L"\\/");
    size_t dot = filePath.rfind(L'.');
    // A dot before the last separator belongs to a folder: in "src/my.dir/makefile" it is no
    // extension. For "archive.tar.gz" the last dot counts, so "gz" is remembered.
    if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator))
        return;
    rememberExtension(language->getName(), filePath.substr(dot + 1));
}

void LanguageManager::onBundlesUpdate(void* self, BundleManager*) {
    LanguageManager* manager = static_cast<LanguageManager*>(self);
    // From here until onBundlesUpdateEnd, compilations asked for with onlyWhenReady are merely
    // noted; a request left from before is dropped.
    manager->m_bundlesReady = false;
    manager->m_compilePending = false;
}

void LanguageManager::onBundlesUpdateEnd(void* self, BundleManager*) {
    LanguageManager* manager = static_cast<LanguageManager*>(self);
    manager->m_bundlesReady = true;
    if (manager->m_compilePending) {
        // Cleared before the start, so that one request leads to one compilation.
        manager->m_compilePending = false;
        manager->startCompilation(false);
    }
}

void LanguageManager::startCompilation(bool onlyWhenReady) {
    if (onlyWhenReady && !m_bundlesReady) {
        m_compilePending = true;
        return;
    }
    // At most one job runs at a time; the newest request wins.
    cancelCompilation();
    m_compiling = true;
    m_job = std::make_unique<ClosureBgJob>(m_client.get(), nullptr);
    // The job carries its own pointer into compileStep, which needs it to ask for cancellation and
    // to post the result.
    m_job->setClosure(
        std::make_unique<Closure_2<ClosureBgJob*, LanguageRepository*>>(&compileStep, this, m_job.get(), nullptr));
    BgScheduler& scheduler = m_bundles.getClosureScheduler();
    scheduler.attachJob(m_job.get());
    scheduler.queueJob(m_job.get(), false);
    m_status = m_host->pushStatus(L"Compiling grammars...");
}

// Can be called at any time, also when nothing runs. On return the worker no longer uses the
// grammars, so the caller may change them.
void LanguageManager::cancelCompilation() {
    if (m_job) {
        std::unique_ptr<ClosureBgJob> job = std::move(m_job);
        BgScheduler& scheduler = m_bundles.getClosureScheduler();
        scheduler.removeJob(job.get());
        // Sets the cancel flag the compiler asks and returns once the worker let go; a result
        // still on its way arrives dropped.
        scheduler.disposeJob(std::move(job));
    }
    // m_compiling marks a status text still shown. Both this method and installRepository clear
    // it, so the text is not popped again after a finished compilation whose job is still held in
    // m_job.
    if (m_compiling) {
        m_compiling = false;
        m_host->popStatus(m_status);
        m_status = 0;
    }
}

void LanguageManager::compileStep(void* self, ClosureBgJob* job, LanguageRepository* unused) {
    (void)unused;
    LanguageManager* manager = static_cast<LanguageManager*>(self);
    LanguageRepository compiler;
    // The compiler reads the live map, not a copy. The callback lets it stop early when a cancel
    // is requested.
    std::unique_ptr<ParserRuleRepository> result =
        compiler.compile(manager->m_grammars, [job] { return job->isCancelRequested(); });
    // A cancel can arrive as late as the end of compile(), and what was built by then is thrown
    // away. The post still happens with null, which lets installRepository end the status text
    // without changing rules.
    if (job->isCancelRequested())
        result.reset();
    job->postToMainThread(std::make_unique<RepositoryClosure>(&installRepository, self, std::move(result)));
}

void LanguageManager::installRepository(void* self, std::unique_ptr<ParserRuleRepository> owned) {
    zem::checkMainThread();
    LanguageManager* manager = static_cast<LanguageManager*>(self);
    manager->m_compiling = false;
    manager->m_host->popStatus(manager->m_status);
    manager->m_status = 0;
    // No result (cancelled) never replaces the rules in force.
    if (!owned)
        return;
    // Listeners of onReplacing run while the old rules still exist, the last moment to let go of
    // pointers into them; onCompiled follows once the new ones are in place.
    manager->onReplacing.invoke(manager);
    if (manager->m_install)
        manager->m_install(manager->m_installTarget, std::move(owned));
    else
        manager->m_repository = std::move(owned);
    // The rules replaced are gone, and with them the last holders of their patterns. While
    // bundles load, the caches alone hold what validation and the rules replaced compiled for
    // the grammar compilation still to come: let go then, each would be compiled a second
    // time. A compilation installed after the load prunes.
    if (!manager->m_bundles.isLoading()) {
        ScanPattern::prune();
        RegExCache::prune();
    }
    manager->onCompiled.invoke(manager);
}

} // namespace corvel
