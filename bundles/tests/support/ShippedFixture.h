// The shipped bundles loaded as the program loads them (grammar manager, optionally the
// real theme manager and scope preferences), and helpers that parse a text with one of
// their grammars line by line and read back the scopes the parser stored.
#pragma once
#include "ManagerFixture.h"
#include "ShippedFolder.h"

#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/bundles/ScopePreferencesManager.h"
#include "corvel/bundles/ThemeManager.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentScopeStore.h"
#include "corvel/document/EndPatternCache.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace bundletest {

// The scope runs of a parsed line; null when it has none.
inline const corvel::ScopeRun* runsOf(corvel::Document& document, int32_t line, size_t& count) {
    const corvel::LineHeader* header = document.getLineHeader(line);
    count = 0;
    if (!header || !header->parserBlock)
        return nullptr;
    const corvel::ParserBlockHeader* block = header->blockHeader();
    count = (block->endStateOffset - block->runsOffset) / sizeof(corvel::ScopeRun);
    return reinterpret_cast<const corvel::ScopeRun*>(header->parserBlock + block->runsOffset);
}

inline std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The runs of a parsed line as "column:scope" words.
inline std::string describeRuns(corvel::Document& document, int32_t line) {
    size_t count = 0;
    const corvel::ScopeRun* runs = runsOf(document, line, count);
    if (!runs)
        return "<none>";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const corvel::DocumentScope* scope = document.getScopeStore().getScope(runs[i].scope);
        out += (i ? " " : "") + std::to_string(runs[i].column) + ":" + (scope ? narrow(scope->getName()) : "?");
    }
    return out;
}

// Sets the grammar, inserts the text and parses every line, each from the state the line
// above left; the document is locked for edits.
inline bool parseWhole(const corvel::ParserRule& root, const wchar_t* grammar, const std::wstring& text,
                       corvel::Document& document) {
    document.setGrammar(&root, root.getId(), grammar, true);
    document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
    corvel::EndPatternCache cache;
    corvel::LineParser parser;
    parser.bind(&document, &cache);
    bool parsed = true;
    for (int32_t line = 0; line < document.getLineCount(); ++line)
        parsed = parser.parseLine(line) && parsed;
    parser.unbind();
    return parsed;
}

// The scope of the run that starts at the column of a parsed line.
inline const corvel::DocumentScope* scopeAt(corvel::Document& document, int32_t line, int32_t column) {
    size_t count = 0;
    const corvel::ScopeRun* runs = runsOf(document, line, count);
    for (size_t i = 0; i < count; ++i) {
        if (static_cast<int32_t>(runs[i].column) == column)
            return document.getScopeStore().getScope(runs[i].scope);
    }
    return nullptr;
}

// The innermost scope in force at the character of a parsed line.
inline const corvel::DocumentScope* scopeCovering(corvel::Document& document, int32_t line, int32_t column) {
    size_t count = 0;
    const corvel::ScopeRun* runs = runsOf(document, line, count);
    const corvel::DocumentScope* found = nullptr;
    for (size_t i = 0; i < count && static_cast<int32_t>(runs[i].column) <= column; ++i)
        found = document.getScopeStore().getScope(runs[i].scope);
    return found;
}

// A file's text, read as bytes (ASCII); empty when it cannot be read.
inline std::wstring fileText(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return std::wstring();
    std::wstring text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<wchar_t>(c);
    std::fclose(file);
    return text;
}

// An example file's text (the examples are ASCII); empty when it cannot be read.
inline std::wstring exampleText(const wchar_t* name) {
    return fileText(sourceFolder(CORVEL_EXAMPLES_DIR) + L"\\" + name);
}

class ShippedFixture : public ManagerFixture {
protected:
    // Loads the shipped bundles as the program does, with the grammar and theme managers.
    void loadShipped(bool realThemes, corvel::BundleUiHost* pairsHost = nullptr) {
        ASSERT_TRUE(copyTree(shippedFolder(), native(L"root:bundles")));
        makeManager(nullptr, !realThemes);
        if (pairsHost) {
            ASSERT_TRUE(m_manager->registerEntryManager(m_manager->adoptEntryManager(
                std::make_unique<corvel::ScopePreferencesManager>(*m_manager, *pairsHost))));
        }
        if (realThemes) {
            m_themeManager = m_manager->adoptEntryManager(
                std::make_unique<corvel::ThemeManager>(*m_manager, corvel::BundleUiHost::none()));
            ASSERT_TRUE(m_manager->registerEntryManager(m_themeManager));
        }
        m_languages = m_manager->adoptEntryManager(std::make_unique<corvel::LanguageManager>(*m_manager));
        m_languages->onConfigReady(*m_config);
        ASSERT_TRUE(loadAndWait());
        ASSERT_TRUE(m_window.pumpUntil([&] { return !m_languages->isCompiling() && m_languages->getRepository(); }));
    }
    corvel::ThemeManager* m_themeManager = nullptr;
    corvel::LanguageManager* m_languages = nullptr;

    void TearDown() override {
        m_manager.reset();
        ManagerFixture::TearDown();
    }
};

} // namespace bundletest
