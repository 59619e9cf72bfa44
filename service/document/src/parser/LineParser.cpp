#include "corvel/document/LineParser.h"

#include "corvel/document/Document.h"
#include "corvel/document/EndPatternCache.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "undo/LittleEndian.h"
#include "zem/base/Crc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace corvel {

namespace {

constexpr size_t HEADER_BYTES = 16;
// A pattern is tried anchored at this many places where it can start before the one to
// beat; past them one search walks the rest of the line. Most places fail, and a try costs
// little more than the engine's set-up, while a search also walks the places after the one
// to beat, which a nearer match makes useless.
constexpr int ANCHORED_TRIES = 2;
// Beside an end-pattern cache index in the stack (which stays below it).
constexpr uint16_t BEGIN_TOOK_LINE_END = 0x8000;

} // namespace

LineParser::LineParser(int32_t lineUnits)
    : m_lineUnits(std::max(lineUnits, 1)), m_scopeCache(size_t(1) << SCOPE_CACHE_BITS, ScopeCacheEntry{0, 0, 0}) {}

LineParser::~LineParser() = default;

void LineParser::bind(Document* document, EndPatternCache* cache) {
    m_document = document;
    m_cache = cache;
    // The grammar's own repository, read afresh at every bind: a recompile replaces it.
    m_root = document ? document->getGrammar() : nullptr;
    m_rules = m_root ? m_root->getRepository() : nullptr;
    m_scopes = document ? &document->getScopeStore() : nullptr;
    m_rootScope = 0;
    // The store may have been cleared since the last step, or be another document's.
    uint32_t epoch = m_scopes ? m_scopes->getEpoch() : 0;
    if (epoch == m_scopeEpoch && epoch != 0)
        return;
    m_scopeEpoch = epoch;
    if (++m_scopeGeneration == 0) {
        for (ScopeCacheEntry& entry : m_scopeCache)
            entry.generation = 0;
        m_scopeGeneration = 1;
    }
}

void LineParser::unbind() {
    m_document = nullptr;
    m_cache = nullptr;
    m_root = nullptr;
    m_rules = nullptr;
    m_scopes = nullptr;
}

bool LineParser::isLineCurrent(int32_t line) {
    if (!m_document || line <= 0 || line >= m_document->getLineCount())
        return false;
    const LineHeader* previous = m_document->getLineHeader(line - 1);
    if (!previous || !previous->parserBlock)
        return true;
    const LineHeader* header = m_document->getLineHeader(line);
    if (!header || header->isDirty() || !header->parserBlock)
        return false;
    const ParserBlockHeader* block = header->blockHeader();
    const ParserBlockHeader* above = previous->blockHeader();
    size_t startBytes = block->runsOffset - HEADER_BYTES;
    return startBytes == above->endStateSize &&
           std::memcmp(header->parserBlock + HEADER_BYTES, previous->parserBlock + above->endStateOffset, startBytes) ==
               0;
}

bool LineParser::startState(int32_t line, const uint16_t*& stack, size_t& units) const {
    stack = nullptr;
    units = 0;
    if (line == 0)
        return true;
    const LineHeader* previous = m_document->getLineHeader(line - 1);
    if (!previous || !previous->parserBlock)
        return false;
    const ParserBlockHeader* above = previous->blockHeader();
    stack = reinterpret_cast<const uint16_t*>(previous->parserBlock + above->endStateOffset);
    units = above->endStateSize / 2;
    return true;
}

bool LineParser::parseLine(int32_t line) {
    if (!m_document || line < 0 || line >= m_document->getLineCount())
        return false;
    LineHeader* header = m_document->getLineHeader(line);
    const uint16_t* startStack = nullptr;
    size_t startUnits = 0;
    if (!header || !startState(line, startStack, startUnits))
        return false;
    const int32_t length = m_document->getLineLength(line);
    const int32_t cut = std::min(length, m_lineUnits);
    GapBuffer::View text = m_document->readText(m_document->getLineStart(line), cut);
    parseCut(text.data(), cut, length, startStack, startUnits);
    return storeBlock(header);
}

bool LineParser::copyLine(int32_t line) {
    m_copiedLine = -1;
    m_copyHalted = false;
    if (!m_document || line < 0 || line >= m_document->getLineCount() || !m_document->getLineHeader(line))
        return false;
    const uint16_t* startStack = nullptr;
    size_t startUnits = 0;
    if (!startState(line, startStack, startUnits))
        return false;
    m_copiedStart.assign(startStack, startStack + startUnits);
    m_copiedLength = m_document->getLineLength(line);
    const int32_t cut = std::min(m_copiedLength, m_lineUnits);
    m_copiedText.resize(static_cast<size_t>(cut) + 1);
    m_document->getText(m_document->getLineStart(line), cut, m_copiedText.data(), true);
    m_copiedLine = line;
    return true;
}

void LineParser::parseCopy() {
    parseCopyUntil(NO_MATCH);
}

bool LineParser::parseCopyUntil(int32_t column) {
    m_copyHalted = false;
    if (m_copiedLine < 0)
        return false;
    const int32_t cut = static_cast<int32_t>(m_copiedText.size()) - 1;
    beginCut(m_copiedText.data(), cut, m_copiedStart.empty() ? nullptr : m_copiedStart.data(), m_copiedStart.size());
    stepUntil(column);
    m_copyHalted = m_position < m_length;
    if (!m_copyHalted)
        endCut(cut, m_copiedLength);
    return m_copyHalted;
}

void LineParser::finishCopy() {
    if (!m_copyHalted)
        return;
    m_copyHalted = false;
    stepUntil(NO_MATCH);
    endCut(static_cast<int32_t>(m_copiedText.size()) - 1, m_copiedLength);
}

bool LineParser::storeCopy() {
    finishCopy();
    LineHeader* header = m_copiedLine >= 0 && m_document ? m_document->getLineHeader(m_copiedLine) : nullptr;
    m_copiedLine = -1;
    return header && storeBlock(header);
}

bool LineParser::storeCopyAhead(ColumnSpan& changed) {
    LineHeader* header = m_copyHalted && m_document && m_copiedLine < m_document->getLineCount()
                             ? m_document->getLineHeader(m_copiedLine)
                             : nullptr;
    if (!header || !header->parserBlock)
        return false;
    const ParserBlockHeader* old = header->blockHeader();
    const ScopeRun* oldRuns = reinterpret_cast<const ScopeRun*>(header->parserBlock + old->runsOffset);
    const size_t oldCount = (old->endStateOffset - old->runsOffset) / sizeof(ScopeRun);
    // The runs before the place the parse has reached stay as the whole parse leaves them,
    // but for plain text not yet recorded (recorded as it will be) and a look-behind's
    // captures further on (shown once the rest is stored); from that place on the stored
    // ones, the run in force there first.
    // The plain text is recorded among all the runs so far, as the next match or the line's
    // end will record it: a look-ahead's capture ending past that place has left a run
    // there, before which the plain text's run goes, and the capture's runs at its start
    // stay in force.
    const int32_t at = m_position;
    auto byColumn = [](const ScopeRun& run, int32_t p) { return run.column < p; };
    m_aheadRuns.assign(m_runs.begin(), m_runs.end());
    if (m_pendingPlain >= 0)
        addRun(m_aheadRuns, m_pendingPlain, m_scope);
    m_aheadRuns.erase(std::lower_bound(m_aheadRuns.begin(), m_aheadRuns.end(), at, byColumn), m_aheadRuns.end());
    const ScopeRun* from = std::lower_bound(oldRuns, oldRuns + oldCount, at, byColumn);
    // Before that place both give the same scopes.
    changed = changedColumns(oldRuns, static_cast<size_t>(from - oldRuns), m_aheadRuns.data(), m_aheadRuns.size());
    changed.end = std::min(changed.end, at);
    if (from != oldRuns && (from == oldRuns + oldCount || from->column > at))
        addRun(m_aheadRuns, at, from[-1].scope);
    // Taken as they are: runs at one place that a match's captures left are all kept.
    m_aheadRuns.insert(m_aheadRuns.end(), from, oldRuns + oldCount);
    const uint16_t* endStack = reinterpret_cast<const uint16_t*>(header->parserBlock + old->endStateOffset);
    m_aheadStack.assign(endStack, endStack + old->endStateSize / 2);
    if (m_document)
        m_document->noteParseStored();
    // Out of memory: the line has lost its runs until the rest is stored.
    if (!writeBlock(header, m_startStack, m_aheadRuns.data(), m_aheadRuns.size(), m_aheadStack.data(),
                    m_aheadStack.size()))
        changed = ColumnSpan();
    return true;
}

void LineParser::parseCut(const wchar_t* text, int32_t cut, int32_t length, const uint16_t* startStack,
                          size_t startUnits) {
    beginCut(text, cut, startStack, startUnits);
    stepUntil(NO_MATCH);
    endCut(cut, length);
}

void LineParser::beginCut(const wchar_t* text, int32_t cut, const uint16_t* startStack, size_t startUnits) {
    // A very long line (minified code) costs its length on every edit: it is highlighted
    // up to the limit, shown plain after it, and hands on the state it started with.
    // The engine reads a high surrogate with the unit after it even where its text ends: a
    // text ending in one would show it the unit past the limit (which an edit there changes
    // without the line being parsed again) or past the document's end (whatever the buffer
    // holds there). That unit is left out and shown plain.
    const int32_t length = cut > 0 && isHighSurrogate(text[cut - 1]) ? cut - 1 : cut;
    m_text = text;
    m_length = length;
    m_breakStart = length;
    if (m_breakStart > 0 && text[m_breakStart - 1] == L'\n')
        --m_breakStart;
    if (m_breakStart > 0 && text[m_breakStart - 1] == L'\r')
        --m_breakStart;
    m_closedAtBreak = false;
    m_line.scan(text, length);
    m_runs.clear();
    m_stack.clear();
    // A start stack is whole pairs over the bottom pair; anything else starts afresh.
    if (startStack && startUnits >= 2 && startUnits % 2 == 0) {
        m_stack.assign(startStack, startStack + startUnits);
    } else {
        m_stack.push_back(0);
        m_stack.push_back(m_rootScope);
    }
    m_startStack.assign(m_stack.begin(), m_stack.end());
    m_pushAnchors.assign(m_stack.size() / 2, -1);
    // A begin match that took the line break left \G at the start of this line.
    m_anchor = m_stack.size() > 2 && (m_stack[m_stack.size() - 2] & BEGIN_TOOK_LINE_END) ? 0 : -1;
    // Slots are sized before any is handed out: a step holds on to them.
    size_t ruleSlots = m_rules ? 2 * (m_rules->getRuleCount() + 1) : 0;
    if (m_ruleSlots.size() < ruleSlots)
        m_ruleSlots.resize(ruleSlots);
    if (m_viable.size() < ruleSlots / 2)
        m_viable.resize(ruleSlots / 2);
    // Wrapping around would take 2^32 lines; slots of parse 0 are never current.
    if (++m_parse == 0)
        m_parse = 1;
    m_scope = m_stack.back();
    m_rule = ruleForScope(m_scope);
    selectEndPattern();
    addScopeChange(0, m_scope);
    m_position = 0;
    m_pendingPlain = -1;
    m_lastEmptyPush = -1;
}

void LineParser::endCut(int32_t cut, int32_t length) {
    if (m_pendingPlain >= 0 && !(m_closedAtBreak && m_pendingPlain >= m_breakStart))
        addScopeChange(m_pendingPlain, m_scope);
    m_text = nullptr;
    if (cut < length) {
        addScopeChange(m_length, m_rootScope);
        m_stack.assign(m_startStack.begin(), m_startStack.end());
    }
}

void LineParser::skipPlain(int32_t to) {
    if (m_pendingPlain < 0)
        m_pendingPlain = m_position;
    m_position = std::min(to, m_length);
}

LineParser::ScanSlot& LineParser::childSlot(const ScanChild& child, size_t ordinal) {
    size_t index = 2 * size_t(child.rule->getId());
    if (child.own && index > 0 && index < m_ruleSlots.size())
        return m_ruleSlots[index];
    // Shared by the children at this place of every rule: the pattern tells them apart.
    while (m_looseSlots.size() <= ordinal)
        m_looseSlots.emplace_back();
    return m_looseSlots[ordinal];
}

LineParser::ViableChildren& LineParser::childrenOnLine(const ParserRule& rule) {
    const std::vector<ScanChild>& children = rule.getScanChildren();
    size_t id = rule.getId();
    ViableChildren& viable = id > 0 && id < m_viable.size() ? m_viable[id] : m_looseViable;
    if (viable.parse == m_parse && viable.rule == &rule)
        return viable;
    viable.parse = m_parse;
    viable.rule = &rule;
    viable.children.clear();
    for (uint32_t k : rule.getSearchedChildren()) {
        const ScanChild& child = children[k];
        if (child.canMatchIn(m_line.present))
            viable.children.push_back(
                ChildScan{&childSlot(child, k), child.elsewhere, &child, k, child.holdsAnchor, child.literal});
    }
    const LiteralChildren& literals = rule.getLiteralChildren();
    viable.literal.from = 1;
    viable.literal.found = 0;
    if (!literals.empty()) {
        const size_t words = static_cast<size_t>(m_line.words);
        viable.literalPlaces.resize(2 * words);
        uint64_t* places = viable.literalPlaces.data();
        m_line.placesOf(literals.firstAnywhere(), places);
        m_line.placesOf(literals.firstOfWords(), places + words);
        for (size_t word = 0; word < words; ++word)
            places[word] |= places[words + word] & m_line.boundaries[word];
    }
    return viable;
}

void LineParser::step() {
    // The end pattern first, then the children in order: the earliest match wins, and
    // among matches at one position the first of them.
    const int32_t i = m_position;
    const bool atAnchor = i == m_anchor;
    Best best;
    // Most patterns of a large grammar cannot match anywhere on a given line: the engine is
    // not asked (the children are sorted out once a line, in childrenOnLine).
    if (m_endPattern && (!m_endStart || m_endStart->canMatchIn(m_line.present))) {
        const RegEx* pattern = atAnchor ? m_endPattern : m_endElsewhere;
        best.at = probe(*m_endSlot, pattern, m_endElsewhere, m_endStart, atAnchor && pattern != m_endElsewhere, i,
                        NO_MATCH);
        best.results = m_endSlot->results.get();
    }
    if (best.at != i && m_rule) {
        ViableChildren& viable = childrenOnLine(*m_rule);
        if (!m_rule->getLiteralChildren().empty()) {
            // The end pattern wins a tie.
            int32_t at = probeLiterals(viable, i, best.at);
            if (at < best.at)
                best = Best{at, viable.literal.results.get(), viable.literal.child, viable.literal.index};
        }
        // Those the engine must be asked about wait until the answers at hand (earlier
        // searches, literals) have brought the place to beat as near as they can.
        m_deferred.clear();
        // A child without \G that has no match from here on has none anywhere further on
        // the line: it leaves the rule's list for the rest of the line.
        std::vector<ChildScan>& children = viable.children;
        size_t kept = 0;
        for (size_t k = 0; k < children.size(); ++k) {
            // Read in place: a copy of it on the stack, written in parts and read back whole,
            // stalled every child of every step.
            const ChildScan& scan = children[k];
            ScanSlot& slot = *scan.slot;
            bool anchorForm = atAnchor && scan.holdsAnchor;
            const RegEx* form = anchorForm ? scan.child->atAnchor : scan.elsewhere;
            int32_t at = NO_MATCH;
            bool deferred = false;
            if (isCurrent(slot, form, anchorForm, i) && (slot.exact || slot.found >= best.bound(scan.index)))
                at = slot.found;
            else if (anchorForm || !scan.literal)
                deferred = true;
            else
                at = probe(slot, form, scan.elsewhere, scan.child->start, false, i, best.bound(scan.index));
            if (!deferred && at == NO_MATCH && slot.exact && !scan.holdsAnchor)
                continue;
            if (kept != k)
                children[kept] = scan;
            ChildScan& place = children[kept++];
            if (deferred)
                m_deferred.push_back(&place);
            else if (best.loses(at, place.index))
                best = Best{at, slot.results.get(), place.child, place.index};
        }
        children.resize(kept);
        for (const ChildScan* scan : m_deferred) {
            if (best.at == i && best.child && best.index < scan->index)
                break; // nothing can come before it
            const ScanChild& child = *scan->child;
            ScanSlot& slot = *scan->slot;
            bool anchorForm = atAnchor && child.holdsAnchor;
            const RegEx* form = anchorForm ? child.atAnchor : child.elsewhere;
            int32_t before = best.bound(scan->index);
            int32_t at = probe(slot, form, child.elsewhere, child.start, anchorForm, i, before);
            if (at < before && best.loses(at, scan->index))
                best = Best{at, slot.results.get(), &child, scan->index};
        }
    }
    if (best.at == NO_MATCH) {
        skipPlain(m_length);
        return;
    }
    if (best.at > i)
        skipPlain(best.at);
    if (best.child)
        takeChild(best.at, *best.child, *best.results);
    else
        takeEnd(*best.results);
}

int32_t LineParser::probeLiterals(ViableChildren& viable, int32_t i, int32_t before) {
    LiteralSlot& slot = viable.literal;
    int32_t from = i;
    if (slot.from <= i && i <= slot.found) {
        if (slot.exact || slot.found >= before)
            return slot.found;
        // Nothing starts before slot.found: the search goes on from there.
        from = slot.found;
    } else {
        slot.from = i;
    }
    if (!slot.results)
        slot.results.reset(new MatchResultsRegEx());
    const LiteralChildren& literals = viable.rule->getLiteralChildren();
    const std::vector<ScanChild>& children = viable.rule->getScanChildren();
    const uint64_t* places = viable.literalPlaces.data();
    slot.exact = true;
    for (int32_t at = m_line.first(places, from); at < m_length; at = m_line.first(places, after(at))) {
        if (at >= before) {
            slot.found = at;
            slot.exact = false;
            return at;
        }
        size_t cursor = 0;
        LiteralChildren::Found found;
        while (literals.next(m_text, m_length, at, cursor, found)) {
            const ScanChild& child = children[found.index];
            if (found.length == PatternStart::ASK_ENGINE) {
                RegEx::match(slot.results.get(), child.elsewhere, m_text, m_text + m_length, m_text + at);
                if (!slot.results->isMatched())
                    continue;
            } else {
                slot.results->clear();
                for (int group = 0; group <= found.groups; ++group)
                    slot.results->set(group, at, at + found.length);
            }
            slot.found = at;
            slot.child = &child;
            slot.index = found.index;
            return at;
        }
    }
    slot.found = NO_MATCH;
    return NO_MATCH;
}

int32_t LineParser::probe(ScanSlot& slot, const RegEx* pattern, const RegEx* elsewhere, const PatternStart* start,
                          bool atAnchor, int32_t i, int32_t before) {
    if (atAnchor)
        return probeAtAnchor(slot, pattern, elsewhere, start, i, before);
    int32_t from = i;
    if (isCurrent(slot, pattern, false, i)) {
        if (slot.exact || slot.found >= before)
            return slot.found;
        // Nothing starts before slot.found: the search goes on from there.
        from = slot.found;
    } else {
        slot.parse = m_parse;
        slot.pattern = pattern;
        slot.from = i;
        slot.found = NO_MATCH;
        slot.exact = true;
    }
    if (!slot.results)
        slot.results.reset(new MatchResultsRegEx());
    if (!start) {
        search(slot, pattern, i);
        return slot.found;
    }
    const uint64_t* places = placesFor(slot, *start);
    from = m_line.first(places, from);
    slot.found = NO_MATCH;
    slot.exact = true;
    if (from >= m_length)
        return NO_MATCH;
    if (start->literalGroups() >= 0)
        return findLiteral(slot, pattern, *start, places, from, before);
    return matchAtPlaces(slot, pattern, *start, places, from, before);
}

int32_t LineParser::probeAtAnchor(ScanSlot& slot, const RegEx* pattern, const RegEx* elsewhere,
                                  const PatternStart* start, int32_t i, int32_t before) {
    if (isCurrent(slot, pattern, true, i))
        return slot.found;
    if (!m_anchorResults)
        m_anchorResults.reset(new MatchResultsRegEx());
    // Into results of its own: a miss leaves the slot's last search standing for the steps
    // after this one.
    RegEx::match(m_anchorResults.get(), pattern, m_text, m_text + m_length, m_text + i);
    if (m_anchorResults->isMatched()) {
        std::swap(slot.results, m_anchorResults);
        slot.parse = m_parse;
        slot.pattern = pattern;
        slot.from = i;
        slot.found = i;
        slot.exact = true;
        return i;
    }
    const int32_t next = after(i);
    if (next >= m_length)
        return NO_MATCH;
    return probe(slot, elsewhere, elsewhere, start, false, next, before);
}

const uint64_t* LineParser::placesFor(ScanSlot& slot, const PatternStart& start) {
    if (slot.placesParse != m_parse || slot.placesOf != &start) {
        slot.places.resize(static_cast<size_t>(m_line.words));
        start.places(m_line, slot.places.data());
        slot.placesParse = m_parse;
        slot.placesOf = &start;
    }
    return slot.places.data();
}

int32_t LineParser::findLiteral(ScanSlot& slot, const RegEx* pattern, const PatternStart& start, const uint64_t* places,
                                int32_t first, int32_t before) {
    for (int32_t at = first; at < m_length; at = m_line.first(places, after(at))) {
        if (at >= before) {
            slot.found = at;
            slot.exact = false;
            return at;
        }
        int32_t length = start.literalLengthAt(m_text, m_length, at);
        if (length == PatternStart::ASK_ENGINE) {
            search(slot, pattern, at);
            return slot.found;
        }
        if (length == 0)
            continue;
        int32_t end = at + length;
        slot.results->clear();
        for (int group = 0; group <= start.literalGroups(); ++group)
            slot.results->set(group, at, end);
        slot.found = at;
        return at;
    }
    return NO_MATCH;
}

int32_t LineParser::matchAtPlaces(ScanSlot& slot, const RegEx* pattern, const PatternStart& start,
                                  const uint64_t* places, int32_t first, int32_t before) {
    int tries = ANCHORED_TRIES;
    for (int32_t at = first; at < m_length; at = m_line.first(places, after(at))) {
        if (at >= before) {
            slot.found = at;
            slot.exact = false;
            return at;
        }
        if (!start.leadHoldsAt(m_text, m_length, at))
            continue;
        if (tries-- == 0) {
            search(slot, pattern, at);
            return slot.found;
        }
        RegEx::match(slot.results.get(), pattern, m_text, m_text + m_length, m_text + at);
        if (slot.results->isMatched()) {
            slot.found = at;
            return at;
        }
    }
    return NO_MATCH;
}

void LineParser::search(ScanSlot& slot, const RegEx* pattern, int32_t from) {
    RegEx::search(slot.results.get(), pattern, m_text, m_text + m_length, m_text + from, m_text + m_length);
    int32_t found = slot.results->isMatched() ? slot.results->getBegin(0) : NO_MATCH;
    // A match at the line's end lies past the last position the parser stands on.
    slot.found = found < m_length ? found : NO_MATCH;
}

void LineParser::takeEnd(const MatchResults& results) {
    if (m_pendingPlain >= 0) {
        addScopeChange(m_pendingPlain, m_scope);
        m_pendingPlain = -1;
    }
    const ParserRule* closingRule = m_rule;
    uint16_t closing = m_stack.back();
    m_stack.resize(m_stack.size() - 2);
    m_anchor = m_pushAnchors.back();
    m_pushAnchors.pop_back();
    addScopeChange(results.getBegin(0), closing);
    if (closingRule)
        applyCaptures(closingRule->getEndCaptures(), results, 0, results.getCount(), closing);
    m_scope = m_stack.back();
    m_rule = ruleForScope(m_scope);
    m_position = results.getEnd(0);
    if (results.getBegin(0) == m_position && m_position >= m_breakStart && m_position < m_length)
        m_closedAtBreak = true;
    else if (m_position != m_length)
        addScopeChange(m_position, m_scope);
    selectEndPattern();
}

void LineParser::takeChild(int32_t at, const ScanChild& match, const MatchResults& results) {
    const ParserRule* child = match.rule;
    int32_t end = results.getEnd(0);
    bool empty = at == end;
    const bool opens = child->isBeginRule() && m_stack.size() < 2 * (MAX_NESTING + 1);
    // Empty text matched by a match rule, or by a second begin rule at one position, is
    // plain text: nothing can then stall the line or pile up on the stack.
    if (empty && (!opens || m_lastEmptyPush == at)) {
        if (m_pendingPlain < 0)
            m_pendingPlain = at;
        m_position = after(at);
        return;
    }
    if (m_pendingPlain >= 0) {
        addScopeChange(m_pendingPlain, m_scope);
        m_pendingPlain = -1;
    }
    uint16_t scope = scopeForRule(child, m_scope, results);
    addScopeChange(at, scope);
    applyCaptures(child->getCaptures(), results, 0, results.getCount(), scope);
    if (opens) {
        uint16_t index = 0;
        if (child->getEndTemplate())
            index = getDynamicEndPattern(child, results, 0);
        if (end >= m_length)
            index |= BEGIN_TOOK_LINE_END;
        m_stack.push_back(index);
        m_stack.push_back(scope);
        m_pushAnchors.push_back(m_anchor);
        m_anchor = end;
        m_rule = child;
        m_scope = scope;
        selectEndPattern();
        if (empty)
            m_lastEmptyPush = at;
    }
    m_position = end;
    addScopeChange(m_position, m_scope);
}

void LineParser::selectEndPattern() {
    m_endPattern = nullptr;
    m_endElsewhere = nullptr;
    m_endStart = nullptr;
    m_endSlot = nullptr;
    // The bottom pair has nothing to end.
    if (!m_rule || m_stack.size() <= 2)
        return;
    if (const RegEx* fixed = m_rule->getStaticEnd()) {
        if (!fixed->isCompiled())
            return;
        m_endPattern = fixed;
        m_endElsewhere = m_rule->getStaticEndElsewhere();
        m_endStart = &m_rule->getStaticEndStart();
        size_t index = 2 * size_t(m_rule->getId()) + 1;
        m_endSlot = m_rule->getId() > 0 && index < m_ruleSlots.size() ? &m_ruleSlots[index] : &m_looseEndSlot;
        return;
    }
    if (!m_rule->getEndTemplate() || !m_cache)
        return;
    uint16_t index = m_stack[m_stack.size() - 2] & ~BEGIN_TOOK_LINE_END;
    m_endPattern = m_cache->get(index);
    if (!m_endPattern)
        return;
    m_endElsewhere = m_cache->getElsewhere(index);
    while (m_cacheSlots.size() <= index)
        m_cacheSlots.emplace_back();
    m_endSlot = &m_cacheSlots[index];
}

const ParserRule* LineParser::ruleForScope(uint16_t scope) const {
    if (scope == m_rootScope)
        return m_root;
    const DocumentScope* node = m_scopes ? m_scopes->getScope(scope) : nullptr;
    if (!node || !m_rules)
        return nullptr;
    return m_rules->getRule(node->getRuleId());
}

uint16_t LineParser::scopeForRule(const ParserRule* rule, uint16_t parent, const MatchResults& results) {
    if (rule->namesCaptures()) {
        if (!m_scopes || m_scopes->size() >= 0xFFFF)
            return parent;
        return m_scopes->internNamed(rule->getId(), parent, rule->scopeNameFor(results, m_text))->getIndex();
    }
    // Most matches open a scope met just before: a small cache spares the store's lookup.
    uint32_t key = (uint32_t(rule->getId()) << 16) | parent;
    ScopeCacheEntry& cached = m_scopeCache[(key * 2654435761u) >> (32 - SCOPE_CACHE_BITS)];
    if (cached.generation == m_scopeGeneration && cached.key == key)
        return cached.scope;
    // Scope ids are 16-bit: a store that is full opens no more scopes.
    if (!m_scopes || m_scopes->size() >= 0xFFFF)
        return parent;
    const DocumentScope* scope = m_scopes->intern(rule->getId(), parent, rule->getScopeName().c_str());
    if (!scope)
        return parent;
    cached = ScopeCacheEntry{key, scope->getIndex(), m_scopeGeneration};
    return scope->getIndex();
}

void LineParser::applyCaptures(const std::map<uint16_t, ParserRule*>& captures, const MatchResults& results, int base,
                               int groupEnd, uint16_t parent) {
    if (captures.empty())
        return;
    int end = std::min(groupEnd, results.getCount());
    for (int g = base; g < end;)
        g = applyCapture(captures, results, base, g, end, parent);
}

int LineParser::applyCapture(const std::map<uint16_t, ParserRule*>& captures, const MatchResults& results, int base,
                             int g, int groupEnd, uint16_t parent) {
    auto entry = results.isGroupMatched(g) ? captures.find(static_cast<uint16_t>(g - base)) : captures.end();
    if (entry == captures.end() || !entry->second)
        return g + 1;
    uint16_t scope = scopeForRule(entry->second, parent, results);
    int32_t end = results.getEnd(g);
    addScopeChange(results.getBegin(g), scope);
    int next = g + 1;
    // Groups inside this one take its scope as their parent.
    while (next < groupEnd && results.isGroupMatched(next) && results.getEnd(next) <= end)
        next = applyCapture(captures, results, base, next, groupEnd, scope);
    addScopeChange(end, parent);
    return next;
}

uint16_t LineParser::getDynamicEndPattern(const ParserRule* rule, const MatchResults& results, int group) {
    if (!m_cache)
        return EndPatternCache::MAX_ENTRIES;
    int32_t begin = results.getBegin(group);
    int32_t end = results.getEnd(group);
    uint32_t crc = zem::crc32(static_cast<size_t>(end - begin) * sizeof(wchar_t), m_text + begin);
    uint16_t index = m_cache->find(rule->getId(), crc);
    if (index != EndPatternCache::NO_ENTRY)
        return index;
    // A pattern that does not compile still gets its own entry, which never matches.
    index =
        m_cache->add(rule->getId(), crc, ParserRule::buildEndPattern(*rule->getEndTemplate(), results, m_text, group));
    // A full cache gives an index with no pattern, which keeps clear of the flag bit.
    return index == EndPatternCache::NO_ENTRY ? EndPatternCache::MAX_ENTRIES : index;
}

void LineParser::addRun(std::vector<ScopeRun>& runs, int32_t position, uint16_t scope) {
    if (position < 0 || position >= MAX_POSITION)
        return;
    if (!runs.empty()) {
        ScopeRun& last = runs.back();
        if (last.scope == scope)
            return;
        if (last.column == position) {
            // A replaced record that now repeats the one before it says nothing.
            if (runs.size() > 1 && runs[runs.size() - 2].scope == scope)
                runs.pop_back();
            else
                last.scope = scope;
            return;
        }
        if (position < last.column) {
            auto at = std::lower_bound(runs.begin(), runs.end(), position,
                                       [](const ScopeRun& run, int32_t p) { return run.column < p; });
            runs.insert(at, ScopeRun{static_cast<uint16_t>(position), scope});
            return;
        }
    }
    // Written in place: a run put together on the stack in halves and read back whole
    // stalled every change.
    ScopeRun& added = runs.emplace_back();
    added.column = static_cast<uint16_t>(position);
    added.scope = scope;
}

bool LineParser::takeStoredChange(ColumnSpan& changed) {
    const bool stored = m_stored;
    m_stored = false;
    changed = m_storedChange;
    return stored;
}

bool LineParser::storeBlock(LineHeader* header) {
    m_stored = true;
    if (m_document)
        m_document->noteParseStored();
    if (header->parserBlock) {
        const ParserBlockHeader* old = header->blockHeader();
        const ScopeRun* runs = reinterpret_cast<const ScopeRun*>(header->parserBlock + old->runsOffset);
        m_storedChange = changedColumns(runs, (old->endStateOffset - old->runsOffset) / sizeof(ScopeRun), m_runs.data(),
                                        m_runs.size());
    } else {
        m_storedChange = changedColumns(nullptr, 0, m_runs.data(), m_runs.size());
    }
    // Out of memory: the line has no stored result and stays dirty.
    if (!writeBlock(header, m_startStack, m_runs.data(), m_runs.size(), m_stack.data(), m_stack.size())) {
        m_storedChange = ColumnSpan();
        return false;
    }
    header->flags |= LINE_PARSED;
    return true;
}

bool LineParser::writeBlock(LineHeader* header, const std::vector<uint16_t>& startStack, const ScopeRun* runs,
                            size_t runCount, const uint16_t* endStack, size_t endUnits) {
    // Laid out straight into the line's block: the start stack, the runs, the end stack.
    const size_t startBytes = startStack.size() * 2;
    const size_t runsOffset = HEADER_BYTES + ((startBytes + 3) & ~size_t(3));
    const size_t stackOffset = runsOffset + runCount * sizeof(ScopeRun);
    const size_t stackBytes = endUnits * 2;
    const size_t size = (stackOffset + stackBytes + 3) & ~size_t(3);
    if (!header->parserBlock || getU32(header->parserBlock) < size) {
        freeParserBlock(header->parserBlock);
        header->parserBlock = allocateParserBlock(size);
        if (!header->parserBlock)
            return false;
    }
    uint8_t* block = header->parserBlock;
    putU32(block, static_cast<uint32_t>(size));
    putU32(block + 4, static_cast<uint32_t>(runsOffset));
    putU32(block + 8, static_cast<uint32_t>(stackOffset));
    putU32(block + 12, static_cast<uint32_t>(stackBytes));
    std::memcpy(block + HEADER_BYTES, startStack.data(), startBytes);
    std::memset(block + HEADER_BYTES + startBytes, 0, runsOffset - HEADER_BYTES - startBytes);
    std::memcpy(block + runsOffset, runs, runCount * sizeof(ScopeRun));
    std::memcpy(block + stackOffset, endStack, stackBytes);
    std::memset(block + stackOffset + stackBytes, 0, size - stackOffset - stackBytes);
    return true;
}

} // namespace corvel
