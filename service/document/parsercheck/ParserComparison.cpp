/*
 * Runs two parsers over one document a line at a time and keeps the first line whose scope records
 * or end stack differ. Each parser carries its own stack forward, while both work with the
 * document's scope store and one end-pattern cache, so equal results have equal numbers. A case
 * builds a fresh document from a grammar and a text for each comparison, and shrinking repeats
 * that whole comparison after each trial change.
 */
#include "parsercheck/ParserComparison.h"

#include "parsercheck/ReferenceParser.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentScope.h"
#include "corvel/document/DocumentScopeStore.h"
#include "corvel/document/EndPatternCache.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "corvel/document/PatternTree.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace corvel {

namespace {

// In a report "?" is an index the store has no scope for, and "-" a scope whose name is empty.
std::string scopeName(Document& document, uint16_t scope) {
    const DocumentScope* node = document.getScopeStore().getScope(scope);
    std::wstring name = node ? node->getName() : L"?";
    return quoted(name.empty() ? L"-" : name);
}

// The stack is read as pairs, cache index then scope, and printed raw: an index of 3 with the
// line-end flag 0x8000 beside it shows as 32771.
std::string describeRecords(Document& document, const ScopeRun* runs, size_t count, const uint16_t* stack,
                            size_t units) {
    std::string out;
    for (size_t k = 0; k < count; ++k)
        out += (k ? " " : "") + std::to_string(runs[k].column) + ":" + scopeName(document, runs[k].scope);
    out += "  | end stack";
    for (size_t k = 0; k + 1 < units; k += 2)
        out += " " + std::to_string(stack[k]) + "/" + scopeName(document, stack[k + 1]);
    return out;
}

// The sizes are compared first because the loop indexes b up to count.
bool sameRuns(const ScopeRun* a, const std::vector<ScopeRun>& b, size_t count) {
    if (count != b.size())
        return false;
    for (size_t k = 0; k < count; ++k) {
        if (a[k].column != b[k].column || a[k].scope != b[k].scope)
            return false;
    }
    return true;
}

} // namespace

// Without a grammar the result is the default one, with no lines and no difference, which agrees()
// takes as agreement.
Comparison compareWithReference(Document& document, EndPatternCache* givenCache) {
    Comparison out;
    const ParserRule* root = document.getGrammar();
    if (!root)
        return out;
    document.lockEdit();
    document.setGrammar(root, root->getId(), root->getScopeName().c_str(), true);
    EndPatternCache ownCache;
    EndPatternCache& cache = givenCache ? *givenCache : ownCache;
    cache.clear();
    LineParser parser;
    parser.bind(&document, &cache);
    ReferenceParser reference(root, document.getScopeStore(), cache);
    out.lines = document.getLineCount();
    for (int32_t line = 0; line < out.lines; ++line) {
        int32_t length = document.getLineLength(line);
        GapBuffer::View view = document.readText(document.getLineStart(line), length);
        std::wstring text(view.data(), view.data() + length);
        // The reference goes first, so a new end pattern is usually in the shared cache by the
        // time the line parser needs it.
        reference.parseLine(text.data(), length);
        const std::vector<uint16_t>& expectedStack = reference.endStack();
        // Only the header is fetched before parsing; mismatch reads parserBlock from it at each
        // call, and so sees the block that the latest store left.
        const LineHeader* header = document.getLineHeader(line);
        // The line's block as the parser left it, or why it is not the reference's.
        auto mismatch = [&](bool parsed, const char* how) -> std::string {
            const uint8_t* block = parsed && header ? header->parserBlock : nullptr;
            const ParserBlockHeader* head = block ? header->blockHeader() : nullptr;
            const ScopeRun* runs = head ? reinterpret_cast<const ScopeRun*>(block + head->runsOffset) : nullptr;
            // The runs fill the block up to the end state, so the gap gives their number: offsets
            // 16 and 28 with runs of 4 bytes make 3.
            size_t count = head ? (head->endStateOffset - head->runsOffset) / sizeof(ScopeRun) : 0;
            const uint16_t* stack = head ? reinterpret_cast<const uint16_t*>(block + head->endStateOffset) : nullptr;
            size_t units = head ? head->endStateSize / 2 : 0;
            // The unit counts must match before std::equal runs, as it reads as many units of the
            // stack as the reference has.
            if (head && sameRuns(runs, reference.runs(), count) && units == expectedStack.size() &&
                std::equal(expectedStack.begin(), expectedStack.end(), stack))
                return std::string();
            return std::string("\n  ") + how +
                   (head ? describeRecords(document, runs, count, stack, units) : "<not parsed>");
        };
        bool parsed = parser.parseLine(line);
        std::string report = mismatch(parsed, "parser:    ");
        // Every other line is parsed again from a copy in two parts, stopped at a column of
        // its own: its first part stored with the runs after it that the line holds (here
        // the whole parse's own, so nothing may change), then the rest.
        if (line % 2 == 1 && report.empty() && parser.copyLine(line)) {
            const int32_t stop = (line * 37 + length / 3) % (length + 1);
            ColumnSpan changed;
            if (parser.parseCopyUntil(stop) && parser.storeCopyAhead(changed)) {
                report = mismatch(true, "first part: ");
                if (report.empty() && !changed.empty())
                    report = "\n  first part stopped at " + std::to_string(stop) + " changed columns " +
                             std::to_string(changed.first) + ".." + std::to_string(changed.end);
            }
            parser.finishCopy();
            parsed = parser.storeCopy();
            if (report.empty())
                report = mismatch(parsed, "from a copy: ");
        }
        if (report.empty())
            continue;
        // Each differing line is counted but only the first is described: both parsers go on from
        // their own stacks, so later lines may differ only because this one did.
        if (out.differing++ > 0)
            continue;
        out.first = line;
        out.report = "line " + std::to_string(line) + " L\"" + quoted(text) + "\"\n  reference: " +
                     describeRecords(document, reference.runs().data(), reference.runs().size(), expectedStack.data(),
                                     expectedStack.size()) +
                     report;
    }
    out.tokens = reference.tokens();
    parser.unbind();
    document.unlockEdit();
    return out;
}

Comparison ParserCase::compare() const {
    // The rules are declared before the document, so they outlive it; the document holds a pointer
    // to the root.
    std::unique_ptr<ParserRuleRepository> rules = grammar.build();
    ParserRule* root = rules->getRule(1);
    Document document(nullptr);
    document.lockEdit();
    document.setGrammar(root, root->getId(), root->getScopeName().c_str(), true);
    document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
    document.unlockEdit();
    return compareWithReference(document);
}

std::string ParserCase::describe() const {
    return "grammar:\n" + grammar.describe() + "text: L\"" + quoted(text) + "\"\n";
}

// A greedy search: best is replaced only by a trial that still disagrees, so the result is small
// but need not be the smallest possible.
ParserCase ParserCase::shrunk() const {
    ParserCase best = *this;
    // Tries each change that `make` offers (by index, until it offers none) and keeps those
    // after which the two still disagree.
    auto reduce = [&](const std::function<bool(ParserCase&, size_t)>& make) {
        for (size_t k = 0;;) {
            ParserCase trial = best;
            if (!make(trial, k))
                return;
            // After a kept removal the next element has moved to index k, so k stays. With a, b, c
            // and only b needed: a goes at 0, b is kept and k becomes 1, c goes at 1, and the next
            // call ends the loop.
            if (!trial.compare().agrees())
                best = trial;
            else
                ++k;
        }
    };
    auto eraseAt = [](auto& list, size_t k) {
        if (k >= list.size())
            return false;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        return true;
    };
    reduce([&](ParserCase& c, size_t k) { return eraseAt(c.grammar.top, k); });
    // Only entries in a rule's lists are dropped; the rules stay in place, so their positions in
    // the grammar do not shift.
    for (size_t rule = 0; rule < best.grammar.rules.size(); ++rule) {
        reduce([&](ParserCase& c, size_t k) { return eraseAt(c.grammar.rules[rule].children, k); });
        reduce([&](ParserCase& c, size_t k) { return eraseAt(c.grammar.rules[rule].captures, k); });
        reduce([&](ParserCase& c, size_t k) { return eraseAt(c.grammar.rules[rule].endCaptures, k); });
    }
    // Runs of text, from long to single units (a surrogate pair's halves stay together).
    for (size_t run = best.text.size() / 2; run >= 1; run /= 2) {
        reduce([&](ParserCase& c, size_t k) {
            size_t at = k * run;
            if (at >= c.text.size())
                return false;
            // With run 4 and k 1 the cut starts at 4; if units 3 and 4 are a pair it starts at 3
            // and ends at 7, or at 8 if unit 7 is the second half of another pair.
            if (at > 0 && isLowSurrogate(c.text[at]) && isHighSurrogate(c.text[at - 1]))
                --at;
            size_t end = std::min(c.text.size(), at + run);
            if (end < c.text.size() && isLowSurrogate(c.text[end]))
                ++end;
            c.text.erase(at, end - at);
            return true;
        });
    }
    return best;
}

} // namespace corvel
