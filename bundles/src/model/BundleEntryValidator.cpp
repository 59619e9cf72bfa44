/*
 * Checks an entry's content, either as parsed values or as text that is parsed first. Findings go
 * into the caller's error list, and the result says whether the content is acceptable. A title is
 * required as a non-empty string; the executable item variant also looks at the scope, where a
 * missing or mistyped value only warns but a selector that does not parse fails.
 */
#include "corvel/bundles/BundleEntryValidator.h"

#include "corvel/bundles/BundleEntryChecks.h"
#include "corvel/bundles/BundleSource.h"
#include "zem/base/Assert.h"
#include "zem/jasmine/JasmineTokenStore.h"
#include "zem/value/Values.h"

#include <memory>

namespace corvel {

bool BundleEntryValidator::validateSource(ValidationErrorList* errors, const std::wstring& text,
                                          const std::wstring& locationText) {
    zem::throwIfNull(errors);
    // Needed only while this function runs. It is declared before the value, so it is destroyed
    // after it.
    zem::JasmineTokenStore tokens;
    std::unique_ptr<zem::DictionaryValue> value(parseBundleSource(&tokens, text, locationText, *errors));
    if (!value)
        return false;
    return validate(errors, value.get());
}

void BundleEntryValidator::compileAhead(const zem::Value*) {}

bool BundleEntryValidator::validate(ValidationErrorList* errors, const zem::Value* value) {
    zem::throwIfNull(errors);
    zem::throwIfNull(value);
    // A value that is not a dictionary becomes null in the cast, and requireKey then reports the
    // title as missing.
    return validateTitle(errors, dynamic_cast<const zem::AbstractDictionaryValue*>(value));
}

bool BundleEntryValidator::validateTitle(ValidationErrorList* errors, const zem::AbstractDictionaryValue* dictionary) {
    zem::Value* title = nullptr;
    if (!requireKey(dictionary, L"title", errors, BundleEntryError::TAG_TITLE, ValidationError::ERROR_SEVERITY, nullptr,
                    &title))
        return false;
    if (!checkValueType(title, zem::Value::KIND_STRING, errors, BundleEntryError::TAG_TITLE,
                        ValidationError::ERROR_SEVERITY))
        return false;
    std::wstring text;
    // Both checks above have passed, so title is a non-null string here.
    title->getString(&text);
    return checkNotEmpty(text, errors);
}

bool ExecutableBundleItemValidator::validate(ValidationErrorList* errors, const zem::Value* value) {
    zem::throwIfNull(errors);
    zem::throwIfNull(value);
    const zem::AbstractDictionaryValue* dictionary = dynamic_cast<const zem::AbstractDictionaryValue*>(value);
    // Kept and not returned at once, so title and scope problems are reported in one pass.
    bool result = validateTitle(errors, dictionary);
    zem::Value* scope = nullptr;
    if (!requireKey(dictionary, L"scope", errors, BundleEntryError::TAG_SCOPE, ValidationError::WARNING_SEVERITY,
                    L"Scope is not set.", &scope))
        return result;
    // A scope of another type is a warning only.
    if (!checkValueType(scope, zem::Value::KIND_STRING, errors, BundleEntryError::TAG_SCOPE,
                        ValidationError::WARNING_SEVERITY))
        return result;
    std::wstring text;
    scope->getString(&text);
    // The scope check stands on the left so that it runs even if the title has already failed.
    return checkScopeSelector(text, errors, scope) && result;
}

} // namespace corvel
