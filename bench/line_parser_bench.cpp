// Line parser throughput with the shipped C grammar, loaded and compiled by the product's
// own bundle and grammar managers, over about 6 MB of generated C (or the file given as
// the first argument): every line parsed in order, the state carried from line to line,
// as a parse job does. Best of three passes: other work on the machine only slows.
//
// Baseline in the same run, over the same compiled rules: the reference parser the line
// parser's tests check it against, which at every character tries the end pattern and
// then each child pattern anchored there, taking the first that matches. Both must give
// every line the same scope changes and end stack.
//
// Then single characters typed mid-file: the lines re-parsed until one's start state holds.
//
// With the argument "json", only the parse a key near the start of a minified JSON line
// costs the worker: the line's first units up to the parser's limit copied, parsed with the
// shipped JSON grammar and stored, many times over. The scope changes and a checksum of the
// stored block are printed, so that a faster parse can be seen to store the same block.
#include "BenchBundles.h"
#include "BenchCSource.h"
#include "BenchJson.h"
#include "BenchSampler.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentScope.h"
#include "corvel/document/DocumentScopeStore.h"
#include "corvel/document/EndPatternCache.h"
#include "corvel/document/LineParser.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "parsercheck/ParserComparison.h"
#include "parsercheck/ReferenceParser.h"
#include "zem/base/Crc.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using corvel::ParserRule;

const size_t GENERATED_UNITS = 6400000;
const int ROUNDS = 3;
const int EDITS = 21;

double now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool readFile(const char* path, std::wstring& out) {
    std::string bytes = bench::readWhole(std::wstring(path, path + strlen(path)));
    if (bytes.empty())
        return false;
    int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
    out.clear();
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != L'\r')
            out += wide[i];
        else if (i + 1 >= wide.size() || wide[i + 1] != L'\n')
            out += L'\n';
    }
    return true;
}

void print(const char* what, double seconds, size_t units, int32_t lines) {
    std::printf("%-24s %8.3f s  %8.2f MB/s  %10.0f lines/s\n", what, seconds,
                static_cast<double>(units) / 1e6 / seconds, static_cast<double>(lines) / seconds);
}

// Types one character at the line's middle (or its start), re-parses from there until a
// line's start state holds, takes the character out again and re-parses the same way;
// milliseconds of the first re-parse.
double typeAndReparse(corvel::Document& document, corvel::LineParser& parser, int32_t line, bool atStart, wchar_t typed,
                      int32_t& reparsed) {
    int32_t length = document.getLineLength(line);
    int32_t at = document.getLineStart(line) + (atStart ? 0 : std::max(0, length - 1) / 2);
    document.insertText(at, 1, &typed, 0);
    auto reparse = [&](int32_t& count) {
        count = 0;
        for (int32_t l = line; l < document.getLineCount(); ++l) {
            if (l > line && parser.isLineCurrent(l))
                break;
            parser.parseLine(l);
            ++count;
        }
    };
    double start = now();
    reparse(reparsed);
    double ms = (now() - start) * 1e3;
    document.removeText(1, at, 0);
    int32_t back = 0;
    reparse(back);
    return ms;
}

// The long line a key near its start has parsed again: its first units up to the parser's
// limit, with the shipped JSON grammar; the best, the median and the 90th percentile of many
// parses.
int benchLongJsonLine(bench::ShippedBundleHost& host) {
    const corvel::ParserRuleRepository* rules = host.languages().getRepository();
    const ParserRule* root = rules ? rules->findRule(L"source.json") : nullptr;
    if (!root) {
        std::printf("line_parser_bench: the shipped grammars have no source.json\n");
        return 1;
    }
    const std::wstring text = bench::makeJson(1000000);
    corvel::Document document(nullptr);
    document.lockEdit();
    document.setGrammar(root, root->getId(), L"source.json", true);
    document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
    corvel::EndPatternCache cache;
    corvel::LineParser parser;
    std::vector<double> ms;
    {
        bench::Sampler sampler("json");
        for (int round = 0; round < 1000; ++round) {
            parser.bind(&document, &cache);
            double start = now();
            parser.copyLine(0);
            parser.parseCopy();
            parser.storeCopy();
            ms.push_back((now() - start) * 1e3);
            parser.unbind();
        }
    }
    std::sort(ms.begin(), ms.end());
    const corvel::LineHeader* header = document.getLineHeader(0);
    const corvel::ParserBlockHeader* block = header && header->parserBlock ? header->blockHeader() : nullptr;
    std::printf("a 1 MB JSON line, its first %d units (copy, parse, store), %zu times: best %.3f ms, median %.3f ms, "
                "p90 %.3f ms; %u scope changes, block crc %08x\n",
                corvel::LineParser::MAX_LINE_UNITS, ms.size(), ms.front(), ms[ms.size() / 2], ms[ms.size() * 9 / 10],
                block ? (block->endStateOffset - block->runsOffset) / 4 : 0,
                block ? zem::crc32(block->endStateOffset + block->endStateSize, header->parserBlock) : 0);
    document.unlockEdit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    zem::recordMainThread();
    const bool json = argc > 1 && std::strcmp(argv[1], "json") == 0;
    std::wstring text;
    if (argc > 1 && !json && !readFile(argv[1], text)) {
        std::printf("cannot read %s\n", argv[1]);
        return 1;
    }
    if (argc <= 1)
        text = bench::CSourceGenerator().make(GENERATED_UNITS);

    bench::ShippedBundleHost host;
    if (!host.found()) {
        std::printf("line_parser_bench: the shipped bundles were not found\n");
        return 1;
    }
    double compiledMs = 0;
    double loadMs = host.reload(&compiledMs);
    if (json)
        return benchLongJsonLine(host);
    const corvel::ParserRuleRepository* rules = host.languages().getRepository();
    const ParserRule* root = rules ? rules->findRule(L"source.c") : nullptr;
    if (!root) {
        std::printf("line_parser_bench: the shipped grammars have no source.c\n");
        return 1;
    }
    // The rules a C document can reach: the root's children, theirs, and every capture's.
    std::set<const ParserRule*> reached{root};
    std::vector<const ParserRule*> pending{root};
    while (!pending.empty()) {
        const ParserRule* rule = pending.back();
        pending.pop_back();
        std::vector<const ParserRule*> next(rule->getChildren().begin(), rule->getChildren().end());
        for (const corvel::CaptureMap* captures : {&rule->getCaptures(), &rule->getEndCaptures()}) {
            for (const auto& capture : *captures)
                next.push_back(capture.second);
        }
        for (const ParserRule* child : next) {
            if (child && reached.insert(child).second)
                pending.push_back(child);
        }
    }
    size_t grammarRules = reached.size();
    std::printf("shipped grammars loaded in %.1f ms and compiled %.1f ms later: %zu rules, %zu of them "
                "reached from the C grammar's\n",
                loadMs, compiledMs, rules->getRuleCount(), grammarRules);

    corvel::Document document(nullptr);
    document.lockEdit();
    document.setGrammar(root, root->getId(), L"source.c", true);
    document.insertText(0, static_cast<int32_t>(text.size()), text.data(), 0);
    int32_t lines = document.getLineCount();
    std::printf("%s: %zu units (1 MB = 10^6 units), %d lines\n", argc > 1 ? argv[1] : "generated C", text.size(),
                lines);

    corvel::EndPatternCache cache;
    corvel::LineParser parser;
    double parseSeconds = 0;
    int32_t failed = 0;
    {
        // Where the rounds spend their time, with CORVEL_BENCH_SAMPLES set.
        bench::Sampler sampler("parse");
        for (int round = 0; round < ROUNDS; ++round) {
            // From nothing again: no stored lines, no scopes, no end patterns.
            document.setGrammar(root, root->getId(), L"source.c", true);
            cache.clear();
            double start = now();
            failed = 0;
            // Bound for each line, as a parse job's step is.
            for (int32_t line = 0; line < lines; ++line) {
                parser.bind(&document, &cache);
                failed += parser.parseLine(line) ? 0 : 1;
                parser.unbind();
            }
            double seconds = now() - start;
            parseSeconds = round == 0 ? seconds : std::min(parseSeconds, seconds);
        }
    }

    // Printed before the baseline runs, which takes many times as long.
    print("line parser", parseSeconds, text.size(), lines);
    std::fflush(stdout);
    corvel::ReferenceParser reference(root, document.getScopeStore(), cache);
    double start = now();
    for (int32_t line = 0; line < lines; ++line) {
        int32_t length = document.getLineLength(line);
        corvel::GapBuffer::View view = document.readText(document.getLineStart(line), length);
        reference.parseLine(view.data(), length);
    }
    double referenceSeconds = now() - start;
    // Again, comparing every line (apart from the timing).
    // Parsed anew into the same end-pattern cache, which the typing below goes on with.
    corvel::Comparison comparison = corvel::compareWithReference(document, &cache);

    print("baseline (reference)", referenceSeconds, text.size(), lines);
    std::printf("ratio (baseline time / parser time): %.2f   (%zu baseline tokens, %d lines failed, %d lines "
                "differ from the baseline's%s)\n",
                referenceSeconds / parseSeconds, reference.tokens(), failed, comparison.differing,
                comparison.first < 0 ? "" : (", first " + std::to_string(comparison.first)).c_str());
    if (comparison.first >= 0)
        std::printf("%s\n", comparison.report.c_str());

    // Typing mid-file: letters inside lines of the second half, then a slash at a line's start.
    parser.bind(&document, &cache);
    std::vector<double> typed;
    int32_t mostLines = 0;
    for (int edit = 0; edit < EDITS; ++edit) {
        int32_t line = lines / 2 + edit * (lines / 2 / EDITS);
        int32_t reparsed = 0;
        typed.push_back(typeAndReparse(document, parser, line, false, L'x', reparsed));
        mostLines = std::max(mostLines, reparsed);
    }
    std::sort(typed.begin(), typed.end());
    std::printf("one letter typed mid-line, %d places in the second half: median %.3f ms, slowest %.3f ms "
                "(at most %d lines re-parsed)\n",
                EDITS, typed[typed.size() / 2], typed.back(), mostLines);
    int32_t reparsed = 0;
    double slash = typeAndReparse(document, parser, lines / 2, true, L'/', reparsed);
    std::printf("a slash typed at the start of line %d: %d lines re-parsed in %.3f ms\n", lines / 2, reparsed, slash);
    parser.unbind();
    document.unlockEdit();
    return 0;
}
