/*
 * Reads and writes the character pairs that belong to a scope. In the source, settings holds a
 * list named pairs, and each of its elements is itself a list: opening text, closing text and an
 * optional block mark. Reading replaces what the item held and skips misshapen elements with a
 * warning; writing builds the same shape from the pairs kept, so skipped elements do not come
 * back.
 */
#include "corvel/bundles/ScopePreferencesBundleItem.h"

#include "zem/log/LogManager.h"
#include "zem/value/Values.h"

#include <memory>
#include <utility>

namespace corvel {

namespace {

// Null and values of other kinds both give an empty text, so callers can pass the result of a
// lookup directly.
std::wstring stringOf(const zem::Value* value) {
    std::wstring text;
    if (value && value->kind() == zem::Value::KIND_STRING)
        value->getString(&text);
    return text;
}

// A pair from one element, or false for an element of another shape.
bool readPair(const zem::Value* element, ScopePair& pair) {
    if (element->kind() != zem::Value::KIND_LIST)
        return false;
    const zem::ListValue* items = static_cast<const zem::ListValue*>(element);
    if (items->size() < 2 || items->at(0)->kind() != zem::Value::KIND_STRING ||
        items->at(1)->kind() != zem::Value::KIND_STRING)
        return false;
    std::wstring opening = stringOf(items->at(0)), closing = stringOf(items->at(1));
    // The size counts wchar_t units, so a character that needs a surrogate pair has size 2 and is
    // refused.
    if (opening.size() != 1 || closing.size() != 1)
        return false;
    // The caller's pair is written only once the checks have passed.
    pair = ScopePair{opening[0], closing[0], false};
    // The mark may stand anywhere from the third element on, and other values there are ignored.
    for (size_t i = 2; i < items->size(); ++i)
        pair.block = pair.block || stringOf(items->at(i)) == L"block";
    return true;
}

} // namespace

void ScopePreferencesBundleItem::readProperties(const zem::AbstractDictionaryValue* dictionary) {
    // Cleared first, so the early returns below leave no pairs from an earlier source.
    m_scope.clear();
    m_pairs.clear();
    BundleItem::readProperties(dictionary);
    if (!dictionary)
        return;
    m_scope = stringOf(dictionary->find(L"scope"));
    const zem::DictionaryValue* settings = dictionary->findDictionary(L"settings");
    const zem::ListValue* pairs = settings ? settings->findList(L"pairs") : nullptr;
    if (!pairs)
        return;
    for (size_t i = 0; i < pairs->size(); ++i) {
        ScopePair pair;
        if (readPair(pairs->at(i), pair)) {
            m_pairs.push_back(pair);
            continue;
        }
        // The number is the zero-based place in the source list, which differs from the place in
        // m_pairs once an element has been skipped.
        zem::logMessage(
            zem::LOG_WARNING, BUNDLES_LOG_SOURCE,
            L"ScopePreferencesBundleItem: pair %d of `%s` skipped: two texts of one character each are needed.",
            static_cast<int>(i), getTitle().c_str());
    }
}

void ScopePreferencesBundleItem::writeProperties(zem::DictionaryValue* dictionary) const {
    BundleItem::writeProperties(dictionary);
    // The scope and the settings dictionary are written even when empty; the pairs list is written
    // only when it has elements.
    dictionary->set(L"scope", zem::createStringValue(m_scope));
    std::unique_ptr<zem::DictionaryValue> settings = zem::createDictionaryValue();
    if (!m_pairs.empty()) {
        std::unique_ptr<zem::ListValue> pairs = zem::createListValue();
        for (const ScopePair& pair : m_pairs) {
            std::unique_ptr<zem::ListValue> element = zem::createListValue();
            element->append(zem::createStringValue(std::wstring(1, pair.opening)));
            element->append(zem::createStringValue(std::wstring(1, pair.closing)));
            if (pair.block)
                element->append(std::make_unique<zem::StringValue>(L"block", zem::StringValue::STYLE_SYMBOL));
            pairs->append(std::move(element));
        }
        settings->set(L"pairs", std::move(pairs));
    }
    dictionary->set(L"settings", std::move(settings));
}

} // namespace corvel
