// A line index loaded as a load makes it against one built by plain edits: the first byte
// of an input gives the length of the text, whose bytes come next (a byte whose low two
// bits are zero is a line break); every four bytes after them are a step, made to both
// (an insertion, a removal within a line or across lines, lines marked as an edit marks
// them, a line parsed, a marker added), up to 1,024 steps. After every step each line's end,
// flags, markers and parser block must be the same in both.
#include "FuzzHarness.h"

#include "parsercheck/LineIndexComparison.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const size_t MAX_STEPS = 1024;

fuzz::Verdict run(const std::string& input) {
    const size_t length = input.empty() ? 0 : static_cast<uint8_t>(input[0]);
    const size_t textEnd = 1 + length < input.size() ? 1 + length : input.size();
    std::wstring text;
    for (size_t i = 1; i < textEnd; ++i)
        text += (static_cast<uint8_t>(input[i]) & 3) == 0 ? L'\n' : static_cast<wchar_t>(L'a' + static_cast<uint8_t>(input[i]) % 26);
    corvel::LineIndexPair pair(text);
    std::string difference = pair.difference();
    if (!difference.empty())
        throw fuzz::Changed{"after the load: " + difference};
    // Every step compares every line, and steps add lines: the steps of a long input cost the
    // square of their count (2,900 took over 10 s of a 32-bit build under Wine, which the
    // smoke run took for a hang). The first ones are taken.
    const size_t end = std::min(input.size(), textEnd + 4 * MAX_STEPS);
    for (size_t at = textEnd; at + 4 <= end; at += 4) {
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(input[at + i])); };
        const std::string done = pair.step(byte(0), byte(1) << 8 | byte(2), byte(3) * 2654435761u >> 20);
        difference = pair.difference();
        if (!difference.empty())
            throw fuzz::Changed{"after " + done + ": " + difference};
    }
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_line_index", {"\x04\x04\x04\x04", "\x01\x02\x03\x05", "\x00\x00\x00\x00", "\xFF"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}
