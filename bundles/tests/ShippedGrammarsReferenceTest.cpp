// Every shipped grammar against the reference parser (every pattern matched by the engine
// at every character) over real text: the example files, the fuzzers' seeds and a large
// generated C file. Each line's scope changes and end stack must be the parser's.
#include "BenchCSource.h"
#include "support/ShippedFixture.h"

#include "parsercheck/ParserComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvel;
using namespace bundletest;

namespace {

const wchar_t* const GRAMMARS[] = {L"source.c",      L"source.cpp", L"source.jasmine", L"source.json",
                                   L"text.markdown", L"text.plain", L"source.python",  L"source.shell"};

struct NamedText {
    std::wstring name;
    std::wstring text;
};

std::wstring fromUtf8(const std::string& bytes) {
    int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
    // One LF per line break, as a document holds them.
    std::wstring out;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != L'\r')
            out += wide[i];
        else if (i + 1 >= wide.size() || wide[i + 1] != L'\n')
            out += L'\n';
    }
    return out;
}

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
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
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
        document.setGrammar(root, root->getId(), grammar, true);
        document.insertText(0, static_cast<int32_t>(text.text.size()), text.text.data(), 0);
        document.unlockEdit();
        Comparison comparison = compareWithReference(document);
        m_last = comparison;
        if (comparison.agrees())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << narrow(grammar) << " on " << narrow(text.name) << ": " << comparison.differing << " of "
               << comparison.lines << " lines differ, the first:\n"
               << comparison.report;
    }

    Comparison m_last;
};

TEST_F(ShippedGrammarsReferenceTest, EveryGrammarAgreesOnRealText) {
    std::vector<NamedText> texts;
    readTree(sourceFolder(CORVEL_EXAMPLES_DIR), texts);
    size_t examples = texts.size();
    readTree(sourceFolder(CORVEL_FUZZ_SEEDS_DIR), texts);
    ASSERT_GE(examples, 3u) << "the example files were not found";
    ASSERT_GT(texts.size(), examples) << "the fuzzers' seeds were not found";
    for (const wchar_t* grammar : GRAMMARS) {
        for (const NamedText& text : texts)
            EXPECT_TRUE(agreesWithReference(grammar, text));
    }
}

TEST_F(ShippedGrammarsReferenceTest, CAndCppAgreeOnALargeFile) {
    const NamedText large{L"generated C", bench::CSourceGenerator().make(300000)};
    EXPECT_TRUE(agreesWithReference(L"source.c", large));
    EXPECT_GT(m_last.tokens, 10000u) << "the C grammar matched next to nothing";
    EXPECT_TRUE(agreesWithReference(L"source.cpp", large));
    EXPECT_GT(m_last.tokens, 10000u) << "the C++ grammar matched next to nothing";
}

} // namespace
