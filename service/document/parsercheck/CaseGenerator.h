// Random grammars in the engine's Ruby syntax and random lines to parse with them, for the
// differential test of the line parser. Every choice is drawn from a source of choices: a
// seeded generator for the test's smoke run, or a fuzzer's input bytes, so that a case is
// made again from its seed or its bytes.
#pragma once
#include "parsercheck/ParserComparison.h"

#include <cstdint>
#include <string>

namespace corvel {

class Choices {
public:
    virtual ~Choices() = default;
    // A number in [0, n); 0 when n is 0.
    virtual uint32_t below(uint32_t n) = 0;
    bool percent(uint32_t chance) { return below(100) < chance; }
};

// A fixed sequence from the seed.
class SeededChoices : public Choices {
public:
    explicit SeededChoices(uint64_t seed) : m_state(seed) {}
    uint32_t below(uint32_t n) override;

private:
    uint64_t m_state;
};

// The bytes in turn (a choice of up to 256 takes one, a larger one two); zeros once they
// run out, which picks the first and simplest of every choice.
class ByteChoices : public Choices {
public:
    explicit ByteChoices(const std::string& bytes) : m_bytes(bytes) {}
    uint32_t below(uint32_t n) override;

private:
    const std::string& m_bytes;
    size_t m_next = 0;
};

class CaseGenerator {
public:
    explicit CaseGenerator(Choices& choices) : m_choices(choices) {}

    ParserCase make();
    // One pattern; `groups` counts the capture groups made so far (back-references take
    // one of them).
    std::wstring pattern(int& groups);
    std::wstring line();

private:
    std::wstring alternation(int depth, bool repeated, int& groups);
    std::wstring sequence(int depth, bool repeated, int& groups);
    std::wstring item(int depth, bool repeated, int& groups);
    std::wstring atom(int depth, bool repeated, int& groups, bool& simple);
    std::wstring characterClass();
    std::wstring lookBehindText();
    const wchar_t* character();
    RuleSketch rule(int index, int ruleCount);

    Choices& m_choices;
    int m_unbounded = 0;               // unbounded repeats in the pattern being made
    int m_repeatedGroups = 0;          // groups given a repeat so far
    uint32_t m_ways = 1;               // product of the times the pattern's bounded repeats can take
    std::vector<std::wstring> m_words; // literal runs of the grammar's patterns, for lines to hold
};

} // namespace corvel
