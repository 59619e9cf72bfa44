/*
 * Turns a grammar rule's patterns into forms a parser can search with, and shares them between
 * rules. addChild and setEndPattern queue patterns; prepare later compiles them under one lock,
 * sorting children into a literal table and a list to be searched. An end pattern that refers to
 * captures becomes a template instead, filled by buildEndPattern from a begin match. Changing a
 * rule clears m_ready, and readers go through ready() before they use the prepared parts.
 */
#include "corvel/document/ParserRule.h"

#include "corvel/text/RegExCache.h"
#include "corvel/text/SharedCache.h"
#include "zem/log/LogManager.h"
#include "zem/thread/CriticalSection.h"

#include <algorithm>
#include <tuple>

namespace corvel {

namespace {

std::atomic<int> g_liveRules{0};

constexpr uint32_t INLINE_OPTION_BITS = zem::REGEX_IGNORE_CASE | zem::REGEX_EXTENDED | zem::REGEX_MULTILINE;
// The largest number that fits one 16-bit character, which is how a template stores a group
// reference.
constexpr uint32_t MAX_GROUP_REFERENCE = 65535;

// Whether an unescaped \G stands in the pattern.
bool holdsSearchAnchor(const std::wstring& pattern) {
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != L'\\')
            continue;
        if (pattern[i + 1] == L'G')
            return true;
        // Steps over the escaped character, so an escaped backslash followed by a plain G is not
        // taken for the anchor.
        ++i;
    }
    return false;
}

// The pattern with every \G outside a character class made a look-ahead that never
// matches, so that it cannot match anywhere.
std::wstring withoutSearchAnchor(const std::wstring& pattern) {
    std::wstring out;
    out.reserve(pattern.size() + 8);
    // Counts nested brackets, as classes may hold classes. Escaped brackets never reach the count,
    // because escape pairs are copied whole above it.
    int classDepth = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        wchar_t c = pattern[i];
        if (c == L'\\' && i + 1 < pattern.size()) {
            // For example, \Gfoo|bar becomes (?!)foo|bar: the first branch can no longer match,
            // the second still can.
            if (pattern[i + 1] == L'G' && classDepth == 0)
                out += L"(?!)";
            else
                out.append(pattern, i, 2);
            ++i;
            continue;
        }
        if (c == L'[')
            ++classDepth;
        else if (c == L']' && classDepth > 0)
            --classDepth;
        out += c;
    }
    return out;
}

// Every ASCII punctuation and white-space character: escaped, each matches itself, and
// captured text can bring in no pattern syntax (also under "x", where bare spaces and
// "#" would vanish).
bool needsEscape(wchar_t c) {
    if (c == L' ' || (c >= 9 && c <= 13))
        return true;
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Guards making rules ready (which also reads what other rules hold) and the combined
// child patterns.
zem::CriticalSection& childPatternLock() {
    static zem::CriticalSection lock;
    return lock;
}

// The engine options of a pattern searched as a child.
uint32_t childOptionBits(const RegExLiteral& pattern) {
    RegExOptions options = parseRegExOptions(pattern.options().c_str());
    // Other option bits and the global flag are dropped. Groups are always captured, since
    // children are told apart and scopes named by group.
    return (options.bits & INLINE_OPTION_BITS) | zem::REGEX_CAPTURE_GROUP;
}

// Compiled scan patterns by text and options: grammars share many patterns, and every
// change to a grammar compiles all of them again. Reading where a pattern can start takes
// longer than finding it here.
typedef std::tuple<std::wstring, uint32_t, uint8_t> ScanPatternKey;

SharedCache<ScanPatternKey, const ScanPattern>& scanPatterns() {
    static SharedCache<ScanPatternKey, const ScanPattern> cache;
    return cache;
}

} // namespace

ParserRule::ParserRule() {
    ++g_liveRules;
}

ParserRule::~ParserRule() {
    --g_liveRules;
}

int ParserRule::liveCount() {
    return g_liveRules.load();
}

// Gives null when the pattern does not compile. atAnchor is the pattern as written; elsewhere is
// the variant whose \G cannot match, for searches where the anchor does not hold.
std::shared_ptr<const ScanPattern> ScanPattern::compile(const std::wstring& pattern, uint32_t options,
                                                        uint8_t globalFlag) {
    const ScanPatternKey key(pattern, options, globalFlag);
    return scanPatterns().get(key, [&]() -> std::shared_ptr<const ScanPattern> {
        std::shared_ptr<ScanPattern> out(new ScanPattern());
        out->atAnchor = RegExCache::get(pattern, options, globalFlag);
        if (!out->atAnchor->isCompiled())
            return nullptr;
        out->start = PatternStart::of(pattern, options);
        out->elsewhere = ParserRule::withoutAnchor(*out->atAnchor);
        // withoutAnchor gives null both when there is no \G and when the variant fails to compile;
        // either way the two searches share one expression.
        if (!out->elsewhere)
            out->elsewhere = out->atAnchor;
        return out;
    });
}

namespace {

// A reference is one digit from 1 to 9: "$12" is group 1 followed by the text "2", and "$0" is
// plain text.
bool isCaptureReference(const std::wstring& name, size_t at) {
    return name[at] == L'$' && at + 1 < name.size() && name[at + 1] >= L'1' && name[at + 1] <= L'9';
}

} // namespace

void ParserRule::setScopeName(const std::wstring& name) {
    m_scopeName = name;
    m_namesCaptures = false;
    for (size_t at = 0; at < name.size() && !m_namesCaptures; ++at)
        m_namesCaptures = isCaptureReference(name, at);
}

// text must be the buffer the match offsets count from. "tag.$1.x" with "div" in group 1 gives
// "tag.div.x"; a group that did not match adds nothing and leaves "tag..x".
std::wstring ParserRule::scopeNameFor(const MatchResults& results, const wchar_t* text) const {
    if (!m_namesCaptures)
        return m_scopeName;
    std::wstring out;
    out.reserve(m_scopeName.size() + 16);
    for (size_t at = 0; at < m_scopeName.size(); ++at) {
        if (!isCaptureReference(m_scopeName, at)) {
            out += m_scopeName[at];
            continue;
        }
        int group = m_scopeName[++at] - L'0';
        if (results.isGroupMatched(group))
            out.append(text + results.getBegin(group), text + results.getEnd(group));
    }
    return out;
}

size_t ScanPattern::prune() {
    return scanPatterns().prune();
}

// Returns true if the child is already present or queued, and then ignores the new pattern.
// Otherwise it queues the child and returns false; whether the pattern compiles as a scan pattern
// is found out in prepare.
bool ParserRule::addChild(const RegExLiteral& pattern, ParserRule* child) {
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end() ||
        std::any_of(m_pending.begin(), m_pending.end(), [child](const PendingChild& p) { return p.child == child; }))
        return true;
    // The pattern of the first add becomes the child's own and stays so under later parents.
    if (!child->m_ownLiteral) {
        child->m_ownLiteral.reset(new RegExLiteral(pattern));
        child->m_ownRegex = RegExCache::get(pattern.pattern(), childOptionBits(pattern), 0);
    }
    // A null otherPattern means the child's own literal is to be used, which saves a copy in the
    // usual case of equal patterns.
    PendingChild pending{child, nullptr};
    if (pattern != *child->m_ownLiteral)
        pending.otherPattern.reset(new RegExLiteral(pattern));
    m_pending.push_back(std::move(pending));
    m_ready.store(false, std::memory_order_release);
    return false;
}

void ParserRule::prepare() const {
    zem::CriticalSectionLock guard(childPatternLock());
    // Another thread may have done the work while this one waited for the lock.
    if (m_ready.load(std::memory_order_relaxed))
        return;
    // Once made, a rule is only read; its lazily made parts are made once, under the lock.
    ParserRule& self = const_cast<ParserRule&>(*this);
    size_t count = m_children.size() + m_pending.size();
    self.m_children.reserve(count);
    self.m_childGroups.reserve(count);
    self.m_scanChildren.reserve(count);
    // Queue order fixes both the children's priority and their group numbers, so it must be kept.
    for (const PendingChild& pending : m_pending)
        self.addReadyChild(pending.otherPattern ? *pending.otherPattern : *pending.child->m_ownLiteral, pending.child);
    self.m_pending.clear();
    self.m_pending.shrink_to_fit();
    if (m_pendingEnd) {
        std::unique_ptr<RegExLiteral> end = std::move(self.m_pendingEnd);
        self.makeEndReady(*end);
    }
    // Comes last, with release order, so that a thread that reads true with acquire order also
    // sees the finished lists.
    m_ready.store(true, std::memory_order_release);
}

void ParserRule::addReadyChild(const RegExLiteral& pattern, ParserRule* child) {
    uint32_t bits = childOptionBits(pattern);
    std::shared_ptr<const ScanPattern> compiled = ScanPattern::compile(pattern.pattern(), bits, 0);
    if (!compiled) {
        zem::RegExError error;
        // The failed compile left no expression to ask, so the pattern is compiled once more for
        // its error text. The child then takes no group number and is left out of all the lists.
        RegEx::create(pattern.pattern(), bits, 0)->getError(error);
        zem::logMessage(zem::LOG_INFO, zem::LOG_UNKNOWN_SOURCE,
                        L"RegExComposite::push: Error compiling partial RE: `%s`", error.message.c_str());
        return;
    }
    // The child's own pattern, the one it was first added with, is the same under every parent.
    const RegExLiteral& ownLiteral = *child->m_ownLiteral;
    // Compares the masked options, so literals that differ in an option children do not use still
    // count as the same pattern.
    const bool own =
        &pattern == &ownLiteral || (pattern.pattern() == ownLiteral.pattern() && bits == childOptionBits(ownLiteral));
    // The combined pattern gives each child a group, then one per capture of the child's;
    // its text is only made when asked for.
    int group = m_nextGroup;
    // A child with two captures at group 1 uses groups 1 to 3, and the next child starts at 4.
    m_nextGroup += compiled->atAnchor->captureCount() + 1;
    m_children.push_back(child);
    m_childGroups.push_back(ChildGroup{group, child});
    m_scanChildren.emplace_back(child, compiled, own);
    // Both sides refer to the child by its index in m_scanChildren, so entries there must not be
    // moved or removed.
    if (m_scanChildren.back().inTable)
        m_literalChildren.add(m_scanChildren.size() - 1, compiled->start);
    else
        m_searchedChildren.push_back(static_cast<uint32_t>(m_scanChildren.size() - 1));
    // The combined pattern no longer covers all children and is built again on the next request.
    m_childPattern.reset();
    m_childPatternReady.store(false);
}

void ParserRule::reserveChildren(size_t count) {
    m_pending.reserve(m_pending.size() + count);
}

// Gives null when there are no children or the combined pattern does not compile. The result
// belongs to the rule and goes when a later child is made ready.
const RegEx* ParserRule::getChildPattern() const {
    ready();
    if (m_childGroups.empty())
        return nullptr;
    // A flag of its own, not the pointer, says that the pattern was built, so a build that gave
    // nothing is not tried again on each call.
    if (!m_childPatternReady.load(std::memory_order_acquire)) {
        // Parse workers of several documents may share the rule.
        zem::CriticalSectionLock guard(childPatternLock());
        if (!m_childPatternReady.load(std::memory_order_relaxed)) {
            RegExComposite composite;
            // Goes in the order in which addReadyChild gave out groups, so that the numbers in
            // m_childGroups fit the combined pattern.
            for (const ScanChild& child : m_scanChildren) {
                const RegEx& pattern = *child.pattern->atAnchor;
                composite.pushCompiled(pattern.options() & INLINE_OPTION_BITS, pattern.pattern(),
                                       pattern.captureCount(), child.rule);
            }
            m_childPattern = composite.build();
            m_childPatternReady.store(true, std::memory_order_release);
        }
    }
    const RegEx* pattern = m_childPattern.get();
    return pattern && pattern->isCompiled() ? pattern : nullptr;
}

namespace {

// The entry of a group among groups by increasing number, and the group after its own.
template <class Entry>
const Entry* findGroup(const std::vector<Entry>& groups, int group, int nextGroup, int* groupEnd) {
    // The binary search relies on groups being added with rising numbers. With entries at 1 and 4
    // and nextGroup 6, group 4 is found with end 6, while group 2, a capture inside the first
    // child, gives null and leaves groupEnd as it was.
    auto it = std::lower_bound(groups.begin(), groups.end(), group,
                               [](const Entry& entry, int g) { return entry.group < g; });
    if (it == groups.end() || it->group != group)
        return nullptr;
    if (groupEnd)
        *groupEnd = it + 1 != groups.end() ? (it + 1)->group : nextGroup;
    return &*it;
}

} // namespace

// The child's own captures are the groups after group and before groupEnd.
ParserRule* ParserRule::childForGroup(int group, int* groupEnd) const {
    ready();
    const ChildGroup* entry = findGroup(m_childGroups, group, m_nextGroup, groupEnd);
    return entry ? entry->child : nullptr;
}

void ParserRule::setEndPattern(const RegExLiteral& pattern) {
    // Taken from the pattern as written, before it is known whether the end is a template or
    // static.
    m_endAnchored = holdsSearchAnchor(pattern.pattern());
    m_hasEnd = true;
    // Clears both kinds of end first, so a rule that changes from one to the other keeps nothing
    // of the old one.
    m_staticEnd.reset();
    m_pendingEnd.reset();
    m_endRegex.reset();
    m_endTemplate = makeEndTemplate(pattern);
    if (m_endTemplate)
        return;
    RegExOptions options = parseRegExOptions(pattern.options().c_str());
    m_endRegex = RegExCache::get(pattern.pattern(), options.bits, options.globalFlag);
    // The scan form waits for prepare; m_endRegex is there at once.
    m_pendingEnd.reset(new RegExLiteral(pattern));
    m_ready.store(false, std::memory_order_release);
}

void ParserRule::makeEndReady(const RegExLiteral& pattern) {
    RegExOptions options = parseRegExOptions(pattern.options().c_str());
    m_staticEnd = ScanPattern::compile(pattern.pattern(), options.bits, options.globalFlag);
    if (m_staticEnd)
        return;
    // One that does not compile never matches; the rule still opens its scope.
    std::shared_ptr<ScanPattern> broken(new ScanPattern());
    broken->atAnchor = RegExCache::get(pattern.pattern(), options.bits, options.globalFlag);
    broken->elsewhere = broken->atAnchor;
    m_staticEnd = broken;
}

// A rule with no static end, such as one with a template, gets a default start. Otherwise the
// reference points into m_staticEnd, which setEndPattern lets go, so it should not be kept across
// a change of the rule.
const PatternStart& ParserRule::getStaticEndStart() const {
    static const PatternStart everywhere;
    const ParserRule& rule = ready();
    return rule.m_staticEnd ? rule.m_staticEnd->start : everywhere;
}

RegExPtr ParserRule::withoutAnchor(const RegEx& pattern) {
    if (!holdsSearchAnchor(pattern.pattern()))
        return nullptr;
    RegExPtr elsewhere =
        RegExCache::get(withoutSearchAnchor(pattern.pattern()), pattern.options(), pattern.globalFlag());
    return elsewhere->isCompiled() ? elsewhere : nullptr;
}

// Gives null when the pattern holds no escaped number, which tells setEndPattern to treat the end
// as static. In the template a zero character marks a reference and the next character is its
// group number: </\1> becomes </, 0, 1, >.
std::unique_ptr<EndPatternTemplate> ParserRule::makeEndTemplate(const RegExLiteral& pattern) {
    std::unique_ptr<EndPatternTemplate> out(new EndPatternTemplate());
    RegExOptions options = parseRegExOptions(pattern.options().c_str());
    out->options = options.bits;
    out->globalFlag = options.globalFlag;
    const std::wstring& text = pattern.pattern();
    bool seen = false;
    bool escape = false;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (!escape) {
            if (c == L'\\')
                escape = true;
            else
                out->text += c;
            continue;
        }
        escape = false;
        // Other escapes are copied with their backslash. An escaped backslash is used up here, so
        // a digit after it stays plain text.
        if (c < L'0' || c > L'9') {
            out->text += L'\\';
            out->text += c;
            continue;
        }
        uint32_t number = 0;
        size_t end = i;
        // Digits beyond the largest group number only keep the number too large.
        while (end < text.size() && text[end] >= L'0' && text[end] <= L'9') {
            // Stops the number from overflowing: for \123456789 it stays at 123456, already too
            // large.
            if (number <= MAX_GROUP_REFERENCE)
                number = number * 10 + (text[end] - L'0');
            ++end;
        }
        // A number that is too large is dropped from the text but still counts as seen, so the end
        // remains a template.
        if (number <= MAX_GROUP_REFERENCE) {
            out->text += L'\0';
            out->text += static_cast<wchar_t>(number);
        }
        seen = true;
        // The loop's own increment then lands on the first character after the digits.
        i = end - 1;
    }
    // A lone backslash at the end is put back, so the engine judges the pattern as it was written.
    if (escape)
        out->text += L'\\';
    if (!seen)
        return nullptr;
    return out;
}

// base is added to each stored number, for a begin match whose groups sit inside a larger pattern:
// with base 4, reference 1 reads group 5. If that group holds a.b, the template of </\1> yields
// </a\.b>. Gives null when the result does not compile.
RegExPtr ParserRule::buildEndPattern(const EndPatternTemplate& pattern, const MatchResults& results,
                                     const wchar_t* text, int base) {
    std::wstring out;
    out.reserve(pattern.text.size() + 16);
    const std::wstring& t = pattern.text;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != 0) {
            out += t[i];
            continue;
        }
        if (++i >= t.size())
            break;
        int group = base + static_cast<int>(t[i]);
        // A group that is missing or did not match adds nothing, and the rest of the pattern is
        // still built.
        if (group >= results.getCount() || !results.isGroupMatched(group))
            continue;
        for (int at = results.getBegin(group); at < results.getEnd(group); ++at) {
            if (needsEscape(text[at]))
                out += L'\\';
            out += text[at];
        }
    }
    RegExPtr compiled = RegEx::create(out, pattern.options, pattern.globalFlag);
    if (!compiled->isCompiled())
        return nullptr;
    return compiled;
}

} // namespace corvel
