/*
 * Tests a snippet's content from the property dictionary to the parsed model, the text offered for
 * a new snippet, and the validator that reports content errors at their place in the source.
 * Parsing is put off until the model is asked for, and the result is kept until the properties are
 * read again.
 */
#include "corvel/bundles/Snippet.h"

#include "corvel/bundles/BundleEntryError.h"
#include "corvel/bundles/SnippetValidator.h"
#include "support/TestKinds.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bundletest::Ref;
using corvel::Snippet;

// The cast is unchecked, so the text must hold a dictionary. At the call sites the temporary lives
// until the end of the full statement, long enough for readProperties to use the raw pointer.
std::unique_ptr<zem::DictionaryValue> dictionaryOf(const std::wstring& text) {
    return std::unique_ptr<zem::DictionaryValue>(static_cast<zem::DictionaryValue*>(zem::parseJasmine(text).release()));
}

TEST(SnippetTest, ReadingTheContentAgainDropsTheParsedModel) {
    bundletest::TestKinds kinds;
    Ref<Snippet> snippet(new Snippet(&kinds.snippet, bundletest::newUuid()));
    snippet->readProperties(dictionaryOf(L"{title: \"If\", content: \"if ($1)\"}").get());
    corvel::SnippetModel* first = snippet->getParsedContent();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, snippet->getParsedContent());
    EXPECT_EQ(1u, first->masters.size());
    // Reading again replaces the model, so first must not be used after this.
    snippet->readProperties(dictionaryOf(L"{title: \"If\", content: \"${1:a} $2\"}").get());
    EXPECT_EQ(2u, snippet->getParsedContent()->masters.size());
    // Reading accepts the unclosed placeholder; the error appears only when the model is
    // requested.
    snippet->readProperties(dictionaryOf(L"{title: \"If\", content: \"${1:a\"}").get());
    EXPECT_THROW(snippet->getParsedContent(), zem::UnexpectedlyTerminatedException);
}

TEST(SnippetTest, TheTemplateQuotesTheTitle) {
    std::wstring text = Snippet::templateText(L"Say \"hi\"");
    // Finding the text at index 0 means the template starts with it.
    EXPECT_EQ(
        0u, text.find(L"{\n\ttitle: \"Say \\\"hi\\\"\"\n\t\n\t// Snippet template to be inserted.\n\tcontent: \"\"\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"\t// A word shortcut that will expand in editor when TAB is pressed.\n"
                                            L"\ttab_trigger: \"\"\n}\n"));
    std::unique_ptr<zem::Value> parsed(zem::parseJasmine(text));
    ASSERT_NE(nullptr, parsed);
}

TEST(SnippetTest, TheValidatorPlacesContentErrorsInTheFile) {
    corvel::SnippetValidator validator;
    corvel::ValidationErrorList errors;
    EXPECT_TRUE(validator.validateSource(&errors, L"{title: 'a', scope: 'source', content: '${1:x}'}", L"user:a"));
    // The stray colon is the fifth character of the content, which begins at column 12 of the
    // second line, so the error belongs at column 16 of that line.
    EXPECT_FALSE(validator.validateSource(&errors, L"{title: 'a', scope: 'source',\n content: 'ab${:x}'}", L"user:a"));
    ASSERT_EQ(1u, errors.size());
    const corvel::BundleEntryError* error = dynamic_cast<const corvel::BundleEntryError*>(*errors.begin());
    ASSERT_NE(nullptr, error);
    EXPECT_NE(std::wstring::npos,
              error->getMessage().find(L"Unexpected token `unknown`, expected `variable or number`."));
    EXPECT_TRUE(error->isPositioned());
    // Counted from 0: line 2, column 16.
    EXPECT_EQ(1, error->getStart().line);
    EXPECT_EQ(15, error->getStart().column);
}

} // namespace
