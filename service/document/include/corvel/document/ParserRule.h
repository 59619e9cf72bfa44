// One compiled grammar rule: the scope it opens, the combined pattern of its child rules,
// its end pattern (static, or a template whose back-references are filled from the begin
// match) and the rules that name its captures. Built by the grammar compiler on one
// thread, then only read by the line parsers.
//
// A rule's children and its end pattern are made ready for searching (where each pattern
// can start, its form without \G, the rule's table of literal children) the first time
// anything reads them, on whichever thread: most rules of most grammars are never entered,
// and making every one ready was most of a grammar compilation. The expressions themselves
// are compiled when added, so that they stay shared with the grammar checks that compiled
// them first.
#pragma once
#include "corvel/document/LiteralChildren.h"
#include "corvel/document/PatternStart.h"
#include "corvel/text/RegEx.h"
#include "corvel/text/RegExComposite.h"
#include "corvel/text/RegExLiteral.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvel {

class ParserRule;
class ParserRuleRepository;

// An end pattern with back-references: each is stored as the two units 0, group number.
struct EndPatternTemplate {
    std::wstring text;
    uint32_t options = zem::REGEX_CAPTURE_GROUP;
    uint8_t globalFlag = 0;
};

typedef std::map<uint16_t, ParserRule*> CaptureMap;

// A pattern as the line parser searches it, compiled once. \G matches only where the
// enclosing rule's last match ended: the parser searches with `atAnchor` from there, and
// with `elsewhere` (where \G never matches) from anywhere else.
struct ScanPattern {
    RegExPtr atAnchor;
    RegExPtr elsewhere; // the same object when the pattern holds no \G
    PatternStart start; // where a match can start

    bool holdsAnchor() const { return atAnchor != elsewhere; }
    // Null when the pattern does not compile. One held anywhere is shared: a pattern is
    // compiled once for every grammar and every compilation that has it.
    static std::shared_ptr<const ScanPattern> compile(const std::wstring& pattern, uint32_t options,
                                                      uint8_t globalFlag);
    // Lets go of the patterns that nothing but the cache holds; returns how many are left.
    static size_t prune();
};

// A child as its parent searches for it. What the line parser reads of the pattern at
// every step is copied here, beside the other children, out of the shared pattern.
struct ScanChild {
    ScanChild(ParserRule* childRule, std::shared_ptr<const ScanPattern> childPattern, bool ownPattern)
        : rule(childRule), pattern(std::move(childPattern)), own(ownPattern), first(pattern->start.first()),
          required(pattern->start.required()), atAnchor(pattern->atAnchor.get()), elsewhere(pattern->elsewhere.get()),
          start(&pattern->start), holdsAnchor(pattern->holdsAnchor()), literal(pattern->start.literalGroups() >= 0),
          inTable(literal && !holdsAnchor) {}

    ParserRule* rule;
    std::shared_ptr<const ScanPattern> pattern;
    bool own; // the child's own pattern, the same under every parent that has it
    FirstUnits first;
    FirstUnits required;
    const RegEx* atAnchor;
    const RegEx* elsewhere;
    const PatternStart* start;
    bool holdsAnchor;
    bool literal; // its match is a literal found without the engine
    bool inTable; // found through its rule's table of literal children

    // Whether a line holding these units can hold a match.
    bool canMatchIn(const FirstUnits& present) const { return first.meets(present) && required.meets(present); }
};

class ParserRule {
public:
    ParserRule();
    virtual ~ParserRule();
    ParserRule(const ParserRule&) = delete;
    ParserRule& operator=(const ParserRule&) = delete;

    // Rules alive in the process.
    static int liveCount();

    const std::wstring& getPath() const { return m_path; }
    void setPath(const std::wstring& path) { m_path = path; }
    const std::wstring& getScopeName() const { return m_scopeName; }
    void setScopeName(const std::wstring& name);
    // The name holds references $1..$9 to groups of the rule's match (for a capture's
    // rule, of the match the capture belongs to).
    bool namesCaptures() const { return m_namesCaptures; }
    // The scope name with each $1..$9 replaced by the text of that group of the match (a
    // group that did not match gives nothing).
    std::wstring scopeNameFor(const MatchResults& results, const wchar_t* text) const;
    ParserRule* getContentRule() const { return m_contentRule; }
    void setContentRule(ParserRule* rule) { m_contentRule = rule; }

    // Capture keys count groups of the rule's own pattern; key 0 is the whole match.
    const CaptureMap& getCaptures() const { return m_captures; }
    void setCapture(uint16_t key, ParserRule* rule) { m_captures[key] = rule; }
    const CaptureMap& getEndCaptures() const { return m_endCaptures; }
    void setEndCapture(uint16_t key, ParserRule* rule) { m_endCaptures[key] = rule; }

    // Adds the child's match or begin pattern to the combined pattern. A child already
    // present changes nothing and answers true; otherwise false, whether or not the
    // pattern compiled (a pattern that does not compile is logged and the child left out
    // once the rule is made ready).
    bool addChild(const RegExLiteral& pattern, ParserRule* child);
    // Room for this many more children, before they are added.
    void reserveChildren(size_t count);
    const std::vector<ParserRule*>& getChildren() const { return ready().m_children; }
    // The children in order, each with its pattern compiled once for all parents.
    const std::vector<ScanChild>& getScanChildren() const { return ready().m_scanChildren; }
    // The children marked inTable, as one table.
    const LiteralChildren& getLiteralChildren() const { return ready().m_literalChildren; }
    // The places among the children of the others, in order.
    const std::vector<uint32_t>& getSearchedChildren() const { return ready().m_searchedChildren; }

    // Makes the rule a begin/end rule: a template when the pattern has back-references,
    // else a compiled static pattern (one that does not compile never matches).
    void setEndPattern(const RegExLiteral& pattern);
    const RegEx* getStaticEnd() const {
        const ParserRule& rule = ready();
        return rule.m_staticEnd ? rule.m_staticEnd->atAnchor.get() : nullptr;
    }
    // The static end pattern where \G cannot match (the static pattern itself without \G).
    const RegEx* getStaticEndElsewhere() const {
        const ParserRule& rule = ready();
        return rule.m_staticEnd ? rule.m_staticEnd->elsewhere.get() : nullptr;
    }
    // Every place when there is no static end pattern.
    const PatternStart& getStaticEndStart() const;
    const EndPatternTemplate* getEndTemplate() const { return m_endTemplate.get(); }
    bool isBeginRule() const { return m_hasEnd; }
    // The end pattern holds \G.
    bool isEndAnchored() const { return m_endAnchored; }

    // Makes the children and the end pattern ready now rather than on first use; the
    // getters above call it. Any thread.
    void prepare() const;

    uint16_t getId() const { return m_id; }
    ParserRuleRepository* getRepository() const { return m_repository; }

    // The combined child pattern, compiled on first use (any thread); null without
    // children or when it does not compile. The line parser searches the children one by
    // one (getScanChildren) and does not need it.
    const RegEx* getChildPattern() const;
    // The child whose alternative is the first matched group of a combined match, and the
    // group after that alternative's own groups; null when no child owns the group.
    ParserRule* childForGroup(int group, int* groupEnd) const;
    // The pattern compiled again with \G never matching; null when it holds no \G (or the
    // rewritten text does not compile).
    static RegExPtr withoutAnchor(const RegEx& pattern);

    // None when the pattern has no back-reference.
    static std::unique_ptr<EndPatternTemplate> makeEndTemplate(const RegExLiteral& pattern);
    // Fills each back-reference k with the text of group base + k, punctuation and white
    // space escaped so that the text matches itself; null when the result does not compile.
    static RegExPtr buildEndPattern(const EndPatternTemplate& pattern, const MatchResults& results, const wchar_t* text,
                                    int base);

private:
    friend class ParserRuleRepository;

    struct ChildGroup {
        int group;
        ParserRule* child;
    };
    // A child added and not yet made ready: its pattern is the child's own unless the
    // parent named another (kept here, which no grammar does).
    struct PendingChild {
        ParserRule* child;
        std::unique_ptr<RegExLiteral> otherPattern;
    };

    const ParserRule& ready() const {
        if (!m_ready.load(std::memory_order_acquire))
            prepare();
        return *this;
    }
    void addReadyChild(const RegExLiteral& pattern, ParserRule* child);
    void makeEndReady(const RegExLiteral& pattern);

    std::wstring m_path;
    std::wstring m_scopeName;
    ParserRule* m_contentRule = nullptr; // owned by the repository
    CaptureMap m_captures;               // rules owned by the repository
    CaptureMap m_endCaptures;
    int m_nextGroup = 1; // of the combined pattern: the group the next child gets
    std::shared_ptr<const ScanPattern> m_staticEnd;
    std::unique_ptr<EndPatternTemplate> m_endTemplate; // at most one of the two is set
    uint16_t m_id = 0;                                 // 1-based place in the repository
    ParserRuleRepository* m_repository = nullptr;
    std::vector<ParserRule*> m_children;   // in the order they were added
    std::vector<ChildGroup> m_childGroups; // by increasing group
    std::vector<ScanChild> m_scanChildren; // beside m_children
    LiteralChildren m_literalChildren;
    std::vector<uint32_t> m_searchedChildren;
    // This rule's pattern as a child, from its first addChild, and its compiled form:
    // held so that the expression is compiled once, by whatever compiled it first.
    std::unique_ptr<RegExLiteral> m_ownLiteral;
    RegExPtr m_ownRegex;
    std::vector<PendingChild> m_pending;        // in the order they were added
    std::unique_ptr<RegExLiteral> m_pendingEnd; // until made ready
    RegExPtr m_endRegex;                        // held like m_ownRegex
    mutable std::atomic<bool> m_ready{true};    // nothing is pending
    bool m_hasEnd = false;
    bool m_endAnchored = false;
    bool m_namesCaptures = false;
    // The compiled composite; set once, after which the composite is only read.
    mutable RegExPtr m_childPattern;
    mutable std::atomic<bool> m_childPatternReady{false};
};

} // namespace corvel
