/*
 * Validates grammar texts and compares every finding, in order, together with the overall result.
 * validatesAs parses a text, runs a new validator on it and flattens the error list into one
 * string, so each case is one line of input and one of output. In these cases warnings leave the
 * result true, while a single error makes it false. The last test first sends the texts through
 * compileAhead on several threads and then expects the usual findings from validatesAs.
 */
#include "corvel/bundles/BundleEntryError.h"
#include "corvel/bundles/LanguageValidator.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <windows.h>

using namespace corvel;

namespace {

// "E:" for an error, "W:" for a warning, each message, joined by " | ".
::testing::AssertionResult validatesAs(const std::wstring& text, bool passes, const std::wstring& expected) {
    // Value and validator are made anew for each call, so no state of theirs passes from one case
    // to the next.
    std::unique_ptr<zem::Value> value(zem::parseJasmine(text));
    ValidationErrorList errors;
    LanguageValidator validator;
    bool result = validator.validate(&errors, value.get());
    std::wstring got;
    for (size_t i = 0; i < errors.size(); ++i) {
        // The message is read through BundleEntryError; an error of another class shows as "?" and
        // so fails the comparison.
        const BundleEntryError* error = dynamic_cast<const BundleEntryError*>(errors.at(i));
        got += (i ? L" | " : L"") +
               std::wstring(errors.at(i)->getSeverity() == ValidationError::ERROR_SEVERITY ? L"E:" : L"W:") +
               (error ? error->message() : L"?");
    }
    // Both must agree: a right list of messages with the wrong result still fails.
    if (result == passes && got == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::string(text.begin(), text.end()) << "\n  result " << result << ", "
                                         << std::string(got.begin(), got.end());
}

} // namespace

TEST(LanguageValidatorTest, ReportsEachProblemWithItsSeverity) {
    // Left open on purpose; each case adds its patterns and the closing brace. The plus sign in
    // the name is accepted, or the cases below that expect no finding would fail.
    const std::wstring head = L"{ title: 'T', name: 'source.a+b', ";
    EXPECT_TRUE(validatesAs(L"{ title: 'T', name: 'source.a' }", true, L"W:Dictionary key `patterns` not found."));
    EXPECT_TRUE(validatesAs(L"{ title: 'T', name: 'a b', patterns: [] }", false,
                            L"E:Name must not be empty and must only contain uppercase and lowercase characters, "
                            L"numbers, hash, dot and underscore."));
    // /(a)/ has one group. Index 0, the whole match, and 1 would fit, so just index 2 is reported,
    // and as a warning.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { begin: /(a)/, end: /b/, begin_captures: { 0: { name: 'x' }, 2: "
                                   L"{ name: 'y' } } } ] }",
                            true, L"W:Capture group index does not match the regular expression."));
    // \1 in the end pattern means the group of the begin pattern. The end has no such group
    // itself, yet this is no error.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { begin: /<(\\w+)>/, end: /<\\/\\1>/ } ] }", true, L""));
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { match: /a/, patterns: [] } ] }", true,
                            L"W:The `patterns` will be ignored."));
    // A key that is no number is an error, unlike the number out of range above, which is a
    // warning.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { begin: /a/, end: /b/, captures: { x: { name: 'y' } } } ] }", false,
                            L"E:Capture group index must be a number."));
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { match: /a(/ } ] }", false,
                            L"E:Syntax error: `end pattern with unmatched parenthesis`"));
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { match: /\\x41/ } ] }", true, L""));
    // Checking goes on after the first bad element, so each one gets its own finding.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ null, 3 ] }", false,
                            L"E:Value must be `Dictionary`, but `Null` found. | E:Value must be `Dictionary`, but "
                            L"`Integer` found."));
}

// Found by fuzzing: a group's pattern list (in the repository too) and an injection's went
// unchecked, and the grammar reader threw on the element that was no pattern.
TEST(LanguageValidatorTest, ChecksEveryListTheReaderTakesPatternsFrom) {
    const std::wstring head = L"{ title: 'T', name: 'source.a', ";
    const std::wstring notADictionary = L"E:Value must be `Dictionary`, but `Integer` found.";
    // The list has no comma before the 1; the parser still reads it as a second element, which is
    // the one reported.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { patterns: [ { match: /a/ } 1 ] } ] }", false, notADictionary));
    EXPECT_TRUE(validatesAs(head + L"patterns: [], repository: { n: { patterns: [ 1 ] } } }", false, notADictionary));
    // The missing `end` is a warning and does not stop the check of the nested list, whose error
    // follows it.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { begin: /a/, patterns: [ 1 ] } ] }", false,
                            L"W:Dictionary key `end` not found. | " + notADictionary));
    // Two findings from two levels: the 1 inside the injection's pattern list, and the 1 that
    // stands in the inject list itself.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { include: '#n', inject: [ { patterns: [ 1 ] }, 1 ] } ] }", false,
                            notADictionary + L" | " + notADictionary));
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { include: '#n', patterns: [ 1 ] } ] }", true, L""))
        << "an include reads no patterns of its own";
    // An end pattern that refers back to the begin's groups has no count of its own to
    // hold its captures against.
    EXPECT_TRUE(validatesAs(head + L"patterns: [ { patterns: [ { begin: /(a)(b)/, end: /\\2(c)/, "
                                   L"end_captures: { 1: { name: 'x' } } } ] } ] }",
                            true, L""));
}

// A load compiles each grammar's expressions ahead on the threads that read the files, into
// the cache the validation then takes them from: compiled ahead on several threads at once,
// the same texts (their expressions found nowhere else) must give the same findings.
TEST(LanguageValidatorTest, CompilingAheadOnSeveralThreadsChangesNoFinding) {
    const std::wstring head = L"{ title: 'T', name: 'source.ahead', ";
    struct Row {
        std::wstring text;
        bool passes;
        std::wstring findings;
    };
    // The rows mix clean and faulty expressions, so a wrong cache entry would show in either
    // direction. In the fourth row \2 is reported once: the begin has no groups to refer to, while
    // the same reference in the end pattern adds no finding of its own.
    const Row rows[] = {
        {head + L"patterns: [ { begin: /ahead1(x)(y)/, end: /e/, begin_captures: { 3: { name: 'z' } } } ] }", true,
         L"W:Capture group index does not match the regular expression."},
        {head + L"patterns: [ { match: /ahead2(/ } ] }", false,
         L"E:Syntax error: `end pattern with unmatched parenthesis`"},
        {head + L"patterns: [ { begin: /ahead3(a)/, end: /\\1ahead3/, end_captures: { 1: { name: 'e' } } } ] }", true,
         L""},
        {head + L"patterns: [ { begin: /ahead4\\2/, end: /\\2ahead4/ } ] }", false,
         L"E:Syntax error: `invalid backref number/name`"},
        {head + L"repository: { r: { match: /ahead5\\x41(q)/, captures: { 1: { name: 'q' } } } } }", true,
         L"W:Dictionary key `patterns` not found."},
    };
    std::vector<std::unique_ptr<zem::Value>> values;
    for (const Row& row : rows)
        values.emplace_back(zem::parseJasmine(row.text));
    // One validator and one list of values are shared by all the threads, so compileAhead meets
    // the same expressions at the same time. `run` is static because CreateThread takes a plain
    // function and a single pointer.
    struct Ahead {
        LanguageValidator validator;
        std::vector<std::unique_ptr<zem::Value>>* values;
        static DWORD WINAPI run(void* data) {
            Ahead* ahead = static_cast<Ahead*>(data);
            for (const std::unique_ptr<zem::Value>& value : *ahead->values)
                ahead->validator.compileAhead(value.get());
            return 0;
        }
    } ahead{LanguageValidator(), &values};
    HANDLE threads[4];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, &Ahead::run, &ahead, 0, nullptr);
    // TRUE waits for all four threads, for at most 30 seconds. The validation below must not start
    // before they are done, as it is meant to find their results.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, threads, TRUE, 30000)) << "compiling ahead never ended";
    for (HANDLE thread : threads)
        CloseHandle(thread);
    // validatesAs uses its own validator and parses the text again, so what the threads did can
    // reach it only through state that validators share.
    for (const Row& row : rows)
        EXPECT_TRUE(validatesAs(row.text, row.passes, row.findings));
}
