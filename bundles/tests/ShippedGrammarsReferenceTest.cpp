// Every shipped grammar against the reference parser (every pattern matched by the engine
// at every character) over real text: the example files, the fuzzers' seeds and a large
// generated C file. Each line's scope changes and end stack must be the parser's.
#include "BenchCSource.h"
#include "support/ShippedFixture.h"

#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageRepository.h"
#include "parsercheck/ParserComparison.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace corvel;
using namespace bundletest;

namespace {

// Used by the tests that run over every grammar. The list is kept by hand, so a newly shipped
// grammar is not covered until its name is added here.
const wchar_t* const GRAMMARS[] = {L"source.c",      L"source.cpp", L"source.jasmine", L"source.json",
                                   L"text.markdown", L"text.plain", L"source.python",  L"source.shell"};

// A text to parse; the name, a path for files, serves the failure messages.
struct NamedText {
    std::wstring name;
    std::wstring text;
};

std::wstring fromUtf8(const std::string& bytes) {
    // The first call only measures. Empty input gives 0 units, which skips the second call and
    // returns an empty text. No flags are passed, so malformed bytes, as a seed may contain, do
    // not make the conversion fail.
    int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
    // One LF per line break, as a document holds them.
    std::wstring out;
    // A carriage return before a line feed is dropped and a lone one becomes a line feed, so
    // "a\r\nb\rc" turns into "a\nb\nc".
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != L'\r')
            out += wide[i];
        else if (i + 1 >= wide.size() || wide[i + 1] != L'\n')
            out += L'\n';
    }
    return out;
}

// A file that cannot be opened gives the same empty result as an empty file. Binary mode leaves
// the line breaks as they are for fromUtf8 to settle.
std::string readBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return bytes;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

// Every file under the folder and its subfolders.
void readTree(const std::wstring& folder, std::vector<NamedText>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A missing folder adds nothing and raises no error, so the tests check the number of texts
    // after reading.
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        // Following these two entries would make the recursion go round without end.
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            readTree(path, out);
        else
            out.push_back(NamedText{path, fromUtf8(readBytes(path))});
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Loads the shipped bundles for each test and compares a document's parse with the reference
// parser's.
class ShippedGrammarsReferenceTest : public ShippedFixture {
protected:
    void SetUp() override {
        ShippedFixture::SetUp();
        loadShipped(false);
    }

    ::testing::AssertionResult agreesWithReference(const wchar_t* grammar, const NamedText& text) {
        const ParserRule* root = m_languages->getRepository()->findRule(grammar);
        if (!root)
            return ::testing::AssertionFailure() << "no grammar " << narrow(grammar);
        Document document(nullptr);
        document.lockEdit();
        // The grammar is set before the text goes in, both under one edit lock, and the comparison
        // starts after the lock is released.
        document.setGrammar(root, root->getId(), grammar, true);
        document.insertText(0, static_cast<int32_t>(text.text.size()), text.text.data(), 0);
        document.unlockEdit();
        Comparison comparison = compareWithReference(document);
        // Kept on success too, so a test can check afterwards that the agreement rests on real
        // matches.
        m_last = comparison;
        if (comparison.agrees())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << narrow(grammar) << " on " << narrow(text.name) << ": " << comparison.differing << " of "
               << comparison.lines << " lines differ, the first:\n"
               << comparison.report;
    }

    // The latest comparison; the next call to agreesWithReference overwrites it.
    Comparison m_last;
};

// Every line of a parsed document: its runs, then its end stack as rule id / scope name.
std::vector<std::string> describeLines(Document& document) {
    std::vector<std::string> out;
    for (int32_t line = 0; line < document.getLineCount(); ++line) {
        std::string text = describeRuns(document, line) + " |";
        const LineHeader* header = document.getLineHeader(line);
        if (header && header->parserBlock) {
            const ParserBlockHeader* block = header->blockHeader();
            // The end stack lies in the line's parser block as 16-bit units, a rule id followed by
            // a scope id, starting at a byte offset from the block.
            const uint16_t* stack = reinterpret_cast<const uint16_t*>(header->parserBlock + block->endStateOffset);
            // The size is in bytes: 8 bytes are 4 units, read as pairs at k = 0 and k = 2. The
            // bound on k + 1 keeps the read inside the stack if a unit is left over.
            for (size_t k = 0; k + 1 < block->endStateSize / 2; k += 2) {
                // Scope ids come from the document's own store and may differ between documents,
                // so names are compared instead. Rule ids are printed as they are, which needs
                // repositories that number their rules alike.
                const DocumentScope* scope = document.getScopeStore().getScope(stack[k + 1]);
                text += " " + std::to_string(stack[k]) + "/" + (scope ? narrow(scope->getName()) : "?");
            }
        }
        out.push_back(text);
    }
    return out;
}

// Rules are made ready for searching when the parser first enters them: in whatever order
// the text leads to, on whichever parse thread. Parsed so, with two threads sharing the
// rules, every line must come out as with every rule made ready before the first line.
TEST_F(ShippedGrammarsReferenceTest, RulesMadeReadyOnFirstUseParseAsRulesMadeReadyAtOnce) {
    std::vector<NamedText> texts;
    readTree(sourceFolder(CORVEL_EXAMPLES_DIR), texts);
    readTree(sourceFolder(CORVEL_FUZZ_SEEDS_DIR), texts);
    texts.push_back(NamedText{L"generated C", bench::CSourceGenerator().make(20000)});
    ASSERT_GE(texts.size(), 4u);
    LanguageRepository::GrammarMap grammars;
    for (const wchar_t* name : GRAMMARS) {
        Language* language = m_languages->getLanguage(name);
        // The name is compared as well, so a different language returned in place of the wanted
        // one is caught.
        ASSERT_TRUE(language && language->getName() == name) << narrow(name);
        grammars[name] = language;
    }
    // Both repositories are compiled from the same map, as describeLines puts rule ids into its
    // text. The equal rule counts checked below are a first sign that the numbering agrees.
    std::unique_ptr<ParserRuleRepository> eager = LanguageRepository().compile(grammars);
    std::unique_ptr<ParserRuleRepository> lazy = LanguageRepository().compile(grammars);
    ASSERT_TRUE(eager && lazy);
    ASSERT_EQ(eager->getRuleCount(), lazy->getRuleCount());
    // Rule ids run from 1 up to and including the count.
    for (uint32_t id = 1; id <= eager->getRuleCount(); ++id)
        eager->getRule(id)->prepare();

    // One parse to do and its result. The text pointer refers into texts, which must not grow once
    // the cases are built. The document belongs to this case alone, so the threads share just the
    // rules and the texts.
    struct Parse {
        const ParserRule* root = nullptr;
        const wchar_t* grammar = nullptr;
        const NamedText* text = nullptr;
        std::unique_ptr<Document> document;
    };
    // Each grammar over each text, once per thread, the threads taking the cases in
    // opposite orders so that they enter the shared rules first at different places.
    std::vector<Parse> cases;
    for (const wchar_t* grammar : GRAMMARS) {
        for (const NamedText& text : texts)
            cases.push_back(Parse{lazy->findRule(grammar), grammar, &text, std::make_unique<Document>(nullptr)});
    }
    std::vector<Parse> reversed;
    for (auto it = cases.rbegin(); it != cases.rend(); ++it)
        reversed.push_back(Parse{it->root, it->grammar, it->text, std::make_unique<Document>(nullptr)});
    // Captures nothing and takes its list as a void pointer, so the same function serves as the
    // thread's entry point and as a plain call on this thread.
    auto parseAll = [](void* list) {
        for (Parse& parse : *static_cast<std::vector<Parse>*>(list)) {
            parse.document->lockEdit();
            parseWhole(*parse.root, parse.grammar, parse.text->text, *parse.document);
            parse.document->unlockEdit();
        }
    };
    zem::Thread other(L"second parser");
    other.start(parseAll, &reversed);
    parseAll(&cases);
    // The second thread's documents are read below, so it has to be finished by then.
    other.join();

    for (size_t i = 0; i < cases.size(); ++i) {
        const Parse& parse = cases[i];
        Document document(nullptr);
        document.lockEdit();
        parseWhole(*eager->findRule(parse.grammar), parse.grammar, parse.text->text, document);
        document.unlockEdit();
        const std::vector<std::string> expected = describeLines(document);
        const std::vector<std::string> first = describeLines(*parse.document);
        // The second list runs backwards: with 3 cases, case 0 is found at index 2.
        const std::vector<std::string> second = describeLines(*reversed[cases.size() - 1 - i].document);
        ASSERT_EQ(expected.size(), first.size());
        ASSERT_EQ(expected.size(), second.size());
        for (size_t line = 0; line < expected.size(); ++line) {
            EXPECT_EQ(expected[line], first[line])
                << narrow(parse.grammar) << " on " << narrow(parse.text->name) << ", line " << line;
            EXPECT_EQ(expected[line], second[line]) << narrow(parse.grammar) << " on " << narrow(parse.text->name)
                                                    << ", line " << line << " (second thread)";
            // A wrong end stack carries over into the following lines, so the first differing line
            // is enough and the rest would only flood the output.
            if (expected[line] != first[line] || expected[line] != second[line])
                break;
        }
    }
}

TEST_F(ShippedGrammarsReferenceTest, EveryGrammarAgreesOnRealText) {
    std::vector<NamedText> texts;
    readTree(sourceFolder(CORVEL_EXAMPLES_DIR), texts);
    // The examples are counted before the seeds join the list, so each folder can be reported
    // missing by itself.
    size_t examples = texts.size();
    readTree(sourceFolder(CORVEL_FUZZ_SEEDS_DIR), texts);
    ASSERT_GE(examples, 3u) << "the example files were not found";
    ASSERT_GT(texts.size(), examples) << "the fuzzers' seeds were not found";
    for (const wchar_t* grammar : GRAMMARS) {
        // Texts of other languages are included on purpose of the check: the two parsers must
        // agree on whatever a grammar makes of foreign input.
        for (const NamedText& text : texts)
            EXPECT_TRUE(agreesWithReference(grammar, text));
    }
}

TEST_F(ShippedGrammarsReferenceTest, CAndCppAgreeOnALargeFile) {
    const NamedText large{L"generated C", bench::CSourceGenerator().make(300000)};
    EXPECT_TRUE(agreesWithReference(L"source.c", large));
    // Two parsers that both match nothing also agree, so the token count shows that the comparison
    // had something to compare. It has to be read before the next call replaces m_last.
    EXPECT_GT(m_last.tokens, 10000u) << "the C grammar matched next to nothing";
    EXPECT_TRUE(agreesWithReference(L"source.cpp", large));
    EXPECT_GT(m_last.tokens, 10000u) << "the C++ grammar matched next to nothing";
}

} // namespace
