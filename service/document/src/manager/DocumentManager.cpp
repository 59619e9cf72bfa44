/*
 * Owns the open documents and takes each through creation, loading, saving, reloading and closing,
 * together with its undo context, parse job, grammar and file watch. Loads and saves go through
 * runRequest, which blocks its caller until the loader has finished, so the caller must not hold
 * the document's edit lock. What the loader detected is merged with the configured defaults by
 * applyFileDefaults. Grammar, settings and watch callbacks arrive in static functions that get the
 * manager as their self pointer. The maps of watches, undo contexts and language uses must stay in
 * step with the document list.
 */
#include "corvel/document/DocumentManager.h"

#include "corvel/config/BgScheduler.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentIO.h"
#include "corvel/document/DocumentListener.h"
#include "corvel/document/EmacsDetector.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/document/ParserClient.h"
#include "corvel/document/ParserJob.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/SoftTabsDetector.h"
#include "corvel/document/UndoContext.h"
#include "corvel/document/UndoRegistry.h"
#include "corvel/text/CodePages.h"
#include "zem/base/Exception.h"
#include "zem/base/Owners.h"
#include "zem/files/FileIO.h"
#include "zem/files/FileWatcher.h"
#include "zem/files/WatchPoolEvent.h"
#include "zem/files/WorkString.h"
#include "zem/log/LogManager.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <windows.h>

namespace corvel {

namespace {

// Lines of no particular source: no source has id 0, and its lines were named "Unknown".
const uint32_t LOG_SOURCE_GENERAL = zem::LOG_UNKNOWN_SOURCE;

// Holds the document's edit lock for a scope, also when something throws.
class EditLock {
public:
    explicit EditLock(Document* document) : m_document(document) { m_document->lockEdit(); }
    ~EditLock() { m_document->unlockEdit(); }
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

private:
    Document* m_document;
};

std::unique_ptr<zem::ErrorObject> errorWithCode(uint32_t code) {
    zem::ErrorRecord record;
    record.code = code;
    return std::unique_ptr<zem::ErrorObject>(new zem::ErrorObject(record));
}

// Whatever is neither LF nor CR gives CR LF, a null name and the "CR+LF" of lineEndingName
// included, so each name written to the settings reads back as the same kind.
int32_t lineEndingFromName(const wchar_t* name) {
    const std::wstring text = name ? name : L"";
    if (text == L"LF")
        return LINE_ENDING_LF;
    if (text == L"CR")
        return LINE_ENDING_CR;
    return LINE_ENDING_CRLF;
}

const wchar_t* lineEndingName(int32_t kind) {
    switch (kind) {
    case LINE_ENDING_CRLF:
        return L"CR+LF";
    case LINE_ENDING_LF:
        return L"LF";
    case LINE_ENDING_CR:
        return L"CR";
    default:
        throw zem::IllegalStateException(L"Unexpected state");
    }
}

} // namespace

// Makes and registers the detectors every load consults.
class DocumentManager::DetectorSet {
public:
    // The set owns the detectors and the manager keeps bare pointers to them. Their order matters:
    // detectFormat replaces an answer only by a more confident one, so at equal confidence the
    // EmacsDetector's stands.
    explicit DetectorSet(DocumentManager* manager) : m_manager(manager) {
        m_detectors.push_back(std::make_unique<EmacsDetector>());
        m_detectors.push_back(std::make_unique<SoftTabsDetector>());
        for (const std::unique_ptr<FormatDetector>& detector : m_detectors)
            m_manager->addDetector(detector.get());
    }
    ~DetectorSet() {
        for (const std::unique_ptr<FormatDetector>& detector : m_detectors)
            m_manager->removeDetector(detector.get());
    }

private:
    DocumentManager* m_manager;
    std::vector<std::unique_ptr<FormatDetector>> m_detectors;
};

DocumentManager::DocumentManager(ConfigManager* config, GrammarRegistry* registry)
    : m_registry(registry), m_config(config), m_undoStore(new UndoRegistry()) {
    // The scheduler and the watcher report through the message registry: without one
    // (tools and tests of the loader alone) documents are neither parsed nor watched.
    if (zem::MessageRegistry::instance()) {
        m_parserScheduler.reset(new BgScheduler(L"parser"));
        m_parserClient.reset(new ParserClient(m_parserScheduler.get(), this));
        m_watcher.reset(new zem::FileWatcher(L"DocumentWatcher"));
        m_watcher->callbacks().add(&DocumentManager::onWatchEvent, this);
    }
    m_loader.reset(new DocumentIO(this));
    // The parser's workers start with the settings.
    if (m_config)
        m_config->settingsLoaded.add(&DocumentManager::onSettingsLoaded, this);
    m_detectorSet.reset(new DetectorSet(this));
}

// The order matters: closeAll comes while the watcher, the undo store and the parser client still
// exist, because closeDocument uses the client to release jobs and the watcher to remove
// observers. The detectors can go before that, as closing consults none.
DocumentManager::~DocumentManager() {
    m_detectorSet.reset();
    closeAll();
    if (m_config) {
        m_config->settingsLoaded.remove(&DocumentManager::onSettingsLoaded, this);
        m_config->settingsStore.remove(&DocumentManager::onSettingsStore, this);
    }
    if (m_registry)
        m_registry->unsubscribeAll(this, &DocumentManager::onGrammarResolved);
    m_watcher.reset();
    m_loader.reset();
    m_undoStore.reset();
    m_parserScheduler.reset();
    m_parserClient.reset();
}

// --- Documents ---------------------------------------------------------------------------

Document* DocumentManager::makeDocument() {
    std::unique_ptr<Document> document(new Document(this));
    std::unique_ptr<UndoContext> undo = m_undoStore->createContext(document.get());
    {
        EditLock lock(document.get());
        // There is no client without a message registry; the document then has no job, and the
        // parsing code elsewhere has to allow for a null one.
        if (m_parserClient && !document->getParseJob())
            m_parserClient->createJob(document.get());
        for (DocumentListener* listener : m_globalListeners)
            document->addListener(listener);
    }
    // The document gets a bare pointer while m_undoContexts owns the context, so closeDocument
    // clears the pointer before it erases the map entry.
    document->setUndoContext(undo.get());
    m_undoContexts[document.get()] = std::move(undo);
    m_documents.push_back(std::move(document));
    return m_documents.back().get();
}

// Hands the request to the loader and sleeps until its done signal. A null result means success.
std::unique_ptr<zem::ErrorObject> DocumentManager::runRequest(Document* document, const wchar_t* path, int32_t kind) {
    DocumentIORequest* request = m_loader->doRequest(document, path, kind);
    // A request the loader refuses is a failure, never a success without a code.
    if (!request)
        return errorWithCode(ERROR_OPERATION_ABORTED);
    request->done.wait(-1);
    // Taken out before releaseRequest, after which the request is no longer this method's to read.
    std::unique_ptr<zem::ErrorObject> error = std::move(request->error);
    m_loader->releaseRequest(request);
    return error;
}

// Gives either a document and an empty error, or null and the error. The document is already
// registered when the load starts, which is why a failed one must go through closeDocument rather
// than just be deleted.
Document* DocumentManager::loadDocument(const wchar_t* path, std::unique_ptr<zem::ErrorObject>& error) {
    zem::checkMainThread();
    error.reset();
    zem::WorkString fullPath;
    if (!zem::fileGetFullPath(path, fullPath)) {
        zem::logMessage(1, LOG_SOURCE_GENERAL,
                        L"DocumentManager::loadDocument: Cannot determine full path to file `%s`\n", path);
        // Without a full path the load still goes ahead with the path as given, and that is then
        // the path the document keeps.
        fullPath.assign(path);
    }
    zem::logMessage(1, LOG_SOURCE_GENERAL, L"DocumentManager::loadDocument: Loading `%s`\n", fullPath.c_str());
    Document* document = makeDocument();
    error = runRequest(document, fullPath.c_str(), DocumentIORequest::LOAD);
    if (error) {
        closeDocument(document);
        return nullptr;
    }
    {
        EditLock lock(document);
        applyFileDefaults(document, fullPath.c_str());
        for (DocumentListener* listener : m_globalListeners)
            listener->onLoaded(document);
    }
    // Comes after applyFileDefaults, because watch() reads the path from the document's state and
    // ignores an untitled document.
    watch(document);
    onDocumentLoaded.invoke(this, document);
    return document;
}

// Settles the state after a load; the callers hold the edit lock. A confidence or fraction of zero
// means that nothing was detected, and the configured default is used instead. The modified flag
// is cleared because the text is now what the file holds.
void DocumentManager::applyFileDefaults(Document* document, const std::wstring& path) {
    DocumentState& state = document->lockState();
    state.modified = false;
    state.untitled = false;
    state.path.assign(path);
    state.codePage = state.loadConfidence != 0 ? static_cast<uint32_t>(state.detectedCodePage) : m_defaultEncoding;
    const FormatDetection& detection = state.detection;
    if (detection.tabsConfidence == 0) {
        state.indentation = m_indentDefaults;
    } else {
        const bool softTabs = detection.usesSpaces != 0;
        // A detected width counts only together with spaces. SoftTabsDetector's answer of spaces
        // at width 4 gives soft tabs of 4, while its answer for tabs has no width, so the document
        // gets hard tabs at the default width.
        const int width = softTabs && detection.tabWidth != 0 && detection.widthConfidence != 0
                              ? detection.tabWidth
                              : m_indentDefaults.getWidth();
        state.indentation = zem::Indentation(softTabs, width, m_indentDefaults.getRoundingMode());
    }
    state.lineEnding = state.lineEndingVote.fraction != 0 ? state.lineEndingVote.kind : m_defaultLineEnding;
    document->unlockState();
}

Document* DocumentManager::createDocument(const std::wstring& languageName) {
    zem::checkMainThread();
    Document* document = makeDocument();
    EditLock lock(document);
    DocumentState& state = document->lockState();
    state.modified = false;
    state.path.assign(L"");
    state.untitled = true;
    if (m_config) {
        // onSettingsChanged writes these defaults with the config's lock held, so a settings load
        // on another thread cannot fall between the three reads and mix old values with new.
        zem::CriticalSectionLock guard(m_config->getConfig().getLock());
        state.codePage = m_defaultEncoding;
        state.lineEnding = m_defaultLineEnding;
        state.indentation = m_indentDefaults;
    } else {
        state.codePage = m_defaultEncoding;
        state.lineEnding = m_defaultLineEnding;
        state.indentation = m_indentDefaults;
    }
    document->unlockState();
    // The edit lock is still held here, and onGrammarResolved may take it again for this same
    // document, so the lock has to admit the thread that already owns it.
    setDocumentLanguage(document, languageName);
    return document;
}

std::vector<Document*> DocumentManager::getDocuments() const {
    return zem::observers(m_documents);
}

// Compares addresses alone and reads nothing through the pointer it is given.
std::vector<std::unique_ptr<Document>>::iterator DocumentManager::findDocument(const Document* document) {
    return std::find_if(m_documents.begin(), m_documents.end(),
                        [document](const std::unique_ptr<Document>& held) { return held.get() == document; });
}

// Undoes all that makeDocument, watch() and setDocumentLanguage set up for the document. One that
// is not in the list is ignored, so closing the same document twice does nothing the second time.
void DocumentManager::closeDocument(Document* document) {
    if (findDocument(document) == m_documents.end())
        return;
    std::unique_ptr<Document> closing; // goes last, after its edit lock
    {
        EditLock lock(document);
        dropLanguageUse(document->getName());
        // takeParseJob detaches the job from the document and releaseJob hands it to the client,
        // before the document itself is destroyed.
        if (m_parserClient && document->getParseJob())
            m_parserClient->releaseJob(document->takeParseJob());
        const auto found = findDocument(document);
        closing = std::move(*found);
        m_documents.erase(found);
        for (DocumentListener* listener : m_globalListeners)
            document->removeListener(listener);
        // The watch carries the document's bare pointer as its user data, so it must go before the
        // document does.
        unwatch(document);
        document->setUndoContext(nullptr);
        m_undoContexts.erase(document);
    }
}

void DocumentManager::closeAll() {
    // Each call erases the document it is given, so the front is a different one every round and
    // the loop ends with the list empty.
    while (!m_documents.empty())
        closeDocument(m_documents.front().get());
}

// Writes the document to path, which becomes its own path on success. Saving over its own file
// only suspends the watch, so that the write is not reported as a foreign change; saving elsewhere
// drops the watch, as it belongs to the old path.
bool DocumentManager::saveDocument(Document* document, const wchar_t* path, std::unique_ptr<zem::ErrorObject>& error) {
    zem::checkMainThread();
    error.reset();
    // A copy from before the write: the decisions after the request depend on the old path and the
    // old untitled flag.
    const DocumentState state = document->getState();
    const std::wstring oldPath = state.path.c_str();
    const bool sameFile = !state.untitled && path && zem::filePathsEqual(path, oldPath.c_str());
    zem::FileWatchObject* current = getWatch(document);
    if (sameFile) {
        if (current && m_watcher)
            m_watcher->setSuspended(current, true);
    } else {
        unwatch(document);
    }
    error = runRequest(document, path, DocumentIORequest::SAVE);
    // Done whether the write succeeded or failed. watch() lifts the suspension, or adds a watch if
    // the document had none.
    if (sameFile) {
        watch(document);
    } else if (error && !state.untitled && !oldPath.empty()) {
        // The document keeps its old path: it is watched there again.
        watch(document);
    }
    // On failure the state is not touched here: a document saved from a.txt to b.txt without
    // success is still a.txt, still modified, and watched at a.txt again.
    if (error)
        return false;
    {
        EditLock lock(document);
        DocumentState& working = document->lockState();
        working.modified = false;
        working.untitled = false;
        working.path.assign(path);
        document->unlockState();
    }
    // Only now does the state hold the new path that watch() reads.
    if (!sameFile)
        watch(document);
    // Another document of the same file (a Save As onto a file open in another tab) holds
    // text the file no longer has; the watcher does not report this program's own writes,
    // so it is told here, as it would be of another program's.
    for (const std::unique_ptr<Document>& other : m_documents) {
        if (other.get() == document)
            continue;
        const DocumentState otherState = other->getState();
        if (!otherState.untitled && zem::filePathsEqual(otherState.path.c_str(), path))
            other->notifyFileChanged(static_cast<intptr_t>(zem::FileChangeEvent::MODIFIED));
    }
    onDocumentSaved.invoke(this, document);
    return true;
}

// Loads the document's file again into the same document, so pointers to it, its listeners and its
// watch stay valid. The language is taken off for the load and put back afterwards.
bool DocumentManager::reloadDocument(Document* document, std::unique_ptr<zem::ErrorObject>& error) {
    zem::checkMainThread();
    error.reset();
    std::wstring language;
    DocumentState state;
    {
        EditLock lock(document);
        language = document->getName();
        setDocumentLanguage(document, std::wstring());
        document->notifyListeners([document](DocumentListener* l) { l->onReloadBegin(document); });
        // Copied under the lock, so that the path can be used below after the lock is let go.
        state = document->getState();
    }
    // The loader takes the edit lock itself: holding it here would wait forever.
    error = runRequest(document, state.path.c_str(), DocumentIORequest::LOAD);
    {
        EditLock lock(document);
        // After a failed load the path, encoding and indentation in the state are not reset here,
        // but the listeners still get the end that matches their begin.
        if (!error)
            applyFileDefaults(document, state.path.c_str());
        document->notifyListeners([document](DocumentListener* l) { l->onReloadEnd(document); });
        // Also runs after a failure, or the document would stay without its language. As the name
        // was emptied above, this counts as a change, takes a new use of the language and asks the
        // registry for its grammar again.
        setDocumentLanguage(document, language);
    }
    return !error;
}

// --- Languages ------------------------------------------------------------------------------

int32_t DocumentManager::getLanguageUse(const std::wstring& name) const {
    const auto found = m_languageUse.find(name);
    return found == m_languageUse.end() ? 0 : found->second;
}

// Gives back one document's use of a language. With two documents of one language the first call
// leaves a count of 1 and the subscription; the second reaches 0, unsubscribes and erases the
// entry. A name that was never counted, such as the empty one, is ignored.
void DocumentManager::dropLanguageUse(const std::wstring& name) {
    const auto found = m_languageUse.find(name);
    if (found == m_languageUse.end())
        return;
    if (--found->second > 0)
        return;
    if (m_registry)
        m_registry->unsubscribe(name, this, &DocumentManager::onGrammarResolved);
    m_languageUse.erase(found);
}

// Moves the document's use from the old language to the new one and asks the registry for the
// grammar. An unchanged name leaves the counts alone but still subscribes.
void DocumentManager::setDocumentLanguage(Document* document, const std::wstring& languageName) {
    const bool changed = languageName != document->getName();
    if (changed) {
        dropLanguageUse(document->getName());
        document->setName(languageName);
        if (!languageName.empty())
            ++m_languageUse[languageName];
    }
    const bool resolved = m_registry && m_registry->subscribe(languageName, this, &DocumentManager::onGrammarResolved);
    // Without a registry, or when it does not accept the subscription, a null rule is applied at
    // once, so that the grammar of the former language does not stay on the document. The new name
    // must be set by then, because onGrammarResolved finds its documents by name.
    if (!resolved && changed)
        onGrammarResolved(this, languageName, nullptr);
}

// Gives the rule to every document of that language, not just to the one whose change asked for
// it. Each is locked on its own, and its name is compared under that lock.
void DocumentManager::onGrammarResolved(void* self, const std::wstring& name, const ParserRule* rule) {
    DocumentManager* manager = static_cast<DocumentManager*>(self);
    for (const std::unique_ptr<Document>& held : manager->m_documents) {
        Document* document = held.get();
        EditLock lock(document);
        if (document->getName() != name)
            continue;
        document->setGrammar(rule, false);
        ParserJob* job = document->getParseJob();
        // Asks for all lines, numbered from 0: 120 lines give 0 to 119. The max keeps the last
        // line at 0 when the document has no lines.
        if (rule && job && !job->isClosing() && manager->m_parserClient)
            manager->m_parserClient->requestLines(document, 0, std::max(0, document->getLineCount() - 1));
        // No parse follows to tell the views: they would keep the old grammar's colours.
        if (!rule)
            document->notifyLinesParsed(0, std::max(0, document->getLineCount() - 1));
    }
}

// Tells the parser whether the document is being shown. Unless inactive documents are to be parsed
// too, hiding one takes its job off the queue, and showing it again resumes the parse.
void DocumentManager::setDocumentActive(Document* document, bool active) {
    // A null document or a missing client ends in a null job. Past the check below the scheduler
    // exists as well, since the constructor makes it together with the client.
    ParserJob* job = document && m_parserClient ? document->getParseJob() : nullptr;
    if (!job || job->isClosing())
        return;
    if (!active && !m_parseInactive) {
        // Parked only if dequeueJob says yes, so that showing the document queues just a job that
        // was stopped here.
        if (m_parserScheduler->dequeueJob(job))
            job->parked = true;
        return;
    }
    // Reached when the document is shown, and also when it is hidden while inactive documents are
    // parsed. A job parked before that setting was turned on therefore resumes in either case.
    m_parserClient->setJobActive(job, active);
    // A document opened behind another tab had its parse stopped part way: shown again, it
    // stayed plain from there to its end, however long it was looked at.
    if (job->parked) {
        job->parked = false;
        m_parserScheduler->queueJob(job, true);
    }
}

// --- Paths and watching ------------------------------------------------------------------------

Document* DocumentManager::findDocumentByPath(const wchar_t* path) const {
    if (!path || !*path)
        return nullptr;
    for (const std::unique_ptr<Document>& held : m_documents) {
        Document* document = held.get();
        const DocumentState state = document->getState();
        // Untitled documents have no file and are passed over. If several documents have the same
        // file, the one opened first is returned.
        if (!state.untitled && zem::filePathsEqual(state.path.c_str(), path))
            return document;
    }
    return nullptr;
}

zem::FileWatchObject* DocumentManager::getWatch(Document* document) const {
    const auto found = m_watches.find(document);
    return found == m_watches.end() ? nullptr : found->second;
}

// Starts watching the document's file, or resumes a suspended watch. An existing watch is kept
// with the path it was added for, so whoever changes the path must call unwatch first.
void DocumentManager::watch(Document* document) {
    if (!m_watcher)
        return;
    if (zem::FileWatchObject* existing = getWatch(document)) {
        m_watcher->setSuspended(existing, false);
        return;
    }
    const DocumentState state = document->getState();
    if (state.untitled || state.path.length() == 0)
        return;
    zem::FileWatchObject* added = m_watcher->addObserver(state.path.c_str(), false, document);
    // A file that cannot be watched is no error for the caller. Nothing is recorded, so the next
    // watch() tries again.
    if (!added)
        return;
    m_watcher->changeFlags(added, zem::FileWatchObject::CHECK_LAST_WRITE | zem::FileWatchObject::RENAME_ONTO, 0);
    m_watches[document] = added;
}

void DocumentManager::unwatch(Document* document) {
    const auto found = m_watches.find(document);
    if (found == m_watches.end())
        return;
    if (m_watcher)
        m_watcher->removeObserver(found->second);
    m_watches.erase(found);
}

void DocumentManager::onWatchEvent(void* self, zem::FileWatchObject* watch, zem::FileChangeEvent*) {
    DocumentManager* manager = static_cast<DocumentManager*>(self);
    Document* document = static_cast<Document*>(watch->getUserData());
    // A late event may come from a watch that has since been removed or replaced. The map lookup
    // uses the document's address only, so such an event is dropped before the document is
    // touched.
    if (!document || manager->getWatch(document) != watch)
        return;
    // Written in place, replaced by a rename, removed or renamed away: whichever way, the file
    // at the path is no longer the text that was loaded. Told only of writes, the user saw
    // nothing of a removed file, whose text the document then held alone.
    document->notifyFileChanged(static_cast<intptr_t>(zem::FileChangeEvent::MODIFIED));
}

void DocumentManager::updateDocumentFilePath(const wchar_t* newPath, Document* document) {
    if (!document)
        throw zem::NullPointerException(L"Null reference.");
    const DocumentState state = document->getState();
    // Compared as written: a name that changed only its letter case is shown as it now is.
    if (newPath && state.path.str() != newPath) {
        // The old watch goes before the path changes; otherwise the watch() below would find it
        // and just resume watching the old path.
        unwatch(document);
        DocumentState& working = document->lockState();
        working.path.assign(newPath);
        document->unlockState();
        watch(document);
        return;
    }
    document->lockState();
    document->unlockState();
}

// --- Global listeners and detectors ----------------------------------------------------------------

bool DocumentManager::addGlobalListener(DocumentListener* listener) {
    // Adding a listener twice succeeds without a second registration. A new one is attached to the
    // open documents here, and to later ones by makeDocument.
    if (std::find(m_globalListeners.begin(), m_globalListeners.end(), listener) != m_globalListeners.end())
        return true;
    for (const std::unique_ptr<Document>& held : m_documents) {
        Document* document = held.get();
        EditLock lock(document);
        document->addListener(listener);
    }
    m_globalListeners.push_back(listener);
    return true;
}

bool DocumentManager::removeGlobalListener(DocumentListener* listener) {
    const auto found = std::find(m_globalListeners.begin(), m_globalListeners.end(), listener);
    if (found == m_globalListeners.end())
        return false;
    // Detached from every open document before it leaves the list, so no document goes on holding
    // a listener its owner may now destroy.
    for (const std::unique_ptr<Document>& held : m_documents) {
        Document* document = held.get();
        EditLock lock(document);
        document->removeListener(listener);
    }
    m_globalListeners.erase(found);
    return true;
}

bool DocumentManager::addDetector(FormatDetector* detector) {
    // The pointer is only borrowed: whoever adds a detector must remove it before destroying it,
    // as DetectorSet does.
    if (std::find(m_detectors.begin(), m_detectors.end(), detector) == m_detectors.end())
        m_detectors.push_back(detector);
    return true;
}

bool DocumentManager::removeDetector(FormatDetector* detector) {
    const auto found = std::find(m_detectors.begin(), m_detectors.end(), detector);
    if (found == m_detectors.end())
        return false;
    m_detectors.erase(found);
    return true;
}

// Merges the answers of all detectors, taking tabs or spaces and the width each from the most
// confident one. If one detector is sure of spaces at 0.9 but gives no width, and another says
// spaces at 0.8 with width 4 at 0.8, the result is spaces at 0.9 with width 4.
bool DocumentManager::detectFormat(Document* document, FormatDetection& best) {
    best = FormatDetection();
    bool answered = false;
    for (FormatDetector* detector : m_detectors) {
        FormatDetection result;
        if (!detector->detect(document, result))
            continue;
        answered = true;
        if (result.tabsConfidence > best.tabsConfidence) {
            best.tabsConfidence = result.tabsConfidence;
            best.usesSpaces = result.usesSpaces;
        }
        if (result.widthConfidence > best.widthConfidence) {
            best.widthConfidence = result.widthConfidence;
            best.tabWidth = result.tabWidth;
        }
    }
    // True as soon as one detector answered, even if its confidences were zero and changed nothing
    // in best.
    return answered;
}

// --- Settings ---------------------------------------------------------------------------------------

void DocumentManager::onSettingsLoaded(void* self, Config* config) {
    static_cast<DocumentManager*>(self)->onSettingsChanged(*config);
}

void DocumentManager::onSettingsStore(void* self, Config* config) {
    static_cast<DocumentManager*>(self)->writeSettings(*config);
}

// Takes over the settings with the config's lock held. A value missing from the config leaves the
// present one in force, and documents already open keep their own encoding, line ending and
// indentation.
void DocumentManager::onSettingsChanged(Config& config) {
    zem::CriticalSectionLock guard(config.getLock());
    if (ConfigValue* value = config.getValue(L"app.parser.threads_count")) {
        const int32_t requested = static_cast<int32_t>(value->asUnsigned());
        if (m_parserScheduler)
            m_parserScheduler->setWorkerCount(BgScheduler::defaultWorkerCount(requested));
    }
    if (ConfigValue* value = config.getValue(L"app.parser.parse_inactive_documents"))
        m_parseInactive = value->asBool();
    int width = m_indentDefaults.getWidth();
    bool softTabs = m_indentDefaults.isSoftTabs();
    // Held within 1 to 8: a stored 0 becomes 1, a stored 12 becomes 8.
    if (ConfigValue* value = config.getValue(L"app.indentation.recent.size"))
        width = std::max(1, std::min(8, static_cast<int>(value->asInt())));
    if (ConfigValue* value = config.getValue(L"app.indentation.recent.soft"))
        softTabs = value->asBool();
    // The rounding mode is not a setting, so it is carried over from the old defaults.
    m_indentDefaults = zem::Indentation(softTabs, width, m_indentDefaults.getRoundingMode());
    if (ConfigValue* value = config.getValue(L"app.file_defaults.encoding"))
        m_defaultEncoding = encodingFromSettingName(value->getString());
    if (ConfigValue* value = config.getValue(L"app.file_defaults.line_ending"))
        m_defaultLineEnding = lineEndingFromName(value->getString());
    // Registered only once settings have been read, so that a store before the first load cannot
    // replace the user's values with the built-in defaults.
    if (m_config)
        m_config->settingsStore.add(&DocumentManager::onSettingsStore, this);
}

// Changes the defaults for documents made or loaded from now on; writeSettings stores them under
// the same names that onSettingsChanged reads.
void DocumentManager::setIndentDefaults(bool softTabs, int width) {
    m_indentDefaults = zem::Indentation(softTabs, width, m_indentDefaults.getRoundingMode());
}

void DocumentManager::writeSettings(Config& config) {
    if (m_registry)
        m_registry->unsubscribeAll(this, &DocumentManager::onGrammarResolved);
    zem::CriticalSectionLock guard(config.getLock());
    // Looked up before any value is declared: an unknown kind throws here, while the config is
    // still unchanged.
    const wchar_t* lineEnding = lineEndingName(m_defaultLineEnding);
    if (ConfigValue* value = config.declareValue(L"app.indentation.recent.soft", ConfigValue::TYPE_BOOL))
        value->setBool(m_indentDefaults.isSoftTabs());
    if (ConfigValue* value = config.declareValue(L"app.indentation.recent.size", ConfigValue::TYPE_INT))
        value->setInt(m_indentDefaults.getWidth());
    if (ConfigValue* value = config.declareValue(L"app.file_defaults.encoding", ConfigValue::TYPE_STRING))
        value->setString(encodingSettingName(m_defaultEncoding));
    if (ConfigValue* value = config.declareValue(L"app.file_defaults.line_ending", ConfigValue::TYPE_STRING))
        value->setString(lineEnding);
}

} // namespace corvel
