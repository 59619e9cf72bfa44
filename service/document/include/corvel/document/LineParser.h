// Turns one line of a document into the scope changes inside it and the stack of open
// begin/end rules at its end, stored as the line's parser block. Each line starts from the
// state the line above left, so an edit re-parses only until a line's stored start state
// equals the state that reaches it. One per parse worker thread.
//
// The block (little-endian): u32 capacity, u32 offset of the first scope change, u32
// offset of the end stack, u32 end-stack bytes; the start stack (the previous line's end
// stack, padded to 4 bytes); scope changes {u16 position, u16 scope id} by position; the
// end stack as pairs {u16 end-pattern cache index, u16 scope id}, bottom first.
#pragma once
#include "corvel/document/FirstUnits.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/PatternStart.h"
#include "corvel/document/PatternTree.h"
#include "corvel/text/RegEx.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace corvel {

class Document;
class DocumentScopeStore;
class EndPatternCache;
class ParserRule;
class ParserRuleRepository;
struct ScanChild;

class LineParser {
public:
    // Positions from here on are never recorded.
    static constexpr int32_t MAX_POSITION = 0xFFFF;
    // Units of a line that are parsed; the rest of a longer line is plain, and the line
    // hands on the state it started with.
    static constexpr int32_t MAX_LINE_UNITS = 20000;
    // Regions open at once, over the bottom pair. A begin match that would open one more
    // opens none: its scope covers its own text, as a match rule's does. Each region opens
    // a scope whose path names every region around it, so a grammar that opens one at every
    // character made a line cost the square of its length in time and memory.
    static constexpr size_t MAX_NESTING = 1000;

    // lineUnits: the units of a line that are parsed (tests take fewer).
    explicit LineParser(int32_t lineUnits = MAX_LINE_UNITS);
    ~LineParser();
    LineParser(const LineParser&) = delete;
    LineParser& operator=(const LineParser&) = delete;

    // For one step: the document (whose edit lock the caller holds), its grammar's rules
    // and its parse job's end-pattern cache.
    void bind(Document* document, EndPatternCache* cache);
    void unbind();
    Document* getDocument() const { return m_document; }

    // False when the line has no header or the line above has no stored block; the line
    // then keeps what it had.
    bool parseLine(int32_t line);
    // parseLine in three steps, so that a long line is parsed without the document's lock:
    // copyLine takes what the parse reads (the line's text up to the limit, the end state
    // of the line above; false as parseLine), parseCopy needs no lock (it adds scopes to
    // the document's store, which readers may read meanwhile, and uses the end-pattern
    // cache, which only the document's parse job uses while a worker runs it), and
    // storeCopy stores the result in the line, the lock held again and the document
    // unchanged since the copy.
    bool copyLine(int32_t line);
    void parseCopy();
    bool storeCopy();
    // parseCopy in two parts, so that the part of a long line around an edit is shown before
    // the rest is parsed: parseCopyUntil parses until the parse has passed `column` and says
    // whether it stopped there (false: the line is parsed); storeCopyAhead then stores what
    // it has parsed with the line's stored runs (moved by the edits) after it, the line's end
    // state and its being stale kept, and gives the columns that took another scope (false:
    // nothing stored: the line has no stored result to keep after the part); finishCopy
    // parses the rest, as parseCopy would have, for storeCopy. Without the lock as parseCopy,
    // the store with it.
    bool parseCopyUntil(int32_t column);
    bool storeCopyAhead(ColumnSpan& changed);
    void finishCopy();
    // Whether the line's stored start state equals the end state of the line above.
    bool isLineCurrent(int32_t line);
    // What the last parseLine or storeCopy changed of the line's runs, as the columns they
    // give another scope; false when it stored nothing. Asked once: the next answer is false
    // until another store.
    bool takeStoredChange(ColumnSpan& changed);

private:
    struct ScopeCacheEntry {
        uint32_t key; // rule id << 16 | parent scope
        uint16_t scope;
        uint16_t generation; // valid when it is the parser's current one
    };
    // A large C file opens about ten thousand scopes: fewer entries than that keep pushing
    // each other out.
    static constexpr int SCOPE_CACHE_BITS = 15;
    static constexpr int32_t NO_MATCH = INT32_MAX; // where a search found nothing

    // One pattern's last search on the current line: a search from `from` found the
    // leftmost match at `found` (NO_MATCH: none), so every search from a position up to
    // `found` finds the same match and need not run. A slot that is not exact knows only
    // that no match starts before `found`.
    struct ScanSlot {
        uint32_t parse = 0;             // the line parse the search belongs to
        const RegEx* pattern = nullptr; // the form searched (with or without \G)
        int32_t from = 0;
        int32_t found = 0;
        bool exact = true;
        std::unique_ptr<MatchResultsRegEx> results;
        // Where the pattern can start on the line of parse `placesParse`, worked out once.
        uint32_t placesParse = 0;
        const PatternStart* placesOf = nullptr;
        std::vector<uint64_t> places;
    };
    // A child of a rule that can match somewhere on the current line, with what a step
    // reads of it at every position.
    struct ChildScan {
        ScanSlot* slot;
        const RegEx* elsewhere; // its pattern where \G does not match
        const ScanChild* child;
        uint32_t index; // its place among the rule's children
        bool holdsAnchor;
        bool literal;
    };
    // The last answer of a rule's table of literal children on the line: as for a ScanSlot,
    // the first of them from `from` on stands at `found`.
    struct LiteralSlot {
        int32_t from = 1;
        int32_t found = 0; // before `from`: no answer yet
        bool exact = true;
        const ScanChild* child = nullptr;
        size_t index = 0;
        std::unique_ptr<MatchResultsRegEx> results;
    };
    // The match to beat in a step: the end pattern's (child null) or a child's.
    struct Best {
        int32_t at = NO_MATCH;
        const MatchResults* results = nullptr;
        const ScanChild* child = nullptr;
        size_t index = 0; // the child's place among its rule's children

        // Whether a match at `place` of the child at `order` comes first: the end pattern
        // wins a tie, and among children the one added first.
        bool loses(int32_t place, size_t order) const { return place < at || (place == at && child && order < index); }
        // From here on a match of the child at `order` cannot come first.
        int32_t bound(size_t order) const { return at == NO_MATCH ? NO_MATCH : at + (child && index > order ? 1 : 0); }
    };
    // The children of a rule that can match somewhere on the current line, by place, but
    // for those found through the rule's table of literal children, which answers for them.
    struct ViableChildren {
        uint32_t parse = 0;
        const ParserRule* rule = nullptr;
        std::vector<ChildScan> children;
        std::vector<uint64_t> literalPlaces; // where a literal of the table can start
        LiteralSlot literal;
    };

    // The end state of the line above `line` (none for the first line); false when it has
    // no stored block.
    bool startState(int32_t line, const uint16_t*& stack, size_t& units) const;
    // The first `cut` units of a line `length` units long, from the state given.
    void parseCut(const wchar_t* text, int32_t cut, int32_t length, const uint16_t* startStack, size_t startUnits);
    // parseCut in parts: set up, steps until the parse has passed `until`, and the end.
    void beginCut(const wchar_t* text, int32_t cut, const uint16_t* startStack, size_t startUnits);
    void stepUntil(int32_t until) {
        while (m_position < m_length && m_position < until)
            step();
    }
    void endCut(int32_t cut, int32_t length);

    // Whether the slot's last search answers a search of the pattern from i.
    bool isCurrent(const ScanSlot& slot, const RegEx* pattern, bool atAnchor, int32_t i) const {
        return slot.parse == m_parse && slot.pattern == pattern && slot.from <= i && slot.found >= i &&
               (!atAnchor || slot.from == i);
    }
    // The leftmost match of the pattern at or after i, or NO_MATCH; its groups stay in the
    // slot. atAnchor: the pattern's \G matches at i, and `elsewhere` (its form without \G)
    // is what can match past i. start: where a match can start (null: anywhere). A match at
    // or after `before` is of no use: the answer is then only some place at or after it.
    int32_t probe(ScanSlot& slot, const RegEx* pattern, const RegEx* elsewhere, const PatternStart* start,
                  bool atAnchor, int32_t i, int32_t before);
    // probe() where \G matches at i alone: the pattern is matched at i, and past i the form
    // without \G is searched for, in the slot, where the steps after this one find it. A
    // search of the pattern itself from i ran over the rest of the line at every anchor, so
    // a region opened at every character cost a search of the rest of the line per character.
    int32_t probeAtAnchor(ScanSlot& slot, const RegEx* pattern, const RegEx* elsewhere, const PatternStart* start,
                          int32_t i, int32_t before);
    // The first literal of a pattern made of literals alone from `first` (a place where one
    // can start) on, its match filled in as the engine would have (or the engine's answer
    // where it must say); as for probe(), no further than `before`.
    int32_t findLiteral(ScanSlot& slot, const RegEx* pattern, const PatternStart& start, const uint64_t* places,
                        int32_t first, int32_t before);
    // The first match from `first` (a place where one can start) on, as for probe() no
    // further than `before`: tried anchored at the first few places it can start, then
    // searched for.
    int32_t matchAtPlaces(ScanSlot& slot, const RegEx* pattern, const PatternStart& start, const uint64_t* places,
                          int32_t first, int32_t before);
    ViableChildren& childrenOnLine(const ParserRule& rule);
    // The first literal of the rule's table at or after i, as for probe() no further than
    // `before`; its match in viable.literal.
    int32_t probeLiterals(ViableChildren& viable, int32_t i, int32_t before);
    const uint64_t* placesFor(ScanSlot& slot, const PatternStart& start);
    // The slot's pattern searched from `from` to the line's end.
    void search(ScanSlot& slot, const RegEx* pattern, int32_t from);
    ScanSlot& childSlot(const ScanChild& child, size_t ordinal);
    // One match (or a run of plain text).
    void step();
    // The place of the character after the one at `at`. The engine takes a surrogate pair
    // as one character: a search started at its second half finds half a character.
    int32_t after(int32_t at) const {
        return at + 1 < m_length && isHighSurrogate(m_text[at]) && isLowSurrogate(m_text[at + 1]) ? at + 2 : at + 1;
    }
    // Plain text from the position up to `to`.
    void skipPlain(int32_t to);
    void takeChild(int32_t at, const ScanChild& child, const MatchResults& results);
    void takeEnd(const MatchResults& results);
    void addScopeChange(int32_t position, uint16_t scope) { addRun(m_runs, position, scope); }
    static void addRun(std::vector<ScopeRun>& runs, int32_t position, uint16_t scope);
    // results: the match the rule's name may take the text of groups from.
    uint16_t scopeForRule(const ParserRule* rule, uint16_t parent, const MatchResults& results);
    const ParserRule* ruleForScope(uint16_t scope) const;
    void applyCaptures(const std::map<uint16_t, ParserRule*>& captures, const MatchResults& results, int base,
                       int groupEnd, uint16_t parent);
    int applyCapture(const std::map<uint16_t, ParserRule*>& captures, const MatchResults& results, int base, int g,
                     int groupEnd, uint16_t parent);
    uint16_t getDynamicEndPattern(const ParserRule* rule, const MatchResults& results, int group);
    // The end pattern in force for the rule on top of the stack.
    void selectEndPattern();
    // False when no memory could be had for it.
    bool storeBlock(LineHeader* header);
    // The block laid out in the line's (a new one when it is too small); false when no
    // memory could be had.
    static bool writeBlock(LineHeader* header, const std::vector<uint16_t>& startStack, const ScopeRun* runs,
                           size_t runCount, const uint16_t* endStack, size_t endUnits);

    int32_t m_lineUnits;
    bool m_stored = false;
    ColumnSpan m_storedChange;
    // What copyLine took: the line (-1: nothing), its length, its text up to the limit
    // with a terminating zero, and its start state.
    int32_t m_copiedLine = -1;
    int32_t m_copiedLength = 0;
    std::vector<wchar_t> m_copiedText;
    std::vector<uint16_t> m_copiedStart;
    bool m_copyHalted = false; // parseCopyUntil stopped before the copy's end
    Document* m_document = nullptr;
    const ParserRuleRepository* m_rules = nullptr;
    EndPatternCache* m_cache = nullptr;
    const ParserRule* m_root = nullptr;
    DocumentScopeStore* m_scopes = nullptr;
    uint16_t m_rootScope = 0;

    // Search slots: [2 * rule id] for a rule's own pattern as a child, [2 * rule id + 1]
    // for its static end pattern; end patterns of the cache by index; patterns of neither
    // kind by their place among the rule's children. Deques: a slot stays where it is.
    std::vector<ScanSlot> m_ruleSlots;
    std::deque<ScanSlot> m_cacheSlots;
    std::deque<ScanSlot> m_looseSlots;
    std::vector<ViableChildren> m_viable;     // by rule id
    std::vector<const ChildScan*> m_deferred; // children of a step the engine is asked about
    ViableChildren m_looseViable;
    ScanSlot m_looseEndSlot;
    std::unique_ptr<MatchResultsRegEx> m_anchorResults; // a match tried where \G holds
    uint32_t m_parse = 0; // counts line parses: a slot of an earlier one is stale

    // The line being parsed.
    const wchar_t* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_breakStart = 0; // where the line break begins (m_length on a line without one)
    // A region closed with nothing taken right at the line break (a line comment's "$")
    // still covers the break: the caret at the end of the line is inside it.
    bool m_closedAtBreak = false;
    ScannedLine m_line; // its units and the places where \b and ^ can hold
    int32_t m_position = 0;
    int32_t m_pendingPlain = -1;  // start of plain text not yet recorded
    int32_t m_lastEmptyPush = -1; // where a begin rule last matched empty text
    // Where \G matches: the end of the begin match of the rule on top, on its own line
    // (or at 0 on the next when that match took the line break); -1: nowhere.
    int32_t m_anchor = -1;
    uint16_t m_scope = 0;
    const ParserRule* m_rule = nullptr;
    const RegEx* m_endPattern = nullptr;
    const RegEx* m_endElsewhere = nullptr; // the end pattern where \G cannot match
    const PatternStart* m_endStart = nullptr;
    ScanSlot* m_endSlot = nullptr;

    // A document's scope store holds thousands of scopes. Entries hold while the store's
    // epoch does: binding another store, or one cleared since, moves on the generation
    // (0: never valid).
    std::vector<ScopeCacheEntry> m_scopeCache;
    uint16_t m_scopeGeneration = 0;
    uint32_t m_scopeEpoch = 0;          // of the store the entries came from
    std::vector<uint16_t> m_startStack; // the stack the line started with
    // Pairs (end-pattern cache index, scope id), bottom first; the index's top bit says
    // that the begin match took the line's end.
    std::vector<uint16_t> m_stack;
    std::vector<int32_t> m_pushAnchors; // per pair: the anchor before its push (-1: an earlier line)
    std::vector<ScopeRun> m_runs;
    std::vector<ScopeRun> m_aheadRuns;  // what storeCopyAhead stores
    std::vector<uint16_t> m_aheadStack; // the end state it keeps
};

} // namespace corvel
