#include "corvel/ui/afDeferredDelete.h"

#include "corvel/ui/ObjectNode.h"
#include "zem/thread/Thread.h"

#include <memory>
#include <vector>

namespace corvel {

namespace {

// Made once and never ended, so that nothing is deleted at process exit; none of the
// nodes has a node owner.
std::vector<std::unique_ptr<ObjectNode>>& waiting() {
    static auto* nodes = new std::vector<std::unique_ptr<ObjectNode>>();
    return *nodes;
}

} // namespace

void afDeferredDelete::add(ObjectNode* node) {
    if (!node)
        return;
    zem::checkMainThread();
    waiting().reserve(waiting().size() + 1); // no failure past this point: the node would end now
    waiting().push_back(ObjectNode::take(node));
}

void afDeferredDelete::flush() {
    // A destructor may retire further views: they wait for the next flush.
    std::vector<std::unique_ptr<ObjectNode>> nodes;
    nodes.swap(waiting());
    // Deferred on purpose: a view retired while its own message is handled goes here, after
    // that message.
    for (auto& node : nodes)
        node.reset();
}

size_t afDeferredDelete::pending() {
    return waiting().size();
}

} // namespace corvel
