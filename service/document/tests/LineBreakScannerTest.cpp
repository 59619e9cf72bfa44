#include "../src/io/LineBreakScanner.h"
#include "corvel/document/GapBuffer.h"
#include "corvel/text/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The text and line starts a scan gives, the bytes cut into chunks at `cuts` (increasing)
// the way the reader cuts them: what a chunk leaves unconsumed goes in front of the next.
struct Scanned {
    std::wstring text;
    std::vector<int32_t> starts;
};

Scanned scan(const std::string& input, const std::vector<size_t>& cuts, bool generic) {
    corvel::GapBuffer text;
    corvel::LineBreakScanner scanner;
    const std::vector<uint8_t> bytes(input.begin(), input.end());
    std::vector<uint8_t> pending;
    size_t from = 0;
    for (size_t piece = 0; piece <= cuts.size(); ++piece) {
        const size_t to = piece < cuts.size() ? cuts[piece] : bytes.size();
        pending.insert(pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to));
        from = to;
        const bool final = piece == cuts.size();
        scanner.begin(text, pending.size());
        const uint8_t* data = pending.empty() ? nullptr : pending.data();
        const size_t used = generic ? corvel::decodeUtf8(data, pending.size(), scanner, final)
                                    : scanner.putUtf8(data, pending.size(), final);
        scanner.end();
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    scanner.begin(text, 0);
    scanner.flushPending();
    scanner.end();
    Scanned out;
    out.text.resize(static_cast<size_t>(text.getLength()));
    if (!out.text.empty())
        text.copy(0, text.getLength(), &out.text[0], false);
    const corvel::IntList& ends = scanner.lineEnds();
    out.starts.assign(ends.data(), ends.data() + ends.size());
    return out;
}

Scanned scan(const std::string& input, size_t cut, bool generic) {
    return scan(input, std::vector<size_t>{cut}, generic);
}

// The plain path: the whole input through the generic decoder at once, then every CR LF,
// lone CR and lone LF made one LF.
Scanned decodeWhole(const std::string& input) {
    struct Sink {
        std::wstring units;
        size_t roomLeft() const { return SIZE_MAX; }
        void put(wchar_t unit) { units += unit; }
    } sink;
    corvel::decodeUtf8(reinterpret_cast<const uint8_t*>(input.data()), input.size(), sink, true);
    Scanned out;
    for (size_t i = 0; i < sink.units.size(); ++i) {
        const wchar_t unit = sink.units[i];
        if (unit != L'\r' && unit != L'\n') {
            out.text += unit;
            continue;
        }
        if (unit == L'\r' && i + 1 < sink.units.size() && sink.units[i + 1] == L'\n')
            ++i;
        out.text += L'\n';
        out.starts.push_back(static_cast<int32_t>(out.text.size()));
    }
    return out;
}

::testing::AssertionResult decodesAsTheGenericDecoder(const std::string& input) {
    for (size_t cut = 0; cut <= input.size(); ++cut) {
        const Scanned fast = scan(input, cut, false);
        const Scanned generic = scan(input, cut, true);
        if (fast.text != generic.text || fast.starts != generic.starts)
            return ::testing::AssertionFailure()
                   << "cut at byte " << cut << ": " << fast.text.size() << " units and " << fast.starts.size()
                   << " breaks against " << generic.text.size() << " and " << generic.starts.size();
    }
    return ::testing::AssertionSuccess();
}

TEST(LineBreakScannerTest, TheUtf8LoopDecodesAsTheGenericDecoderWhereverAChunkEnds) {
    const char* const inputs[] = {
        "plain ascii\r\nlines\rand\nbreaks\n\r",
        "\xC3\xA9\xD0\x96\xC2\x80\xDF\xBF",                 // two-byte sequences at their limits
        "\xE2\x82\xAC\xE4\xB8\xAD\xE1\x80\x80\xEF\xBF\xBD", // three-byte ones
        "\xEF\xBF\xBE\xEF\xBF\xBF",                         // the two refused non-characters
        "\xE0\xA0\x80\xE0\x80\xAF\xED\x9F\xBF\xED\xA0\x80", // E0 and ED: overlong and surrogate
        "\xC0\xAF\xC1\xBF\xF0\x9F\x98\x80\xF4\x90\x80\x80", // overlong two bytes, four bytes
        "\x80\xBF\xFE\xFF\xF8\x88\x80\x80\x80",             // lone continuations, FE, FF, five bytes
        "\xC3z\xE2\x82z\xF0\x9F\x98z\r\xC3\xA9\r\n",        // sequences cut short by a byte
        "a\xC3",                                            // cut off by the end of the file
        "\r\xE2\x82\xAC\n\xC3\xA9\r",                       // breaks pending before sequences
        // A sequence cut short by the lead of a whole one: the decoder saw only the cut
        // sequence's length of bytes and took the whole one for cut off by the file's end.
        "h\xE2\x82\xF0\x9F\x98\x80\xAC)", "\xC3\xE2\x82\xAC", "\xF0\x9F\xC3\xA9",
    };
    for (const char* input : inputs)
        EXPECT_TRUE(decodesAsTheGenericDecoder(input)) << input;
}

// Inputs made of the pieces a file can hold, valid and not, cut into one to five chunks
// anywhere: the loop must give exactly what the plain path gives.
TEST(LineBreakScannerTest, TheUtf8LoopGivesWhatThePlainDecoderGivesOverGeneratedInputs) {
    const std::string pieces[] = {
        "a", "xyz", "\t", " ", "\r", "\n", "\r\n", "\n\r", "\xEF\xBB\xBF", "\xC3\xA9", "\xDF\xBF", "\xC2\x80",
        "\xE2\x82\xAC", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xED\xA0\x80",
        "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xC0\xAF", "\xE0\x80\xAF", "\x80",
        "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF",
        std::string(1, '\0'), "0123456789abcdef"};
    const size_t pieceCount = sizeof pieces / sizeof pieces[0];
    uint32_t state = 47;
    const auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    int failures = 0;
    for (int round = 0; round < 3000 && failures < 5; ++round) {
        std::string input;
        const uint32_t length = next(60);
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t piece = next(pieceCount);
            input += pieces[piece];
        }
        std::vector<size_t> cuts;
        const uint32_t cutCount = next(5);
        for (uint32_t i = 0; i < cutCount; ++i)
            cuts.push_back(next(static_cast<uint32_t>(input.size()) + 1));
        std::sort(cuts.begin(), cuts.end());
        const Scanned fast = scan(input, cuts, false);
        const Scanned plain = decodeWhole(input);
        if (fast.text != plain.text || fast.starts != plain.starts) {
            ++failures;
            ADD_FAILURE() << "round " << round << ": " << fast.text.size() << " units and " << fast.starts.size()
                          << " breaks against " << plain.text.size() << " and " << plain.starts.size();
        }
    }
}

} // namespace
