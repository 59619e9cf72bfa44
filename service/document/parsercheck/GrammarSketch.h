// A grammar written down as plain data (rules with their patterns, names, captures and
// children), so that a generated or hand-written one can be built into parser rules,
// shrunk rule by rule and printed in a form a table test takes back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvel {

class ParserRule;
class ParserRuleRepository;

struct RuleSketch {
    std::wstring name;
    std::wstring pattern; // the match or begin pattern
    std::wstring end;     // a begin/end rule's end pattern; empty for a match rule
    std::vector<std::pair<uint16_t, std::wstring>> captures;
    std::vector<std::pair<uint16_t, std::wstring>> endCaptures;
    std::vector<int> children; // places in the sketch's rules: the same rule under several parents is an include
    std::wstring options;      // the patterns' option letters ("i")
};

struct GrammarSketch {
    std::vector<RuleSketch> rules;
    std::vector<int> top; // the root's children

    // One match rule at the top.
    static GrammarSketch single(const std::wstring& pattern);
    // The rules made and linked as the grammar compiler does; the root is the repository's
    // first rule, named "source.check".
    std::unique_ptr<ParserRuleRepository> build() const;
    // In C++ source form, non-ASCII as escapes.
    std::string describe() const;
};

// Text as a C++ wide literal's contents: non-ASCII, quotes and controls escaped.
std::string quoted(const std::wstring& text);

} // namespace corvel
