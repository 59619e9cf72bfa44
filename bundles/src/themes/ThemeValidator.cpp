#include "corvel/bundles/ThemeValidator.h"

#include "corvel/bundles/BundleEntryChecks.h"
#include "zem/base/Assert.h"
#include "zem/value/AbstractDictionaryValue.h"
#include "zem/value/ListValue.h"

namespace corvel {

bool ThemeValidator::validate(ValidationErrorList* errors, const zem::Value* value) {
    bool result = BundleEntryValidator::validate(errors, value);
    const auto* dictionary = dynamic_cast<const zem::AbstractDictionaryValue*>(value);
    zem::Value* settings = nullptr;
    if (!requireKey(dictionary, L"settings", errors, 0, ValidationError::ERROR_SEVERITY, nullptr, &settings))
        return false;
    if (!checkValueType(settings, zem::Value::KIND_LIST, errors, 0, ValidationError::ERROR_SEVERITY))
        return false;
    const auto* list = static_cast<const zem::ListValue*>(settings);
    for (size_t i = 0; i < list->size(); ++i) {
        const zem::Value* item = list->at(i);
        if (!checkValueType(item, zem::Value::KIND_DICTIONARY, errors, 0, ValidationError::ERROR_SEVERITY)) {
            result = false;
            continue;
        }
        // Only what the reader takes as a rule has its scope compiled: every item after the
        // first, and a first one with both a scope and a title (else it holds the globals).
        const auto* entry = static_cast<const zem::AbstractDictionaryValue*>(item);
        const zem::Value* scope = entry->findTyped(L"scope", zem::Value::KIND_STRING);
        if (!scope || (i == 0 && !entry->findTyped(L"title", zem::Value::KIND_STRING)))
            continue;
        std::wstring text;
        scope->getString(&text);
        result = checkScopeSelector(text, errors, scope) && result;
    }
    return result;
}

} // namespace corvel
