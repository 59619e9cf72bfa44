/*
 * Compiles a set of grammars into parser rules in two passes. The first links every reachable
 * pattern into a graph of nodes, following includes and keeping a separate node for each injection
 * context. The second walks that graph from each grammar node and makes the rules, flattening
 * groups and includes into the rule around them. The node map, the root and the stacks are members
 * shared by both passes, so compile must run start to end before it is called again on the same
 * object. The loops poll for cancellation and simply stop, which leaves it to compile to discard a
 * partial result.
 */
#include "corvel/bundles/LanguageRepository.h"

#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Language.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

// One pattern in one injection context.
struct LanguageRepository::Node {
    const LanguagePattern* pattern = nullptr; // null for the root node
    // Innermost injection group in force when the node was made, or null; together with the
    // pattern it forms the key in m_nodes.
    Node* injection = nullptr;
    ParserRule* rule = nullptr; // owned by the repository
    // Not owned, and the graph may be cyclic: m_nodes holds the nodes, so these pointers last
    // until it is cleared.
    std::vector<Node*> children;
};

LanguageRepository::LanguageRepository() : m_root(new Node()) {}

LanguageRepository::~LanguageRepository() = default;

// The same pattern under two injection groups needs two nodes, because the injected children
// differ. The caller must fill a node reported as new, since later lookups take it as linked.
LanguageRepository::Node* LanguageRepository::getNode(const LanguagePattern* pattern, bool& isNew) {
    Node* injection = m_injectStack.empty() ? nullptr : m_injectStack.back();
    auto key = std::make_pair(pattern, injection);
    auto it = m_nodes.find(key);
    isNew = it == m_nodes.end();
    if (!isNew)
        return it->second.get();
    Node* node = new Node();
    node->pattern = pattern;
    node->injection = injection;
    m_nodes[key].reset(node);
    return node;
}

LanguageRepository::Node* LanguageRepository::link(Node* parent, const LanguagePattern* pattern) {
    bool isNew = false;
    Node* node = getNode(pattern, isNew);
    // The edge is added even for a known node, since each parent needs it in its own child list.
    if (parent)
        parent->children.push_back(node);
    if (!isNew)
        return node; // linked in this context already: this ends every cycle
    switch (pattern->getKind()) {
    case LanguagePattern::KIND_BEGIN_END:
        // Injected patterns come ahead of the pattern's own children. A group gets none itself, as
        // it is flattened into a rule or grammar that already has them.
        if (!m_injectStack.empty())
            node->children.push_back(m_injectStack.back());
        // fall through
    case LanguagePattern::KIND_ROOT:
    case LanguagePattern::KIND_GROUP:
        for (auto& child : pattern->getPatterns()) {
            if (isCancelled())
                break;
            link(node, child.get());
        }
        break;
    case LanguagePattern::KIND_INCLUDE: {
        bool pushed = false;
        const LanguagePattern* inject = pattern->getInjectGroup();
        // A group already in force is not entered again, so nested includes of it end.
        if (inject && std::none_of(m_injectStack.begin(), m_injectStack.end(),
                                   [inject](const Node* group) { return group->pattern == inject; })) {
            // Linking makes the group's node and fills it with the group's patterns; a node
            // made before the linking would count as linked already and stay empty.
            m_injectStack.push_back(link(nullptr, inject));
            pushed = true;
        }
        switch (pattern->getIncludeKind()) {
        case LanguagePattern::INCLUDE_BASE:
            // The bottom of the stack is the grammar that linking started from, the top the one
            // whose patterns are being linked. If A includes B, then inside B the base is A and
            // self is B.
            if (!m_grammarStack.empty())
                linkGrammar(node, m_grammarStack.front());
            break;
        case LanguagePattern::INCLUDE_SELF:
            if (!m_grammarStack.empty())
                linkGrammar(node, m_grammarStack.back());
            break;
        case LanguagePattern::INCLUDE_REPOSITORY: {
            const LanguagePattern* target =
                m_grammarStack.empty() ? nullptr
                                       : m_grammarStack.back()->findRepositoryPattern(pattern->getIncludeTarget());
            if (!target)
                zem::logMessage(2, BundleManager::logSource(), L"Repository pattern `%s` not found.",
                                pattern->getIncludeTarget().c_str());
            else
                link(node, target);
            break;
        }
        case LanguagePattern::INCLUDE_GRAMMAR: {
            auto it = m_grammars->find(pattern->getIncludeTarget());
            // An unknown grammar leaves the include node without children from it, and nothing is
            // logged.
            if (it != m_grammars->end())
                linkGrammar(node, it->second);
            break;
        }
        default:
            break;
        }
        if (pushed)
            m_injectStack.pop_back();
        break;
    }
    default:
        break;
    }
    return node;
}

LanguageRepository::Node* LanguageRepository::linkGrammar(Node* parent, const Language* grammar) {
    bool isNew = false;
    Node* node = getNode(grammar, isNew);
    if (parent)
        parent->children.push_back(node);
    if (!isNew)
        return node;
    // Pushed before the children are linked, because self, base and repository includes among them
    // are resolved through this stack.
    m_grammarStack.push_back(grammar);
    if (!m_injectStack.empty())
        node->children.push_back(m_injectStack.back());
    for (auto& child : grammar->getPatterns()) {
        if (isCancelled())
            break;
        link(node, child.get());
    }
    // Reached once for each new node, after its children, so a grammar first met through an
    // include is listed before the one that includes it. One linked in two injection contexts is
    // listed twice and gets a rule for each.
    m_root->children.push_back(node);
    m_grammarStack.pop_back();
    return node;
}

ParserRule* LanguageRepository::makeRule(const std::wstring& path, const std::wstring& scopeName) {
    ParserRule* rule = m_repository->appendRule(std::make_unique<ParserRule>());
    rule->setPath(path);
    rule->setScopeName(scopeName);
    ++m_rulesMade;
    return rule;
}

// Collects, in order, the nodes that become direct children of one rule. It does not descend into
// a begin/end pattern, whose children belong to its own rule.
void LanguageRepository::collectChildRules(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->children) {
        if (isCancelled())
            return;
        const LanguagePattern* pattern = child->pattern;
        switch (pattern->getKind()) {
        case LanguagePattern::KIND_MATCH:
        case LanguagePattern::KIND_BEGIN_END:
            out.push_back(child);
            break;
        case LanguagePattern::KIND_ROOT:
        case LanguagePattern::KIND_GROUP:
        case LanguagePattern::KIND_INCLUDE:
            // Flattened into the parent; a node already being flattened into it is a cycle
            // that passes through no rule of its own.
            if (std::find(m_flattening.begin(), m_flattening.end(), child) != m_flattening.end()) {
                zem::logMessage(3, BundleManager::logSource(), L"Include cycle at `%s`.", pattern->getPath().c_str());
                m_cycleCut = true;
                // Leaves only the switch, so the siblings after the cut node are still collected.
                break;
            }
            // Holds just the path down to here, not everything visited: a group included twice
            // side by side is flattened twice, and only one that contains itself is cut.
            m_flattening.push_back(child);
            collectChildRules(child, out);
            m_flattening.pop_back();
            break;
        default:
            break;
        }
    }
}

void LanguageRepository::addChildRules(ParserRule* parent, Node* node) {
    // Gathered first, so that the rule takes its children with room made once: growing a
    // rule's lists child by child was most of a compilation's heap traffic.
    std::vector<Node*> children;
    collectChildRules(node, children);
    parent->reserveChildren(children.size());
    for (Node* child : children) {
        if (isCancelled())
            return;
        addChildRule(parent, child);
    }
}

// A node gets its rule at the first visit and later parents share it. The match or begin
// expression is passed to addChild with the link.
void LanguageRepository::addChildRule(ParserRule* parent, Node* child) {
    const LanguagePattern* pattern = child->pattern;
    bool isMatch = pattern->getKind() == LanguagePattern::KIND_MATCH;
    if (!child->rule) {
        ParserRule* rule = makeRule(pattern->getPath(), pattern->getName());
        child->rule = rule; // before the children, which may lead back here
        if (isMatch) {
            for (auto& capture : pattern->getCaptures())
                rule->setCapture(static_cast<uint16_t>(capture.first), makeRule(std::wstring(), capture.second));
        } else {
            for (auto& capture : pattern->getBeginCaptures())
                rule->setCapture(static_cast<uint16_t>(capture.first), makeRule(std::wstring(), capture.second));
            for (auto& capture : pattern->getEndCaptures())
                rule->setEndCapture(static_cast<uint16_t>(capture.first), makeRule(std::wstring(), capture.second));
            if (!pattern->getContentName().empty())
                rule->setContentRule(makeRule(std::wstring(), pattern->getContentName()));
            // A rule's children form a context of their own for cycle cutting.
            std::vector<Node*> outer;
            // compile leaves the grammar's own node in the list. If grammar A has a rule R that
            // includes A, R would find A there, take it for a cycle and lose A's rules.
            outer.swap(m_flattening);
            addChildRules(rule, child);
            outer.swap(m_flattening);
            rule->setEndPattern(pattern->getEnd());
        }
    }
    parent->addChild(isMatch ? pattern->getMatch() : pattern->getBegin(), child->rule);
}

std::unique_ptr<ParserRuleRepository> LanguageRepository::compile(const GrammarMap& grammars,
                                                                  std::function<bool()> cancelled) {
    m_cancelled = std::move(cancelled);
    m_grammars = &grammars;
    m_repository.reset(new ParserRuleRepository());
    m_nodes.clear();
    m_root.reset(new Node());
    // Both stacks are empty here, so this links the context without injections; a grammar already
    // reached there through an include is not linked again.
    for (auto& grammar : grammars) {
        if (isCancelled())
            break;
        linkGrammar(nullptr, grammar.second);
    }
    for (size_t i = 0; i < m_root->children.size() && !isCancelled(); ++i) {
        Node* node = m_root->children[i];
        // The cast holds because only linkGrammar adds to the root's children, and it makes its
        // nodes from a Language.
        const Language* grammar = static_cast<const Language*>(node->pattern);
        ParserRule* rule = m_repository->appendRule(std::make_unique<ParserRule>());
        rule->setPath(grammar->getPath());
        rule->setScopeName(grammar->getName());
        m_repository->addRule(rule);
        ++m_rulesMade;
        // Seeded with the grammar itself, so that an include leading back to it without passing
        // through a begin/end rule is cut.
        m_flattening.assign(1, node);
        addChildRules(rule, node);
        m_flattening.clear();
    }
    // The nodes are needed only while compiling; the rules stay, being owned by the repository.
    m_nodes.clear();
    m_root.reset(new Node());
    // The loops above only break off when cancelled, so a half-filled repository may be left and
    // must not be returned.
    if (isCancelled()) {
        m_repository.reset();
        return nullptr;
    }
    return std::move(m_repository);
}

} // namespace corvel
