// The ownership tree: a node owns the nodes it adopted and deletes them with itself.
// Lifetime only; the view hierarchy (parents and children) is kept apart by afView.
#pragma once
#include "zem/base/Object.h"

#include <memory>
#include <vector>

namespace corvel {

class ObjectNode : public zem::Object {
public:
    ObjectNode() = default;
    // Leaves its owner, then deletes every node it owns, first adopted first.
    ~ObjectNode() override;
    ObjectNode(const ObjectNode&) = delete;
    ObjectNode& operator=(const ObjectNode&) = delete;

    // Adopts node, first releasing it from another owner. InvalidArgumentException
    // "Object node already owned. (1)" when this node owns it already, "Cannot add
    // myself." for this node itself.
    void addNode(ObjectNode* node);
    // Hands node back to the caller. InvalidArgumentException "Object node is not owned."
    // when this node does not own it.
    std::unique_ptr<ObjectNode> removeNode(ObjectNode* node);
    // Takes node from its owner, or from the caller when it has none (a top-level window
    // made without one), and hands it over: the way to end a node before its owner does.
    static std::unique_ptr<ObjectNode> take(ObjectNode* node);

    ObjectNode* getNodeOwner() const { return m_nodeOwner; }
    std::vector<ObjectNode*> getOwnedNodes() const;
    bool ownsNode(const ObjectNode* node) const;

private:
    std::vector<std::unique_ptr<ObjectNode>>::iterator findOwned(const ObjectNode* node);

    // In adoption order; each one's m_nodeOwner is this. A node deleted by whoever took
    // it over (or by itself, a window on its last message) releases its own entry first.
    std::vector<std::unique_ptr<ObjectNode>> m_owned;
    ObjectNode* m_nodeOwner = nullptr;
};

} // namespace corvel
