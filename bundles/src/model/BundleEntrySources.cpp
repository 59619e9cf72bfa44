// Reading an entry from its files, the source text the user edits, and saving.
#include "corvel/bundles/BundleEntry.h"

#include "corvel/bundles/BundleEntryChecks.h"
#include "corvel/bundles/BundleEntryValidator.h"
#include "corvel/bundles/BundleSource.h"
#include "model/ExceptionText.h"
#include "zem/base/Assert.h"
#include "zem/base/Exception.h"
#include "zem/files/FileIO.h"
#include "zem/jasmine/JasmineTokenStore.h"
#include "zem/value/Overlay.h"
#include "zem/value/Values.h"
#include "zem/writer/ValueWriter.h"

#include <memory>

namespace corvel {

namespace {

// A copy that keeps the dictionary's order (a clone would sort its keys).
std::shared_ptr<zem::DictionaryValue> copyInOrder(const zem::DictionaryValue* source) {
    std::shared_ptr<zem::DictionaryValue> copy = zem::createDictionaryValue();
    // A null source gives an empty dictionary. Values are cloned, so changing the copy does not
    // reach the source.
    if (source) {
        for (const zem::DictionaryEntry& entry : source->inOrder())
            copy->set(entry.key, entry.value->clone());
    }
    return copy;
}

// The whole text of a token store.
void writeTokens(const zem::JasmineTokenStore& tokens, std::wstring& out) {
    out.clear();
    tokens.appendText(0, tokens.size() - 1, out);
}

bool isUserSource(const BundleEntry::SourcePtr& source) {
    return source && source->root == ENTRY_ROOT_USER;
}

} // namespace

// On failure the out parameter is left alone and the reason is in m_errors, apart from what an
// exception reports further up.
bool BundleEntry::loadSource(int mode, const BundleEntryLocation& location, SourcePtr& out) {
    m_workText.clear();
    std::wstring path = location.toString();
    if (!readSourceFile(path, m_workText, m_errors))
        return false;
    SourcePtr source = std::make_shared<Source>();
    source->root = location.root;
    // Tokens are kept only in text mode. Whether a source has them later decides if save writes
    // its text back or formats its values.
    if (mode == LOAD_TEXT)
        source->tokens.reset(new zem::JasmineTokenStore);
    source->value = parseBundleSource(source->tokens.get(), m_workText, path, m_errors);
    // A grammar's text can be large: the scratch copy is not kept once parsed.
    m_workText.clear();
    m_workText.shrink_to_fit();
    if (!source->value)
        return false;
    out = source;
    return true;
}

bool BundleEntry::loadSources(int mode) {
    m_errors.clear();
    m_sources.clear();
    // Sources are collected in slot order, lower root first. The rest of the class relies on this:
    // index 0 is the base when there are two, and a user source is the last one.
    for (size_t slot = 0; slot < m_locations.size(); ++slot) {
        if (m_locations[slot].bundle.isEmpty())
            continue;
        SourcePtr source;
        if (!loadSource(mode, m_locations[slot], source)) {
            // A bundle can live on from its other folder; an item is its file.
            if (isBundle())
                continue;
            return false;
        }
        source->root = static_cast<int32_t>(slot) + 1;
        m_sources.push_back(source);
    }
    return true;
}

// Forgets everything read or edited but leaves m_errors and the modified flag alone. Unsaved edits
// are lost, so callers have to check for them first.
void BundleEntry::dropSources() {
    m_value.reset();
    m_baseSource.reset();
    m_sourceText.clear();
    m_sources.clear();
    m_valueValid = false;
    m_valueEdited = false;
    m_sourceTextValid = false;
}

std::shared_ptr<zem::DictionaryValue> BundleEntry::getValue() {
    // A valid value can still be null: setSource stores that when the edited text does not parse.
    // Null is then returned without reading the files again.
    if (m_valueValid)
        return m_value;
    try {
        dropSources();
        // m_valueValid stays false on this path, so the next call tries the files again.
        if (!loadSources(LOAD_VALUES) || m_sources.empty())
            return nullptr;
        if (m_sources.size() == 1) {
            m_value = m_sources[0]->value;
            // A lone source outside the user root becomes the base, so later edits are kept as
            // differences from it. A lone user source has no base and is stored whole.
            if (m_sources[0]->root != ENTRY_ROOT_USER)
                m_baseSource = m_sources[0];
        } else {
            ZEM_ASSERT_MSG(m_sources.size() == 2, L"m_sources.size() == 2");
            std::shared_ptr<zem::DictionaryValue> merged(zem::createDictionaryValue());
            // The user's source is laid over the base. The result goes into a new dictionary, so
            // m_value is neither of the two sources.
            zem::applyOverlay(m_sources[0]->value.get(), m_sources[1]->value.get(), merged.get());
            m_value = merged;
            m_baseSource = m_sources[0];
        }
        m_valueValid = true;
        m_sourceTextValid = false;
        return m_value;
    } catch (...) {
        m_errors.add(std::make_unique<BundleEntryError>(
            ValidationError::ERROR_SEVERITY, currentExceptionText(L"Unexpected error while reading file. (3)")));
        dropSources();
        return nullptr;
    }
}

// Reading and applying are separate steps: readFiles fills m_value without touching the
// properties, and applyFiles then validates that value and copies it into the fields. applyFiles
// fails if no valid value was read.
bool BundleEntry::reload() {
    readFiles();
    return applyFiles();
}

void BundleEntry::readFiles() {
    m_isNew = false;
    m_loaded = false;
    dropSources();
    getValue();
}

bool BundleEntry::applyFiles() {
    std::shared_ptr<zem::DictionaryValue> value = m_valueValid ? m_value : nullptr;
    if (!value)
        return false;
    try {
        // Set before validation, so an entry with invalid content still counts as loaded.
        setLoaded();
        if (!getValidator().validate(&m_errors, value.get()))
            return false;
        readProperties(value.get());
        // readProperties goes through setTitle, which marks the entry modified when the title
        // differs. Taking the title from the file is not an edit, so the flag is cleared again.
        clearModified();
        return true;
    } catch (...) {
        m_errors.add(std::make_unique<BundleEntryError>(
            ValidationError::ERROR_SEVERITY, currentExceptionText(L"Unexpected error while reading file. (3)")));
        return false;
    }
}

// The reference is to a member, so its content changes with the next edit or reload. If reading
// fails the text is empty and not marked valid, and the next call reads again.
const std::wstring& BundleEntry::getSource() {
    if (m_sourceTextValid)
        return m_sourceText;
    try {
        if (m_valueValid && m_valueEdited && m_value) {
            // Edited properties live only in memory: reading the files again would lose them.
            zem::formatJasmine(m_value.get(), m_sourceText);
            m_sourceTextValid = true;
            return m_sourceText;
        }
        // A value at this point came from the files or has been saved to them, so it can be
        // dropped. The files are read again because a value-only read kept no tokens.
        if (m_valueValid)
            dropSources();
        m_sourceText.clear();
        if (!loadSources(LOAD_TEXT) || m_sources.empty())
            return m_sourceText;
        if (m_sources.size() == 1) {
            writeTokens(*m_sources[0]->tokens, m_sourceText);
            if (m_sources[0]->root != ENTRY_ROOT_USER)
                m_baseSource = m_sources[0];
        } else {
            const SourcePtr& lower = m_sources[0];
            const SourcePtr& upper = m_sources[1];
            // Both sources were loaded with tokens, which lets the merged text be built from the
            // original texts and not just from the values.
            zem::applyOverlaySource(lower->value.get(), lower->tokens.get(), upper->value.get(), upper->tokens.get(),
                                    m_sourceText);
            m_baseSource = lower;
        }
        m_sourceTextValid = true;
    } catch (...) {
        m_errors.add(std::make_unique<BundleEntryError>(
            ValidationError::ERROR_SEVERITY, currentExceptionText(L"Unexpected error while parsing source. (1)")));
        m_sourceText.clear();
    }
    return m_sourceText;
}

bool BundleEntry::canBeEdited() {
    if (m_isNew || m_modified)
        return true;
    // An unmodified entry is read afresh, so the answer reflects the files as they are now. New or
    // modified entries return earlier, because dropping their sources would discard the user's
    // work.
    dropSources();
    return getValue() != nullptr;
}

// Keeps the user source last: [base] becomes [base, user], and [base, old user] becomes [base,
// user].
void BundleEntry::putUserSource(const SourcePtr& user) {
    if (!m_sources.empty() && isUserSource(m_sources.back()))
        m_sources.back() = user;
    else
        m_sources.push_back(user);
}

void BundleEntry::applyValue() {
    // If validation fails the fields keep their former values, while m_value already holds the
    // edited content.
    if (getValidator().validate(&m_errors, m_value.get()))
        readProperties(m_value.get());
}

void BundleEntry::setSource(const std::wstring& text) {
    try {
        m_errors.clear();
        const BundleEntryLocation* location = getLocation();
        std::wstring locationText = location ? location->toString() : std::wstring();
        SourcePtr edited = std::make_shared<Source>();
        edited->root = ENTRY_ROOT_USER;
        edited->tokens.reset(new zem::JasmineTokenStore);
        edited->value = parseBundleSource(edited->tokens.get(), text, locationText, m_errors);
        m_value = edited->value;
        // The text is kept even if it did not parse, so the user can go on correcting it. A null
        // m_value with m_valueValid set is the state that save refuses to write.
        m_sourceText = text;
        m_sourceTextValid = true;
        m_valueValid = true;
        m_valueEdited = false;
        setModified();
        if (!m_value)
            return;
        // Without a base the edited text itself is what gets saved, tokens included. With a base
        // the user source is replaced by one that holds only the differences.
        SourcePtr user = edited;
        if (m_baseSource && m_baseSource->value) {
            user = std::make_shared<Source>();
            user->root = ENTRY_ROOT_USER;
            if (m_baseSource->tokens) {
                zem::writeOverlaySource(m_workText, m_baseSource->value.get(), m_baseSource->tokens.get(),
                                        m_value.get(), edited->tokens.get());
                user->tokens.reset(new zem::JasmineTokenStore);
                // The generated difference text is parsed again so that the user source has a
                // value and tokens that belong together.
                user->value = parseBundleSource(user->tokens.get(), m_workText, locationText, m_errors);
                m_workText.clear();
            }
            // Also reached when the generated text did not parse. Dropping the tokens makes save
            // format the value.
            if (!user->value) {
                // The shipped file was read without its text: the differences go as values.
                user->tokens.reset();
                user->value = zem::createDictionaryValue();
                zem::makeOverlay(m_baseSource->value.get(), m_value.get(), user->value.get());
            }
        }
        putUserSource(user);
        applyValue();
    } catch (...) {
        m_errors.add(std::make_unique<BundleEntryError>(
            ValidationError::ERROR_SEVERITY, currentExceptionText(L"Unexpected error while parsing source. (1)")));
    }
}

void BundleEntry::setValue(std::shared_ptr<zem::DictionaryValue> dictionary) {
    zem::throwIfNull(dictionary.get());
    try {
        m_errors.clear();
        // The dictionary is shared with the caller and not copied.
        m_value = dictionary;
        m_sourceText.clear();
        m_sourceTextValid = false;
        m_valueValid = true;
        // Tells getSource to format this value and not to read the files, which do not have it
        // yet.
        m_valueEdited = true;
        // This source has no tokens, so saving it formats the value and does not reproduce an
        // earlier text.
        SourcePtr user = std::make_shared<Source>();
        user->root = ENTRY_ROOT_USER;
        if (m_baseSource && m_baseSource->value) {
            user->value = zem::createDictionaryValue();
            zem::makeOverlay(m_baseSource->value.get(), dictionary.get(), user->value.get());
        } else {
            user->value = dictionary;
        }
        // The source is stored before validation, so content that fails validation can still be
        // saved.
        putUserSource(user);
        setModified();
        applyValue();
    } catch (...) {
        m_errors.add(std::make_unique<BundleEntryError>(
            ValidationError::ERROR_SEVERITY, currentExceptionText(L"Unexpected error while parsing source. (2)")));
    }
}

BundleEntryLocation BundleEntry::prepareWriteLocation() {
    BundleEntryLocation target = createLocation();
    const BundleEntryLocation* stored = getLocation();
    BundleEntryLocation current = stored ? *stored : BundleEntryLocation();
    current.root = ENTRY_ROOT_USER;
    // A stored entry can only be written to the same path under the user root. Moving it, for
    // example after its bundle path changed, is refused here before any folder is created.
    if (!m_isNew && !current.equals(target))
        throw zem::NotImplementedException(L"Not implemented");
    BundleEntryLocation folder = target;
    // With the item cleared, the path ends at the containing folder: "user:F/B/K/I" becomes
    // "user:F/B/K".
    folder.item = EntryFileName();
    std::wstring folderText = folder.toString();
    if (!zem::fileCreateDirectories(folderText.c_str()))
        throw zem::PathNotFoundException(folderText);
    return target;
}

bool BundleEntry::ensureUserSource() {
    bool hasUser = !m_sources.empty() && isUserSource(m_sources.back());
    std::shared_ptr<zem::DictionaryValue> current = m_valueValid ? m_value : getValue();
    // A stored entry whose files cannot be read is not written over with its properties alone.
    if (!current && !m_isNew)
        return false;
    std::shared_ptr<zem::DictionaryValue> properties = copyInOrder(current.get());
    if (!hasUser) {
        // Properties are written over a copy of the full value, so keys that have no field are
        // carried along. setValue then reduces the result to differences if there is a base.
        writeProperties(properties.get());
        setValue(properties);
        return true;
    }
    // A property changed through a setter (a new title) is not in the user file yet. Only
    // keys the value holds are compared: a key the file lacks leaves its field as it was.
    std::unique_ptr<zem::DictionaryValue> written = zem::createDictionaryValue();
    writeProperties(written.get());
    bool changed = false;
    for (const zem::DictionaryEntry& entry : written->inOrder()) {
        const zem::Value* held = current ? current->find(entry.key) : nullptr;
        // If the value holds title "A" and the field says "B", the new title is written. When
        // nothing differs setValue is not called, so a source with tokens keeps them and its text
        // is saved as the user wrote it.
        if (held && !held->equals(entry.value.get())) {
            properties->set(entry.key, entry.value->clone());
            changed = true;
        }
    }
    if (changed)
        setValue(properties);
    return true;
}

bool BundleEntry::save() {
    std::wstring targetText;
    try {
        // An edited text that does not parse is not written.
        if (m_valueValid && !m_value)
            return false;
        bool hasUser = !m_sources.empty() && isUserSource(m_sources.back());
        // An unmodified user file read for its values alone would only be written again
        // re-formatted, its comments and layout gone: there is nothing to write.
        if (!m_modified && (!hasUser || !m_sources.back()->tokens))
            return true;
        if (m_modified && !ensureUserSource())
            return false;
        // setValue catches its own exceptions, so a user source is not certain even after
        // ensureUserSource returned true.
        if (m_sources.empty() || !isUserSource(m_sources.back()) || !m_sources.back()->value)
            throw zem::IllegalStateException(L"Unexpected state");
        BundleEntryLocation target = createLocation();
        // Taken before the folders are prepared, so an error from that step can name the path.
        targetText = target.toString();
        target = prepareWriteLocation();
        const SourcePtr& user = m_sources.back();
        if (user->tokens)
            writeTokens(*user->tokens, m_workText);
        else
            zem::formatJasmine(user->value.get(), m_workText);
        writeEntryFile(targetText, m_workText);
        m_workText.clear();
        // State changes only after the write returned. If writing throws, the entry stays modified
        // and save can be called again.
        m_valueEdited = false;
        m_isNew = false;
        clearModified();
        // From here on getLocation can find the user file, and handlers of m_onSaved already see
        // the new location.
        target.storeIn(*this);
        m_onSaved.invoke(this);
        return true;
    } catch (...) {
        m_workText.clear();
        m_errors.add(makeEntryFileError(ValidationError::ERROR_SEVERITY,
                                        currentExceptionText(L"Unexpected error while writing file."), targetText));
        return false;
    }
}

} // namespace corvel
