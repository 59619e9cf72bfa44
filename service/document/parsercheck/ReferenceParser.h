// The line parser's grammar semantics found the slow, plain way, as the truth its shortcuts
// are checked against: at every character of the line the current rule's end pattern and
// then each of its child patterns is matched by the engine, anchored there; the first that
// matches wins. It reads nothing of a pattern's text. Its records are laid out as the line
// parser stores them, so the two compare unit for unit.
#pragma once
#include "corvel/document/LineHeader.h"
#include "corvel/text/RegEx.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace corvel {

class DocumentScopeStore;
class EndPatternCache;
class ParserRule;

class ReferenceParser {
public:
    // Scopes are interned in the store and end patterns filled into the cache the line
    // parser uses, under the same keys: equal results have equal ids.
    ReferenceParser(const ParserRule* root, DocumentScopeStore& scopes, EndPatternCache& cache);

    // Parses one line (its break included) from the stack the line before left.
    void parseLine(const wchar_t* text, int32_t length);
    void reset();

    // The scope changes of the last line and the stack at its end, as the line parser's
    // block holds them.
    const std::vector<ScopeRun>& runs() const { return m_runs; }
    const std::vector<uint16_t>& endStack() const { return m_stack; }
    // Matches taken so far (begin, end and match rules).
    size_t tokens() const { return m_tokens; }

private:
    // Whether a match of the rule opens a region: a begin rule, with room for one more.
    bool opens(const ParserRule* rule) const;
    bool tryAt(const RegEx* pattern, int32_t at);
    void takeEnd();
    void takeChild(const ParserRule* child, int32_t at);
    // The end pattern of the rule on top, in its \G and its other form.
    void selectEnd();
    uint16_t endEntry(const ParserRule* rule);
    const ParserRule* ruleOf(uint16_t scope) const;
    uint16_t scopeOf(const ParserRule* rule, uint16_t parent);
    void capture(const std::map<uint16_t, ParserRule*>& captures, uint16_t parent);
    int captureGroup(const std::map<uint16_t, ParserRule*>& captures, int group, uint16_t parent);
    void record(int32_t position, uint16_t scope);
    // The position after the character at `at` (a surrogate pair is one character).
    int32_t next(int32_t at) const;

    const ParserRule* m_root;
    DocumentScopeStore& m_scopes;
    EndPatternCache& m_cache;
    std::unique_ptr<MatchResultsRegEx> m_results;

    const wchar_t* m_text = nullptr;
    int32_t m_length = 0;
    // Pairs (end-pattern cache index with the took-line-end flag, scope), bottom first.
    std::vector<uint16_t> m_stack;
    std::vector<int32_t> m_anchors; // per pushed pair on this line: \G's place before it
    int32_t m_anchor = -1;
    const ParserRule* m_rule = nullptr;
    uint16_t m_scope = 0;
    const RegEx* m_end = nullptr;
    const RegEx* m_endElsewhere = nullptr;
    std::vector<ScopeRun> m_runs;
    size_t m_tokens = 0;
};

} // namespace corvel
