// How long BundleManager::load takes to find, read, validate and install the shipped
// bundles, and the grammars then take until they are compiled and installed: the first load
// in the process, then the median of 21 more; then once with 200 copies of the set under
// fresh UUIDs (left out with --shipped). Baseline in the same run, beside each load: reading
// and parsing the same files with the product's own reader and parser, and compiling each
// of their regular expressions once, which any load must do at the least. The first load
// is printed again beside its aim: it is the one a start of the program waits for; with it,
// how long the call kept the main thread, which a start of the program waits for at once.
#include "BenchBundles.h"
#include "corvel/bundles/BundleSource.h"
#include "zem/text/RegEx.h"
#include "zem/thread/Thread.h"
#include "zem/value/DictionaryValue.h"
#include "zem/value/ListValue.h"
#include "zem/value/RegExpValue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int COPIES = 200;
constexpr int ROUNDS = 21;
constexpr double FIRST_LOAD_AIM_MS = 30.0;

double nowMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1e3 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void compileExpressions(const zem::Value* value, int& count) {
    if (!value)
        return;
    if (value->kind() == zem::Value::KIND_REGEXP) {
        const zem::RegExpValue* regex = static_cast<const zem::RegExpValue*>(value);
        std::wstring source;
        if (!zem::RegEx::rewriteHexEscapes(regex->pattern(), source))
            source = regex->pattern();
        zem::RegExPtr compiled = zem::RegEx::create(source);
        count += compiled->isCompiled() ? 1 : 0;
    } else if (value->kind() == zem::Value::KIND_LIST) {
        const zem::ListValue* list = static_cast<const zem::ListValue*>(value);
        for (size_t i = 0; i < list->size(); ++i)
            compileExpressions(list->at(i), count);
    } else if (value->kind() == zem::Value::KIND_DICTIONARY) {
        for (const zem::DictionaryEntry& entry : static_cast<const zem::DictionaryValue*>(value)->inOrder())
            compileExpressions(entry.value.get(), count);
    }
}

// Reads, decodes and parses every file and compiles each expression once; milliseconds.
double baseline(const std::vector<std::wstring>& files, int& expressions) {
    double start = nowMs();
    expressions = 0;
    corvel::ValidationErrorList errors;
    for (const std::wstring& file : files) {
        std::string bytes = bench::readWhole(file);
        int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring text(static_cast<size_t>(units), L'\0');
        if (units > 0)
            MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], units);
        std::unique_ptr<zem::DictionaryValue> value = corvel::parseBundleSource(nullptr, text, file, errors);
        compileExpressions(value.get(), expressions);
    }
    return nowMs() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void report(const char* what, size_t bundles, size_t files, double loadMs, double compiledMs, double total,
            double baseMs, int expressions) {
    std::printf("%s: %zu bundles, %zu files: loaded in %.1f ms (%.0f bundles/s), grammars installed %.1f ms "
                "after the load, total %.1f ms; baseline (read, parse, compile %d expressions once) %.1f ms; "
                "ratio %.2f\n",
                what, bundles, files, loadMs, bundles / (loadMs / 1000.0), compiledMs, total, expressions, baseMs,
                baseMs > 0 ? total / baseMs : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    zem::recordMainThread();
    bench::ShippedBundleHost host;
    if (!host.found()) {
        std::printf("bundle_load: the shipped bundles were not found\n");
        return 1;
    }
    size_t shipped = host.shipped().size();
    int expressions = 0;
    // The first load in the process compiles every expression and touches its memory for the
    // first time; later loads find both ready. It is waited for until its grammars are
    // installed: a compilation still running when the next load starts would be waited for
    // by that load's reset.
    double compiledMs = 0;
    double loadMs = host.reload(&compiledMs);
    double base = baseline(host.files(), expressions);
    report("shipped, first load", shipped, host.files().size(), loadMs, compiledMs, loadMs + compiledMs, base,
           expressions);
    std::printf("  the first load, grammars installed: %.1f ms (aim: under %.0f ms); the main thread was back from "
                "the call after %.1f ms\n",
                loadMs + compiledMs, FIRST_LOAD_AIM_MS, host.callMs());
    // Single loads vary by a third on a shared machine: the median of rounds, each load
    // beside a baseline run.
    std::vector<double> loads, compiles, totals, bases;
    for (int round = 0; round < ROUNDS; ++round) {
        loads.push_back(host.reload(&compiledMs));
        compiles.push_back(compiledMs);
        totals.push_back(loads.back() + compiledMs);
        bases.push_back(baseline(host.files(), expressions));
    }
    report("shipped, median of later loads", shipped, host.files().size(), median(loads), median(compiles),
           median(totals), median(bases), expressions);
    std::printf("  totals from %.1f to %.1f ms, baselines from %.1f to %.1f ms\n",
                *std::min_element(totals.begin(), totals.end()), *std::max_element(totals.begin(), totals.end()),
                *std::min_element(bases.begin(), bases.end()), *std::max_element(bases.begin(), bases.end()));
    if (argc > 1 && std::strcmp(argv[1], "--shipped") == 0)
        return 0;

    host.addCopies(COPIES);
    loadMs = host.reload(&compiledMs);
    base = baseline(host.files(), expressions);
    report("with copies", shipped * (COPIES + 1), host.files().size(), loadMs, compiledMs, loadMs + compiledMs, base,
           expressions);
    return 0;
}
