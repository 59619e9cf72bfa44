/*
 * Turns a grammar held as plain data into linked parser rules, and prints the same data as text.
 * build() makes the rules first and links them afterwards by their places in the sketch, so
 * made[k] has to stay in step with rules[k]. describe() prints those same places, with names and
 * patterns escaped by quoted().
 */
#include "parsercheck/GrammarSketch.h"

#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "corvel/document/PatternTree.h"

#include <cstdio>

namespace corvel {

namespace {

// The repository takes ownership in appendRule; the pointer returned is a borrowed one. The name
// is set before addRule sees the rule.
ParserRule* makeRule(ParserRuleRepository& repository, const std::wstring& name) {
    ParserRule* rule = repository.appendRule(std::make_unique<ParserRule>());
    rule->setScopeName(name);
    repository.addRule(rule);
    return rule;
}

// An empty list prints nothing, not even the label. One pair (1, "x") under "captures" gives:
// captures {{1, L"x"}}, with a space in front.
std::string describePairs(const char* what, const std::vector<std::pair<uint16_t, std::wstring>>& pairs) {
    if (pairs.empty())
        return std::string();
    std::string out = std::string(" ") + what + " {";
    for (const auto& pair : pairs)
        out += "{" + std::to_string(pair.first) + ", L\"" + quoted(pair.second) + "\"}";
    return out + "}";
}

} // namespace

std::string quoted(const std::wstring& text) {
    std::string out;
    char escape[16];
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = text[i];
        // A surrogate pair is joined into one eight-digit escape, since C++ does not accept
        // surrogate halves as universal character names. D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = 1F600.
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            unsigned point = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            std::snprintf(escape, sizeof escape, "\\U%08X", point);
            out += escape;
            // The low half is already in the escape.
            ++i;
        } else if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            // Exactly four digits, so a hex letter that follows in the text is not read as part of
            // the escape.
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

GrammarSketch GrammarSketch::single(const std::wstring& pattern) {
    GrammarSketch sketch;
    RuleSketch rule;
    rule.name = L"m";
    rule.pattern = pattern;
    sketch.rules.push_back(rule);
    sketch.top.push_back(0);
    return sketch;
}

// Two passes: a rule may have itself or a later rule as a child, so all must exist before the
// first link.
std::unique_ptr<ParserRuleRepository> GrammarSketch::build() const {
    std::unique_ptr<ParserRuleRepository> repository(new ParserRuleRepository());
    ParserRule* root = makeRule(*repository, L"source.check");
    std::vector<ParserRule*> made;
    for (const RuleSketch& rule : rules)
        made.push_back(makeRule(*repository, rule.name));
    // Places outside the rules are skipped. A rule under several parents is one shared object,
    // while its pattern is handed over anew with each link.
    auto link = [&](ParserRule* parent, const std::vector<int>& children) {
        for (int child : children) {
            if (child >= 0 && static_cast<size_t>(child) < rules.size())
                parent->addChild(RegExLiteral(rules[child].pattern, rules[child].options), made[child]);
        }
    };
    link(root, top);
    for (size_t k = 0; k < rules.size(); ++k) {
        const RuleSketch& rule = rules[k];
        // The end pattern takes the same options as the begin pattern.
        if (!rule.end.empty())
            made[k]->setEndPattern(RegExLiteral(rule.end, rule.options));
        // Captures get new rules of their own, even where two share a name; these stand in the
        // repository after the sketch's rules.
        for (const auto& capture : rule.captures)
            made[k]->setCapture(capture.first, makeRule(*repository, capture.second));
        for (const auto& capture : rule.endCaptures)
            made[k]->setEndCapture(capture.first, makeRule(*repository, capture.second));
        link(made[k], rule.children);
    }
    return repository;
}

// Rules are printed with their places because the children and top lists refer to them. Empty
// optional parts are left out, but the top list is printed even when empty.
std::string GrammarSketch::describe() const {
    std::string out;
    for (size_t k = 0; k < rules.size(); ++k) {
        const RuleSketch& rule = rules[k];
        out += "  rule " + std::to_string(k) + " L\"" + quoted(rule.name) + "\" L\"" + quoted(rule.pattern) + "\"";
        if (!rule.end.empty())
            out += " end L\"" + quoted(rule.end) + "\"";
        if (!rule.options.empty())
            out += " options L\"" + quoted(rule.options) + "\"";
        out += describePairs("captures", rule.captures);
        out += describePairs("endCaptures", rule.endCaptures);
        if (!rule.children.empty()) {
            out += " children {";
            for (size_t c = 0; c < rule.children.size(); ++c)
                out += (c ? ", " : "") + std::to_string(rule.children[c]);
            out += "}";
        }
        out += "\n";
    }
    out += "  top {";
    for (size_t c = 0; c < top.size(); ++c)
        out += (c ? ", " : "") + std::to_string(top[c]);
    return out + "}\n";
}

} // namespace corvel
