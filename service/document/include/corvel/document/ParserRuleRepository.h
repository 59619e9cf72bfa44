// The rules of one compiled grammar: every rule in a list (a rule's id is its 1-based
// place in it) and the rules registered by the CRC-32 of their scope names.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvel {

class ParserRule;

class ParserRuleRepository {
public:
    ParserRuleRepository() = default;
    ~ParserRuleRepository();
    ParserRuleRepository(const ParserRuleRepository&) = delete;
    ParserRuleRepository& operator=(const ParserRuleRepository&) = delete;

    // The rule's id becomes the list's new length; returns the rule, now the list's.
    ParserRule* appendRule(std::unique_ptr<ParserRule> rule);
    // False, changing nothing, when a rule with the same scope name is registered.
    bool addRule(ParserRule* rule);
    ParserRule* findRule(const wchar_t* name) const;

    size_t getRuleCount() const { return m_rules.size(); }
    // Null for an id outside the list.
    ParserRule* getRule(uint32_t id) const { return id >= 1 && id <= m_rules.size() ? m_rules[id - 1].get() : nullptr; }

private:
    std::map<uint32_t, ParserRule*> m_byName; // CRC-32 of the scope name; rules of m_rules
    std::vector<std::unique_ptr<ParserRule>> m_rules;
};

} // namespace corvel
