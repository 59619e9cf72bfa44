/*
 * Keeps a list that owns the rules and numbers them in order of arrival, beside a lookup by the
 * checksum of the scope name; appendRule leaves that lookup alone, so findRule needs addRule as
 * well.
 */
#include "corvel/document/ParserRuleRepository.h"

#include "corvel/document/ParserRule.h"
#include "zem/base/Crc.h"

namespace corvel {

ParserRuleRepository::~ParserRuleRepository() = default;

ParserRule* ParserRuleRepository::appendRule(std::unique_ptr<ParserRule> rule) {
    m_rules.push_back(std::move(rule));
    ParserRule* appended = m_rules.back().get();
    // Counted after the push, so the first rule gets 1.
    appended->m_id = static_cast<uint16_t>(m_rules.size());
    appended->m_repository = this;
    return appended;
}

bool ParserRuleRepository::addRule(ParserRule* rule) {
    // False when the key is already taken; the earlier rule stays.
    return m_byName.emplace(zem::crc32String(rule->getScopeName().c_str()), rule).second;
}

ParserRule* ParserRuleRepository::findRule(const wchar_t* name) const {
    auto found = m_byName.find(zem::crc32String(name));
    return found == m_byName.end() ? nullptr : found->second;
}

} // namespace corvel
