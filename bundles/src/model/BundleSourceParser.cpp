/*
 * Turns a bundle entry's source text into a dictionary. Failures of parsing go into the error list
 * rather than out as exceptions, so a null result comes with one error added: a root that is no
 * dictionary, a syntax error, or a file error for anything else thrown.
 */
#include "corvel/bundles/BundleSource.h"

#include "corvel/bundles/BundleEntryChecks.h"
#include "model/ExceptionText.h"
#include "zem/base/Exception.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/DictionaryValue.h"

#include <memory>
#include <utility>

namespace corvel {

std::unique_ptr<zem::DictionaryValue> parseBundleSource(zem::JasmineTokenStore* tokens, const std::wstring& text,
                                                        const std::wstring& locationText, ValidationErrorList& errors) {
    try {
        std::unique_ptr<zem::Value> root = tokens ? zem::parseJasmineTokens(*tokens, text) : zem::parseJasmine(text);
        // The kind and the dynamic type must both fit before root gives up ownership. A refused
        // value stays with root, so makeRootTypeError can still look at it.
        if (root && root->kind() == zem::Value::KIND_DICTIONARY && dynamic_cast<zem::DictionaryValue*>(root.get()))
            return std::unique_ptr<zem::DictionaryValue>(static_cast<zem::DictionaryValue*>(root.release()));
        errors.add(makeRootTypeError(root.get(), L"Dictionary"));
        return nullptr;
    } catch (const zem::ParserException& e) {
        std::unique_ptr<BundleEntryError> error =
            std::make_unique<BundleEntryError>(ValidationError::ERROR_SEVERITY, e.detail(), locationText);
        // The parser's exception knows its place in the text, so this error carries a range; the
        // catch-all below has only the location text.
        error->setRange(e.begin(), e.end());
        errors.add(std::move(error));
    } catch (...) {
        errors.add(makeEntryFileError(ValidationError::ERROR_SEVERITY,
                                      currentExceptionText(L"Unexpected error while parsing source. (1)",
                                                           L"Unexpected error while parsing source. (2)",
                                                           L"Unexpected error while parsing file. (3)"),
                                      locationText));
    }
    return nullptr;
}

} // namespace corvel
