/*
 * Keeps a tree of nodes in which an owner deletes what it owns: m_owned holds the unique_ptr and
 * m_nodeOwner points back, and the two are changed together. addNode moves a node in from its old
 * owner, removeNode hands it out without an owner, and take does the same when the owner is not
 * known. A node may also be deleted directly, as its destructor then clears the owner's entry.
 */
#include "corvel/ui/ObjectNode.h"

#include "zem/base/Exception.h"

#include <algorithm>

namespace corvel {

ObjectNode::~ObjectNode() {
    // Deleted by someone other than its owner: the owner's entry must not delete it again.
    if (m_nodeOwner) {
        auto found = m_nodeOwner->findOwned(this);
        found->release();
        m_nodeOwner->m_owned.erase(found);
        m_nodeOwner = nullptr;
    }
    // Each owned node leaves the list before it ends, so that its end finds no entry.
    while (!m_owned.empty()) {
        std::unique_ptr<ObjectNode> first = std::move(m_owned.front());
        m_owned.erase(m_owned.begin());
        first->m_nodeOwner = nullptr;
        first.reset();
    }
}

std::vector<std::unique_ptr<ObjectNode>>::iterator ObjectNode::findOwned(const ObjectNode* node) {
    return std::find_if(m_owned.begin(), m_owned.end(),
                        [node](const std::unique_ptr<ObjectNode>& owned) { return owned.get() == node; });
}

bool ObjectNode::ownsNode(const ObjectNode* node) const {
    return node && node->m_nodeOwner == this;
}

std::vector<ObjectNode*> ObjectNode::getOwnedNodes() const {
    std::vector<ObjectNode*> nodes;
    nodes.reserve(m_owned.size());
    for (const auto& owned : m_owned)
        nodes.push_back(owned.get());
    return nodes;
}

void ObjectNode::addNode(ObjectNode* node) {
    if (node->m_nodeOwner == this)
        throw zem::InvalidArgumentException(L"Object node already owned. (1)");
    if (node == this)
        throw zem::InvalidArgumentException(L"Cannot add myself.");
    m_owned.reserve(m_owned.size() + 1); // no failure past this point: the node would end
    // A node without an owner passes from the caller into the unique_ptr here; one with an owner
    // is moved out of that owner's list first, so that it is never in two lists.
    std::unique_ptr<ObjectNode> adopted =
        node->m_nodeOwner ? node->m_nodeOwner->removeNode(node) : std::unique_ptr<ObjectNode>(node);
    m_owned.push_back(std::move(adopted));
    node->m_nodeOwner = this;
}

std::unique_ptr<ObjectNode> ObjectNode::removeNode(ObjectNode* node) {
    auto found = findOwned(node);
    if (found == m_owned.end())
        throw zem::InvalidArgumentException(L"Object node is not owned.");
    std::unique_ptr<ObjectNode> removed = std::move(*found);
    m_owned.erase(found);
    node->m_nodeOwner = nullptr;
    return removed;
}

// A node without an owner is simply wrapped, so the caller must be the one who holds it; null
// gives null.
std::unique_ptr<ObjectNode> ObjectNode::take(ObjectNode* node) {
    if (!node)
        return nullptr;
    if (ObjectNode* owner = node->m_nodeOwner)
        return owner->removeNode(node);
    return std::unique_ptr<ObjectNode>(node);
}

} // namespace corvel
