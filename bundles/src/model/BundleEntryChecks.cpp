/*
 * Builds the errors that validators report and offers small checks that use them. The make
 * functions only create an error; the check functions test one condition, add an error to the
 * caller's list on failure and return whether the condition held. A null value or dictionary
 * counts as failed input in the requiring checks, so callers can pass on the result of a lookup or
 * cast untested. The error list itself must not be null. Errors get a text range where the value
 * involved knows its position in the file.
 */
#include "corvel/bundles/BundleEntryChecks.h"

#include "corvel/document/ScopeSelector.h"
#include "zem/base/Assert.h"
#include "zem/base/Format.h"
#include "zem/base/ParserException.h"
#include "zem/text/RegEx.h"
#include "zem/value/Values.h"

#include <memory>
#include <utility>

namespace corvel {

namespace {

// Ownership of the error passes to the list. A tag of 0 means that no tag is added.
void addTo(ValidationErrorList* errors, std::unique_ptr<BundleEntryError> error, int tag) {
    if (tag != 0)
        error->addTag(tag);
    errors->add(std::move(error));
}

zem::SourcePosition shifted(const zem::SourcePosition& position, const zem::SourcePosition& by) {
    zem::SourcePosition out;
    out.line = position.line + by.line;
    out.column = position.column + by.column;
    out.offset = position.offset + by.offset;
    return out;
}

} // namespace

std::unique_ptr<BundleEntryError> makeEntryFileError(uint32_t severity, const std::wstring& message,
                                                     const std::wstring& location) {
    std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(severity, message, location);
    error->addTag(BundleEntryError::TAG_FILE);
    return error;
}

std::unique_ptr<BundleEntryError> makeRangeError(const zem::SourcePosition& start, const zem::SourcePosition& end,
                                                 const std::wstring& message) {
    std::unique_ptr<BundleEntryError> error =
        std::make_unique<BundleEntryError>(ValidationError::ERROR_SEVERITY, message);
    error->setRange(start, end);
    return error;
}

std::unique_ptr<BundleEntryError> makeRootTypeError(const zem::Value* value, const wchar_t* expected) {
    std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(
        ValidationError::ERROR_SEVERITY, zem::format(L"Root value must be `%s`, but `%s` found.", expected,
                                                     valueTypeName(value ? value->kind() : zem::Value::KIND_NULL)));
    error->setRange(value);
    return error;
}

std::unique_ptr<BundleEntryError> makeKeyNotFoundError(const wchar_t* message, uint32_t severity,
                                                       const zem::Value* dictionary, const std::wstring& key) {
    // The caller's message replaces the default text entirely, and the key is then not mentioned.
    std::wstring text = message ? std::wstring(message) : zem::format(L"Dictionary key `%s` not found.", key.c_str());
    std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(severity, text);
    // A missing key has no position of its own, so the range is that of the dictionary that should
    // hold it.
    error->setRange(dictionary);
    error->addTag(BundleEntryError::TAG_VALUE);
    return error;
}

std::unique_ptr<BundleEntryError> makeValueTypeError(const zem::Value* value, uint32_t severity,
                                                     const wchar_t* expected) {
    std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(
        severity, zem::format(L"Value must be `%s`, but `%s` found.", expected,
                              valueTypeName(value ? value->kind() : zem::Value::KIND_NULL)));
    error->setRange(value);
    error->addTag(BundleEntryError::TAG_VALUE);
    return error;
}

// Adds no tag here; checkPattern supplies one when it stores the error.
std::unique_ptr<BundleEntryError> makeValueFormatError(const zem::Value* value, const wchar_t* message) {
    std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(
        ValidationError::ERROR_SEVERITY, message ? message : L"Value has invalid format.");
    error->setRange(value);
    return error;
}

std::unique_ptr<BundleEntryError> makeValueEmptyError() {
    return std::make_unique<BundleEntryError>(ValidationError::ERROR_SEVERITY, L"Value is empty.");
}

bool requireKey(const zem::AbstractDictionaryValue* dictionary, const std::wstring& key, ValidationErrorList* errors,
                int tag, uint32_t severity, const wchar_t* message, zem::Value** outValue) {
    zem::throwIfNull(errors);
    zem::Value* value = dictionary ? dictionary->find(key) : nullptr;
    // Written before the test, so after a failure the caller's pointer is null and not left over
    // from earlier.
    if (outValue)
        *outValue = value;
    if (value)
        return true;
    addTo(errors, makeKeyNotFoundError(message, severity, dictionary, key), tag);
    return false;
}

bool checkValueType(const zem::Value* value, int32_t expectedKind, ValidationErrorList* errors, int tag,
                    uint32_t severity) {
    zem::throwIfNull(errors);
    // A null pointer fails whatever kind is expected, even KIND_NULL. After a true result the
    // caller may dereference the value.
    if (value && value->kind() == expectedKind)
        return true;
    addTo(errors, makeValueTypeError(value, severity, valueTypeName(expectedKind)), tag);
    return false;
}

bool checkNotEmpty(const std::wstring& text, ValidationErrorList* errors) {
    zem::throwIfNull(errors);
    if (!text.empty())
        return true;
    // Only the text is known here, so the error carries no range and is always tagged as a title
    // error.
    addTo(errors, makeValueEmptyError(), BundleEntryError::TAG_TITLE);
    return false;
}

bool checkPattern(const zem::Value* value, ValidationErrorList* errors, const zem::RegEx* pattern,
                  const wchar_t* message) {
    zem::throwIfNull(errors);
    zem::throwIfNull(pattern);
    std::wstring text;
    // A null value is searched as empty text, so a pattern that can match nothing accepts it.
    if (value)
        value->getString(&text);
    const wchar_t* begin = text.c_str();
    const wchar_t* end = begin + text.size();
    // This is a search, not a full match: a hit anywhere in the text is enough, so a pattern that
    // must cover the whole value has to anchor itself.
    std::unique_ptr<zem::MatchResultsRegEx> results(zem::RegEx::search(nullptr, pattern, begin, end, begin, end));
    if (results && results->getCount() > 0 && results->getBegin(0) >= 0)
        return true;
    addTo(errors, makeValueFormatError(value, message), BundleEntryError::TAG_PATTERN);
    return false;
}

// Works the other way round from requireKey: an absent key is the good case and returns true,
// while a present one adds a warning and returns false.
bool warnIgnoredKey(const zem::AbstractDictionaryValue* dictionary, ValidationErrorList* errors, int tag,
                    const std::wstring& key) {
    zem::throwIfNull(errors);
    const zem::Value* value = dictionary ? dictionary->find(key) : nullptr;
    if (!value)
        return true;
    std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(
        ValidationError::WARNING_SEVERITY, zem::format(L"The `%s` will be ignored.", key.c_str()));
    // Marks the key and not its value, because the key is what has no effect.
    if (value->location().hasLocation)
        error->setRange(value->location().keyBegin, value->location().keyEnd);
    addTo(errors, std::move(error), tag);
    return false;
}

bool checkScopeSelector(const std::wstring& text, ValidationErrorList* errors, const zem::Value* value) {
    zem::throwIfNull(errors);
    try {
        // Called only to learn whether the text parses. ParserException becomes an error below;
        // other exceptions go on to the caller.
        ScopeSelector::create(text.c_str(), text.size());
        return true;
    } catch (const zem::ParserException& e) {
        // The selector's positions count from its own text, which begins inside the file.
        zem::SourcePosition base;
        // Without a known location the base keeps its default value, as there is no file position
        // to add.
        if (value && value->location().hasLocation)
            base = value->location().contentBegin;
        errors->add(makeRangeError(shifted(e.begin(), base), shifted(e.end(), base), e.detail()));
        return false;
    }
}

} // namespace corvel
