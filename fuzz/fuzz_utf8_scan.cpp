// The loader's UTF-8 loop against the plain decoder over chunk boundaries: the first four
// bytes of an input choose where the rest, the file, is cut into chunks (none to seven
// cuts), and the loop takes the chunks as the reader hands them over, what one leaves
// unconsumed in front of the next. The text, the line ends and the count of each kind of
// break must be those of the whole file through the generic decoder in one piece, every
// CR LF, lone CR and lone LF made one LF. The whole input is also decoded as a file read
// whole (decodeText, in place), against decoding it through a scratch buffer.
#include "FuzzHarness.h"
#include "DecodeReference.h"
#include "LineBreakScanner.h"

#include "corvel/document/GapBuffer.h"
#include "corvel/document/IntList.h"
#include "corvel/text/StringUtils.h"
#include "corvel/text/Utf8Decoder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Scanned {
    std::wstring text;
    std::vector<int32_t> ends;
    int32_t counts[3] = {0, 0, 0}; // CR LF, lone CR, lone LF
};

Scanned scanInChunks(const std::string& file, const std::vector<size_t>& cuts) {
    corvel::GapBuffer text;
    corvel::LineBreakScanner scanner;
    std::vector<uint8_t> pending;
    size_t from = 0;
    for (size_t piece = 0; piece <= cuts.size(); ++piece) {
        const size_t to = piece < cuts.size() ? cuts[piece] : file.size();
        pending.insert(pending.end(), file.begin() + static_cast<std::ptrdiff_t>(from),
                       file.begin() + static_cast<std::ptrdiff_t>(to));
        from = to;
        scanner.begin(text, pending.size());
        const size_t used =
            scanner.putUtf8(pending.empty() ? nullptr : pending.data(), pending.size(), piece == cuts.size());
        scanner.end();
        if (used > pending.size())
            throw fuzz::Changed{"the loop consumed more bytes than it was given"};
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    if (!pending.empty())
        throw fuzz::Changed{"the last chunk left " + std::to_string(pending.size()) + " bytes unconsumed"};
    scanner.begin(text, 0);
    scanner.flushPending();
    scanner.end();
    Scanned out;
    out.text.resize(static_cast<size_t>(text.getLength()));
    if (!out.text.empty())
        text.copy(0, text.getLength(), &out.text[0], false);
    const corvel::IntList& ends = scanner.lineEnds();
    out.ends.assign(ends.data(), ends.data() + ends.size());
    out.counts[0] = scanner.crlfCount();
    out.counts[1] = scanner.crCount();
    out.counts[2] = scanner.lfCount();
    return out;
}

Scanned decodeWhole(const std::string& file) {
    struct Sink {
        std::wstring units;
        size_t roomLeft() const { return SIZE_MAX; }
        void put(wchar_t unit) { units += unit; }
    } sink;
    corvel::decodeUtf8(reinterpret_cast<const uint8_t*>(file.data()), file.size(), sink, true);
    Scanned out;
    for (size_t i = 0; i < sink.units.size(); ++i) {
        const wchar_t unit = sink.units[i];
        if (unit != L'\r' && unit != L'\n') {
            out.text += unit;
            continue;
        }
        const bool pair = unit == L'\r' && i + 1 < sink.units.size() && sink.units[i + 1] == L'\n';
        ++out.counts[pair ? 0 : unit == L'\r' ? 1 : 2];
        i += pair ? 1 : 0;
        out.text += L'\n';
        out.ends.push_back(static_cast<int32_t>(out.text.size()));
    }
    return out;
}

fuzz::Verdict run(const std::string& input) {
    uint32_t state = 0;
    for (size_t i = 0; i < 4 && i < input.size(); ++i)
        state = state << 8 | static_cast<uint8_t>(input[i]);
    const std::string file = input.size() > 4 ? input.substr(4) : std::string();
    std::vector<size_t> cuts;
    const uint32_t cutCount = state & 7;
    for (uint32_t i = 0; i < cutCount; ++i) {
        state = state * 1664525u + 1013904223u;
        cuts.push_back((state >> 8) % (file.size() + 1));
    }
    std::sort(cuts.begin(), cuts.end());
    const Scanned chunked = scanInChunks(file, cuts);
    const Scanned whole = decodeWhole(file);
    if (chunked.text != whole.text)
        throw fuzz::Changed{"the text differs from the plain decoder's: " + fuzz::difference(whole.text, chunked.text)};
    if (chunked.ends != whole.ends)
        throw fuzz::Changed{"the line ends differ: " + std::to_string(chunked.ends.size()) + " against " +
                            std::to_string(whole.ends.size())};
    if (!std::equal(chunked.counts, chunked.counts + 3, whole.counts))
        throw fuzz::Changed{"the counts of the kinds of break differ"};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
    std::wstring throughScratch = L"kept";
    std::wstring inPlace = throughScratch;
    const bool plainDecoded = decodetest::decodeThroughScratch(bytes, input.size(), throughScratch);
    if (corvel::decodeText(bytes, input.size(), inPlace) != plainDecoded)
        throw fuzz::Changed{"decodeText refused what the scratch decoding took, or the other way round"};
    if (inPlace != throughScratch)
        throw fuzz::Changed{"decodeText differs from the scratch decoding: " + fuzz::difference(throughScratch, inPlace)};
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_utf8_scan",
                        {"\r\n", "\r", "\n", "\xEF\xBB\xBF", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\xA0\x80",
                         "\xEF\xBF\xBE", "\xE0\x80\xAF", "\xC0\xAF", "\xF4\x90\x80\x80", "\x80", "\xFF", "\xC3",
                         "\xE2\x82", "\xF0\x9F\x98", "plain ascii text "},
                        &run};
    return fuzz::runFuzzer(argc, argv, target);
}
