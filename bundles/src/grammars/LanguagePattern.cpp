/*
 * Reads one grammar rule from a dictionary into a tree of patterns and writes the tree back.
 * read() picks the kind from the keys present, and for rules with a patterns list it calls
 * readPatterns, which creates a child for each item and calls read() on it in turn. Parents own
 * their children, and children keep a bare pointer to the parent, which getPath follows to name a
 * rule by its place. A read that returns false leaves KIND_INVALID, on which the caller drops the
 * pattern; structural errors throw instead.
 */
#include "corvel/bundles/LanguagePattern.h"

#include "corvel/bundles/BundleManager.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"
#include "zem/text/RegEx.h"
#include "zem/value/DictionaryValue.h"
#include "zem/value/ListValue.h"
#include "zem/value/RegExpValue.h"
#include "zem/value/StringValue.h"
#include "zem/value/Values.h"

#include <cwchar>
#include <memory>
#include <utility>

namespace corvel {

namespace {

void logError(const wchar_t* format, const wchar_t* a, const wchar_t* b = L"", const wchar_t* c = L"") {
    zem::logMessage(3, BundleManager::logSource(), format, a, b, c);
}

// The group number of a captures key; false when the key is not a whole decimal number.
bool parseGroup(const std::wstring& key, int32_t& out) {
    if (key.empty())
        return false;
    wchar_t* end = nullptr;
    long value = std::wcstol(key.c_str(), &end, 10);
    // The number must reach to the end of the key: "12" gives 12, while "1a" stops at the letter
    // and is refused.
    if (*end != 0)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Writes group 1 named "string" as the key "1" holding a dictionary with that name, the form
// readCaptures expects. An empty set writes no key, which reads back as empty.
void writeCaptures(zem::DictionaryValue& out, const wchar_t* key, const CaptureNames& captures) {
    if (captures.empty())
        return;
    std::unique_ptr<zem::DictionaryValue> map = zem::createDictionaryValue();
    for (auto& capture : captures) {
        std::unique_ptr<zem::DictionaryValue> entry = zem::createDictionaryValue();
        entry->set(L"name", zem::createStringValue(capture.second));
        map->set(std::to_wstring(capture.first), std::move(entry));
    }
    out.set(key, std::move(map));
}

void writeRegEx(zem::DictionaryValue& out, const wchar_t* key, const RegExLiteral& regex) {
    out.set(key, zem::createRegExpValue(regex.pattern(), regex.options()));
}

} // namespace

LanguagePattern::LanguagePattern(const std::wstring& repositoryKey, LanguagePattern* parent, int32_t index)
    : m_index(index), m_repositoryKey(repositoryKey), m_parent(parent) {}

LanguagePattern::~LanguagePattern() = default;

void LanguagePattern::clear() {
    clearPatterns();
}

// Also used by readPatterns, and kept apart from clear() because Language extends that one to
// empty its repository as well.
void LanguagePattern::clearPatterns() {
    m_injectGroup.reset();
    m_patterns.clear();
}

// Prefers name and accepts the older scope_name with a log message. Without either the name is
// cleared, so nothing from an earlier read remains; only a root treats that as an error.
bool LanguagePattern::readName(const zem::AbstractDictionaryValue& dictionary) {
    if (dictionary.getStringAt(L"name", &m_name))
        return true;
    if (dictionary.getStringAt(L"scope_name", &m_name)) {
        zem::logMessage(2, BundleManager::logSource(), L"The `%s` property is deprecated. Use `%s` instead.",
                        L"scope_name", L"name");
        return true;
    }
    m_name.clear();
    return false;
}

// A missing key, a value of another kind and an empty pattern all fail alike, and out is then left
// as it was.
bool LanguagePattern::readRegEx(const zem::AbstractDictionaryValue& dictionary, const wchar_t* key, RegExLiteral& out) {
    const zem::RegExpValue* value =
        static_cast<const zem::RegExpValue*>(dictionary.findTyped(key, zem::Value::KIND_REGEXP));
    if (!value || value->pattern().empty()) {
        logError(L"The `%s` property not found.", key);
        return false;
    }
    std::wstring source = value->pattern();
    std::wstring rewritten;
    if (source.size() >= 4 && zem::RegEx::rewriteHexEscapes(source, rewritten)) {
        zem::logMessage(2, BundleManager::logSource(), L"Incorrect Unicode escape sequence used at /%s/%s.",
                        source.c_str(), value->options().c_str());
        // The corrected pattern is the one stored, so the next save writes it in place of the
        // original; the message above still shows the original.
        source = rewritten;
    }
    out = RegExLiteral(source, value->options());
    return true;
}

// A missing key is fine and means no captures, while a value that is no dictionary fails the whole
// rule. Single entries with a bad key or without a name are just skipped.
bool LanguagePattern::readCaptures(const zem::AbstractDictionaryValue& dictionary, const wchar_t* key,
                                   CaptureNames& out) {
    out.clear();
    const zem::Value* value = dictionary.find(key);
    if (!value)
        return true;
    if (value->kind() != zem::Value::KIND_DICTIONARY) {
        logError(L"The `%s` property should be `%s` but is `%s`.", key, L"dictionary",
                 zem::getValueKindName(value->kind()));
        return false;
    }
    for (const zem::DictionaryEntry& entry : static_cast<const zem::DictionaryValue*>(value)->inOrder()) {
        int32_t group = 0;
        if (!parseGroup(entry.key, group) || entry.value->kind() != zem::Value::KIND_DICTIONARY)
            continue;
        std::wstring name;
        if (!static_cast<const zem::DictionaryValue*>(entry.value.get())->getStringAt(L"name", &name) || name.empty())
            continue;
        out.insert(std::make_pair(group, name));
    }
    return true;
}

// The order of the tests decides when several keys are present: begin with end comes before match,
// then include, then a bare patterns list. A begin without an end does not count and falls through
// to the others. asRoot matters only for the last case.
bool LanguagePattern::read(const zem::AbstractDictionaryValue& dictionary, bool asRoot) {
    m_kind = KIND_INVALID;
    const bool hasBegin = dictionary.findTyped(L"begin", zem::Value::KIND_REGEXP) != nullptr;
    const bool hasEnd = dictionary.findTyped(L"end", zem::Value::KIND_REGEXP) != nullptr;
    const zem::ListValue* patterns =
        static_cast<const zem::ListValue*>(dictionary.findTyped(L"patterns", zem::Value::KIND_LIST));
    if (hasBegin && hasEnd) {
        m_kind = KIND_BEGIN_END;
        readName(dictionary);
        m_contentName.clear();
        dictionary.getStringAt(L"content_name", &m_contentName);
        if (!readRegEx(dictionary, L"begin", m_begin) || !readRegEx(dictionary, L"end", m_end) ||
            !readCaptures(dictionary, L"captures", m_captures) ||
            !readCaptures(dictionary, L"begin_captures", m_beginCaptures) ||
            !readCaptures(dictionary, L"end_captures", m_endCaptures)) {
            m_kind = KIND_INVALID;
            return false;
        }
        // captures is a default for both ends, and insert leaves a group that is already set. With
        // captures {1: a} and begin_captures {1: b}, the begin side keeps b and the end side gets
        // a.
        for (auto& capture : m_captures) {
            m_beginCaptures.insert(capture);
            m_endCaptures.insert(capture);
        }
        if (patterns)
            readPatterns(*patterns);
        return true;
    }
    if (dictionary.findTyped(L"match", zem::Value::KIND_REGEXP)) {
        m_kind = KIND_MATCH;
        readName(dictionary);
        if (!readRegEx(dictionary, L"match", m_match) || !readCaptures(dictionary, L"captures", m_captures)) {
            m_kind = KIND_INVALID;
            return false;
        }
        return true;
    }
    std::wstring include;
    if (dictionary.getStringAt(L"include", &include)) {
        m_kind = KIND_INCLUDE;
        // Two characters are the least that is accepted, so a lone "#" cannot become a repository
        // include without a target.
        if (include.size() < 2) {
            logError(L"The `%s` property was empty.", L"include");
            m_kind = KIND_INVALID;
            return false;
        }
        if (include == L"$self") {
            m_includeKind = INCLUDE_SELF;
        } else if (include == L"$base") {
            // The mark is stripped for a repository include, so "#strings" is kept as "strings"
            // and write() puts it back. Any other text is taken whole as the name of a grammar.
            m_includeKind = INCLUDE_BASE;
        } else if (include[0] == L'#') {
            m_includeKind = INCLUDE_REPOSITORY;
            m_includeTarget = include.substr(1);
        } else {
            m_includeKind = INCLUDE_GRAMMAR;
            m_includeTarget = include;
        }
        if (const zem::ListValue* inject =
                static_cast<const zem::ListValue*>(dictionary.findTyped(L"inject", zem::Value::KIND_LIST)))
            readInject(*inject);
        return true;
    }
    if (patterns) {
        m_kind = asRoot ? KIND_ROOT : KIND_GROUP;
        readName(dictionary);
        // A root without a name is refused by an exception, not by returning false, so the load
        // stops here.
        if (asRoot && m_name.empty()) {
            m_kind = KIND_INVALID;
            throw zem::IllegalStateException(L"Unexpected state");
        }
        readPatterns(*patterns);
        return true;
    }
    return false;
}

// Replaces all children. An item that is no dictionary throws, while a dictionary that read()
// cannot use is left out and the rest go on.
bool LanguagePattern::readPatterns(const zem::ListValue& list) {
    clearPatterns();
    try {
        for (size_t i = 0; i < list.size(); ++i) {
            const zem::Value* item = list.at(i);
            if (!item || item->kind() != zem::Value::KIND_DICTIONARY)
                throw zem::IllegalStateException(L"Unexpected state");
            // The index is the position in the list counted from 1, so dropped items leave gaps
            // and paths still point to the right place in the source.
            std::unique_ptr<LanguagePattern> child(
                new LanguagePattern(std::wstring(), this, static_cast<int32_t>(i + 1)));
            if (child->read(*static_cast<const zem::DictionaryValue*>(item), false))
                m_patterns.push_back(std::move(child));
        }
    } catch (...) {
        // A list that fails halfway must not leave a partial set of children behind, so they are
        // removed before the exception goes on.
        clearPatterns();
        throw;
    }
    return true;
}

// Builds two levels: an outer group, and in it one group for each item that has a patterns list.
// Keeping the items apart lets write() restore them as separate entries.
void LanguagePattern::readInject(const zem::ListValue& list) {
    m_injectGroup.reset(new LanguagePattern(std::wstring(), this, 0));
    m_injectGroup->m_kind = KIND_GROUP;
    for (size_t i = 0; i < list.size(); ++i) {
        const zem::Value* item = list.at(i);
        if (!item || item->kind() != zem::Value::KIND_DICTIONARY)
            throw zem::IllegalStateException(L"Unexpected state");
        const zem::ListValue* patterns = static_cast<const zem::DictionaryValue*>(item)->findList(L"patterns");
        if (!patterns)
            continue;
        std::unique_ptr<LanguagePattern> group(new LanguagePattern(std::wstring(), m_injectGroup.get(), 0));
        group->m_kind = KIND_GROUP;
        group->readPatterns(*patterns);
        m_injectGroup->m_patterns.push_back(std::move(group));
    }
}

// Returns false and writes nothing for an invalid pattern, which is how Language::writeProperties
// knows to stop.
bool LanguagePattern::write(zem::DictionaryValue& out) const {
    if (m_kind == KIND_INVALID)
        return false;
    // A root writes its name even when empty; other kinds leave the key out.
    if (m_kind == KIND_ROOT || !m_name.empty())
        out.set(L"name", zem::createStringValue(m_name));
    switch (m_kind) {
    case KIND_MATCH:
        writeRegEx(out, L"match", m_match);
        writeCaptures(out, L"captures", m_captures);
        break;
    case KIND_BEGIN_END:
        writeRegEx(out, L"begin", m_begin);
        writeRegEx(out, L"end", m_end);
        if (!m_contentName.empty())
            out.set(L"content_name", zem::createStringValue(m_contentName));
        // The begin and end sets already contain the merged defaults, so those groups appear in
        // them as well as in captures. Reading that back gives the same sets.
        writeCaptures(out, L"captures", m_captures);
        writeCaptures(out, L"begin_captures", m_beginCaptures);
        writeCaptures(out, L"end_captures", m_endCaptures);
        break;
    case KIND_INCLUDE: {
        std::wstring text = m_includeKind == INCLUDE_BASE         ? L"$base"
                            : m_includeKind == INCLUDE_SELF       ? L"$self"
                            : m_includeKind == INCLUDE_REPOSITORY ? L"#" + m_includeTarget
                                                                  : m_includeTarget;
        out.set(L"include", zem::createStringValue(text));
        // Saving must not drop what the file injects.
        if (m_injectGroup && !m_injectGroup->m_patterns.empty()) {
            std::unique_ptr<zem::ListValue> inject = zem::createListValue();
            for (auto& group : m_injectGroup->m_patterns) {
                std::unique_ptr<zem::DictionaryValue> item = zem::createDictionaryValue();
                std::unique_ptr<zem::ListValue> patterns = zem::createListValue();
                for (auto& child : group->m_patterns) {
                    std::unique_ptr<zem::DictionaryValue> written = zem::createDictionaryValue();
                    child->write(*written);
                    patterns->append(std::move(written));
                }
                item->set(L"patterns", std::move(patterns));
                inject->append(std::move(item));
            }
            out.set(L"inject", std::move(inject));
        }
        // An include has no patterns of its own, so it leaves before the list below.
        return true;
    }
    default:
        break;
    }
    // A group is known by its list alone: written without it, even empty, it would not
    // read back as a group and would vanish from the next save.
    bool withPatterns =
        m_kind == KIND_ROOT || m_kind == KIND_GROUP || (m_kind == KIND_BEGIN_END && !m_patterns.empty());
    if (withPatterns) {
        std::unique_ptr<zem::ListValue> list = zem::createListValue();
        for (auto& child : m_patterns) {
            std::unique_ptr<zem::DictionaryValue> written = zem::createDictionaryValue();
            child->write(*written);
            list->append(std::move(written));
        }
        out.set(L"patterns", std::move(list));
    }
    return true;
}

// Built on the first call and kept, so it should be asked for after the name was read. The third
// rule of a root named source.php, itself unnamed, gives "source.php#0 > <unnamed>#3"; a
// repository rule also shows its key before the index.
const std::wstring& LanguagePattern::getPath() const {
    if (!m_path.empty())
        return m_path;
    std::wstring path;
    if (m_parent)
        path = m_parent->getPath() + L" > ";
    path += m_name.empty() ? L"<unnamed>" : m_name;
    if (!m_repositoryKey.empty())
        path += L"#" + m_repositoryKey;
    path += L"#" + std::to_wstring(m_index);
    m_path = path;
    return m_path;
}

} // namespace corvel
