/*
 * Walks a line from left to right, asking the regex engine at each position it stops at for the
 * open region's end first and then for the rule's children in order. A match taken pushes or pops
 * a pair on the stack, which picks the end pattern to look for next, and scope changes pass
 * through one function that merges them into runs. The stack outlives the line, so lines must come
 * in document order, starting from a reset.
 */
#include "parsercheck/ReferenceParser.h"

#include "corvel/document/DocumentScope.h"
#include "corvel/document/DocumentScopeStore.h"
#include "corvel/document/EndPatternCache.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "corvel/document/PatternTree.h"
#include "zem/base/Crc.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr uint16_t TOOK_LINE_END = 0x8000; // beside a cache index in the stack
constexpr int32_t LAST_POSITION = 0xFFFF;  // records stop here

} // namespace

ReferenceParser::ReferenceParser(const ParserRule* root, DocumentScopeStore& scopes, EndPatternCache& cache)
    : m_root(root), m_scopes(scopes), m_cache(cache), m_results(zem::createMatchResultsRegEx()) {
    reset();
}

void ReferenceParser::reset() {
    // The bottom pair stands for the root: scope 0 and no end pattern. selectEnd gives it none, so
    // takeEnd never pops it.
    m_stack.assign({0, 0});
    m_tokens = 0;
}

int32_t ReferenceParser::next(int32_t at) const {
    return at + 1 < m_length && isHighSurrogate(m_text[at]) && isLowSurrogate(m_text[at + 1]) ? at + 2 : at + 1;
}

void ReferenceParser::parseLine(const wchar_t* text, int32_t length) {
    // The engine would read the unit after a high surrogate that ends the text: it is left
    // out, as the line parser leaves it out.
    if (length > 0 && isHighSurrogate(text[length - 1]))
        --length;
    m_text = text;
    m_length = length;
    m_runs.clear();
    // One entry per open pair keeps takeEnd's pop matched. Regions opened on earlier lines get -1,
    // a place no position equals, since \G has none for them on this line.
    m_anchors.assign(m_stack.size() / 2, -1);
    // If the top region's begin match reached the end of its line, \G holds at the start of this
    // one.
    m_anchor = m_stack.size() > 2 && (m_stack[m_stack.size() - 2] & TOOK_LINE_END) ? 0 : -1;
    m_scope = m_stack.back();
    m_rule = ruleOf(m_scope);
    selectEnd();
    record(0, m_scope);
    int32_t plain = -1; // start of plain text not yet recorded
    int32_t emptyPush = -1;
    // A region closed with nothing taken at the line break covers the break.
    int32_t breakStart = length;
    if (breakStart > 0 && text[breakStart - 1] == L'\n')
        --breakStart;
    if (breakStart > 0 && text[breakStart - 1] == L'\r')
        --breakStart;
    bool closedAtBreak = false;
    for (int32_t i = 0; i < length;) {
        const bool atAnchor = i == m_anchor;
        // An empty end match leaves i where it is, and the parent is then tried at the same place.
        // This cannot go on forever: each end shortens the stack, and emptyPush allows one empty
        // begin per position.
        if (m_end && tryAt(atAnchor ? m_end : m_endElsewhere, i)) {
            if (plain >= 0)
                record(plain, m_scope);
            plain = -1;
            const bool empty = m_results->getBegin(0) == m_results->getEnd(0);
            takeEnd();
            i = m_results->getEnd(0);
            // In "ab\n" a region closed by an empty match at 2 has breakStart 2 and length 3: no
            // parent record is made, so the closed scope keeps the break while the stack already
            // holds the parent.
            if (empty && i >= breakStart && i < length)
                closedAtBreak = true;
            else if (i != length)
                record(i, m_scope);
            continue;
        }
        const ParserRule* matched = nullptr;
        if (m_rule) {
            for (const ScanChild& child : m_rule->getScanChildren()) {
                if (tryAt(atAnchor ? child.atAnchor : child.elsewhere, i)) {
                    matched = child.rule;
                    break;
                }
            }
        }
        int32_t end = matched ? m_results->getEnd(0) : i;
        // Empty text of a match rule, or of a second begin rule at one place, is plain text;
        // so is that of a begin rule with no room left to open its region.
        if (!matched || (end == i && (!opens(matched) || emptyPush == i))) {
            if (plain < 0)
                plain = i;
            i = next(i);
            continue;
        }
        if (plain >= 0)
            record(plain, m_scope);
        plain = -1;
        if (end == i)
            emptyPush = i;
        takeChild(matched, i);
        i = end;
        // A match rule left m_scope alone, so this ends its scope; a begin rule set it to the
        // region's, so this goes on inside the region, after any captures.
        record(i, m_scope);
    }
    if (plain >= 0 && !(closedAtBreak && plain >= breakStart))
        record(plain, m_scope);
    m_text = nullptr;
}

// The count of pairs includes the root's, so up to MAX_NESTING regions can be open above it.
bool ReferenceParser::opens(const ParserRule* rule) const {
    return rule->isBeginRule() && m_stack.size() / 2 <= LineParser::MAX_NESTING;
}

// Each try overwrites m_results, so a match has to be used up before the next try. A null pattern
// counts as no match.
bool ReferenceParser::tryAt(const RegEx* pattern, int32_t at) {
    if (!pattern)
        return false;
    RegEx::match(m_results.get(), pattern, m_text, m_text + m_length, m_text + at);
    return m_results->isMatched();
}

// The closing scope is read before the pop and recorded from the start of the match, so the end's
// own text and captures belong to the region. Only then do the parent's scope, rule and end
// pattern come back.
void ReferenceParser::takeEnd() {
    ++m_tokens;
    const ParserRule* closingRule = m_rule;
    uint16_t closing = m_stack.back();
    m_stack.resize(m_stack.size() - 2);
    m_anchor = m_anchors.back();
    m_anchors.pop_back();
    record(m_results->getBegin(0), closing);
    if (closingRule)
        capture(closingRule->getEndCaptures(), closing);
    m_scope = m_stack.back();
    m_rule = ruleOf(m_scope);
    selectEnd();
}

void ReferenceParser::takeChild(const ParserRule* child, int32_t at) {
    ++m_tokens;
    uint16_t scope = scopeOf(child, m_scope);
    record(at, scope);
    capture(child->getCaptures(), scope);
    if (!opens(child))
        return;
    int32_t end = m_results->getEnd(0);
    // 0 is pushed for a rule without an end template, as selectEnd then never looks in the cache.
    // Index 5 with the begin match at the line's end is stored as 0x8005.
    uint16_t index = child->getEndTemplate() ? endEntry(child) : 0;
    if (end >= m_length)
        index |= TOOK_LINE_END;
    m_stack.push_back(index);
    m_stack.push_back(scope);
    // The parent's \G place is saved before it is overwritten, and takeEnd puts it back.
    m_anchors.push_back(m_anchor);
    m_anchor = end;
    m_rule = child;
    m_scope = scope;
    selectEnd();
}

// The key is the rule and a checksum of the begin match's text, so a region opened again by the
// same text finds its filled end pattern instead of building another.
uint16_t ReferenceParser::endEntry(const ParserRule* rule) {
    int32_t begin = m_results->getBegin(0);
    int32_t end = m_results->getEnd(0);
    uint32_t crc = zem::crc32(static_cast<size_t>(end - begin) * sizeof(wchar_t), m_text + begin);
    uint16_t index = m_cache.find(rule->getId(), crc);
    if (index == EndPatternCache::NO_ENTRY)
        index = m_cache.add(rule->getId(), crc,
                            ParserRule::buildEndPattern(*rule->getEndTemplate(), *m_results, m_text, 0));
    return index == EndPatternCache::NO_ENTRY ? EndPatternCache::MAX_ENTRIES : index;
}

// Both patterns null means the region has no end to look for, which is also the outcome for a
// static end that did not compile.
void ReferenceParser::selectEnd() {
    m_end = nullptr;
    m_endElsewhere = nullptr;
    if (!m_rule || m_stack.size() <= 2)
        return;
    if (const RegEx* fixed = m_rule->getStaticEnd()) {
        if (fixed->isCompiled()) {
            m_end = fixed;
            m_endElsewhere = m_rule->getStaticEndElsewhere();
        }
        return;
    }
    if (!m_rule->getEndTemplate())
        return;
    uint16_t index = m_stack[m_stack.size() - 2] & ~TOOK_LINE_END;
    m_end = m_cache.get(index);
    m_endElsewhere = m_cache.getElsewhere(index);
}

// The stack holds scopes, not rules, so a line's rule is found again through the scope's rule id.
// A null result leaves neither end nor children to try, and the line is plain text.
const ParserRule* ReferenceParser::ruleOf(uint16_t scope) const {
    if (scope == 0)
        return m_root;
    const DocumentScope* node = m_scopes.getScope(scope);
    const ParserRuleRepository* rules = m_root ? m_root->getRepository() : nullptr;
    return node && rules ? rules->getRule(node->getRuleId()) : nullptr;
}

uint16_t ReferenceParser::scopeOf(const ParserRule* rule, uint16_t parent) {
    // Scope indexes have 16 bits; when the store is full, the text keeps its parent's scope.
    if (m_scopes.size() >= 0xFFFF)
        return parent;
    if (rule->namesCaptures())
        return m_scopes.internNamed(rule->getId(), parent, rule->scopeNameFor(*m_results, m_text))->getIndex();
    const DocumentScope* scope = m_scopes.intern(rule->getId(), parent, rule->getScopeName().c_str());
    return scope ? scope->getIndex() : parent;
}

void ReferenceParser::capture(const std::map<uint16_t, ParserRule*>& captures, uint16_t parent) {
    if (captures.empty())
        return;
    for (int group = 0; group < m_results->getCount();)
        group = captureGroup(captures, group, parent);
}

// A named group opens its scope over its text; the groups inside it nest in that scope.
int ReferenceParser::captureGroup(const std::map<uint16_t, ParserRule*>& captures, int group, uint16_t parent) {
    // An unmatched or unnamed group is skipped alone, so the groups inside it still get their turn
    // under the same parent.
    auto entry = m_results->isGroupMatched(group) ? captures.find(static_cast<uint16_t>(group)) : captures.end();
    if (entry == captures.end() || !entry->second)
        return group + 1;
    uint16_t scope = scopeOf(entry->second, parent);
    int32_t end = m_results->getEnd(group);
    record(m_results->getBegin(group), scope);
    int inner = group + 1;
    // Groups are numbered by their opening parenthesis, so nested ones follow directly. With group
    // 1 at 0..5, 2 at 2..4 and 3 at 5..8, group 2 nests and 3 stops the loop, to be taken under
    // the outer parent.
    while (inner < m_results->getCount() && m_results->isGroupMatched(inner) && m_results->getEnd(inner) <= end)
        inner = captureGroup(captures, inner, scope);
    record(end, parent);
    return inner;
}

// As the parser's block keeps them: one record per change of scope, by position; a later
// record at a position replaces the one there.
void ReferenceParser::record(int32_t position, uint16_t scope) {
    // Columns are stored in 16 bits, so a position from 65535 on is dropped instead of wrapping
    // round.
    if (position < 0 || position >= LAST_POSITION)
        return;
    if (m_runs.empty()) {
        m_runs.push_back(ScopeRun{static_cast<uint16_t>(position), scope});
        return;
    }
    if (m_runs.back().scope == scope)
        return;
    // Going back to the scope before the last run removes that run: 0:1 4:2 with scope 1 recorded
    // at 4 becomes 0:1, so neighbours do not repeat a scope.
    if (m_runs.back().column == position) {
        if (m_runs.size() > 1 && m_runs[m_runs.size() - 2].scope == scope)
            m_runs.pop_back();
        else
            m_runs.back().scope = scope;
        return;
    }
    // A capture can lie before the last record, for instance a group inside a lookbehind; its run
    // is put in by position to keep the list sorted.
    if (position < m_runs.back().column) {
        auto at = std::lower_bound(m_runs.begin(), m_runs.end(), position,
                                   [](const ScopeRun& run, int32_t p) { return run.column < p; });
        m_runs.insert(at, ScopeRun{static_cast<uint16_t>(position), scope});
        return;
    }
    m_runs.push_back(ScopeRun{static_cast<uint16_t>(position), scope});
}

} // namespace corvel
