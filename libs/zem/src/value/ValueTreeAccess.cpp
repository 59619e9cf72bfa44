/*
 * Destroys, copies and compares whole value trees, each with its own work list in a vector, so the
 * depth of plain containers costs heap and not stack. A node is taken from the back of the list
 * and its children are added there. Plain lists and dictionaries are opened up here, while a class
 * derived from them is handled through its own virtual methods or destructor, except as the root
 * of a copy or comparison. The as... helpers make that distinction.
 */
#include "value/ValueTreeAccess.h"

#include "zem/base/Assert.h"
#include "zem/value/DictionaryValue.h"
#include "zem/value/ListValue.h"

#include <iterator>
#include <memory>
#include <typeinfo>
#include <utility>

namespace zem {

const ListValue* ValueTreeAccess::asPlainList(const Value* node) {
    // The kind alone is not enough, since a derived class may report the same one; typeid accepts
    // the exact class only. The node must not be null.
    if (node->kind() != Value::KIND_LIST || typeid(*node) != typeid(ListValue))
        return nullptr;
    return static_cast<const ListValue*>(node);
}

const DictionaryValue* ValueTreeAccess::asPlainDictionary(const Value* node) {
    if (node->kind() != Value::KIND_DICTIONARY || typeid(*node) != typeid(DictionaryValue))
        return nullptr;
    return static_cast<const DictionaryValue*>(node);
}

void ValueTreeAccess::detachChildren(Value* node, std::vector<std::unique_ptr<Value>>& pending) {
    if (asPlainList(node)) {
        ListValue* list = static_cast<ListValue*>(node);
        // Moving leaves null pointers behind in m_items, which the clear then drops.
        pending.insert(pending.end(), std::make_move_iterator(list->m_items.begin()),
                       std::make_move_iterator(list->m_items.end()));
        list->m_items.clear();
        return;
    }
    if (asPlainDictionary(node)) {
        DictionaryValue* dict = static_cast<DictionaryValue*>(node);
        for (DictionaryEntry& entry : dict->m_list)
            pending.push_back(std::move(entry.value));
        // Keys and entries go together, so no key outlasts its entry.
        dict->m_keys.clear();
        dict->m_list.clear();
    }
}

void ValueTreeAccess::destroyAll(std::vector<std::unique_ptr<Value>>& pending) {
    while (!pending.empty()) {
        // The node is taken out of the vector before detachChildren appends to it, as growth may
        // move the elements. Entries must not be null.
        std::unique_ptr<Value> node = std::move(pending.back());
        pending.pop_back();
        // Emptied first, its own destructor has nothing left to recurse into when node goes:
        // a tree of any depth goes without recursion, which destroying children from their
        // parent's destructor would bring back.
        detachChildren(node.get(), pending);
    }
}

const ListValue* ValueTreeAccess::asList(const Value* node, bool plainOnly) {
    return plainOnly ? asPlainList(node) : dynamic_cast<const ListValue*>(node);
}

const DictionaryValue* ValueTreeAccess::asDictionary(const Value* node, bool plainOnly) {
    return plainOnly ? asPlainDictionary(node) : dynamic_cast<const DictionaryValue*>(node);
}

// The flag is true for children and false for roots: a derived root has to be opened up here,
// since asking it for its clone could lead straight back.
std::unique_ptr<Value> ValueTreeAccess::emptyCopy(const Value* node, bool plainOnly) {
    std::unique_ptr<Value> copy;
    if (asList(node, plainOnly))
        copy = std::make_unique<ListValue>();
    else if (asDictionary(node, plainOnly))
        copy = std::make_unique<DictionaryValue>();
    else
        return nullptr;
    copy->location() = node->location();
    return copy;
}

// For the list [1, [2]], the root job clones 1, appends an empty list for the inner one and queues
// it; the second job then appends a clone of 2 to that inner list.
std::unique_ptr<Value> ValueTreeAccess::cloneTree(const Value* root) {
    // The root is copied here whatever its class (this is its clone); below it, a node of
    // another class than the two plain containers is asked for its own clone.
    std::unique_ptr<Value> rootCopy = emptyCopy(root, false);
    ZEM_ASSERT(rootCopy != nullptr);

    // Each job fills an empty copy, already owned by its parent copy, from its source.
    std::vector<std::pair<const Value*, Value*>> jobs;
    jobs.emplace_back(root, rootCopy.get());
    auto copyChild = [&jobs](const Value* child) {
        std::unique_ptr<Value> copy = emptyCopy(child, true);
        if (!copy)
            return child->clone();
        // The raw pointer stays good after the copy is handed to its parent, because moving a
        // unique_ptr does not move the node.
        jobs.emplace_back(child, copy.get());
        return copy;
    };
    while (!jobs.empty()) {
        // Copied by value, since copyChild can make jobs reallocate.
        std::pair<const Value*, Value*> job = jobs.back();
        jobs.pop_back();
        if (const ListValue* source = asList(job.first, false)) {
            ListValue* target = static_cast<ListValue*>(job.second);
            target->m_items.reserve(source->size());
            for (const Value* child : *source)
                target->append(copyChild(child));
            continue;
        }
        const DictionaryValue* source = asDictionary(job.first, false);
        DictionaryValue* target = static_cast<DictionaryValue*>(job.second);
        for (const DictionaryEntry& entry : *source)
            target->set(entry.key, copyChild(entry.value.get()), 0);
    }
    return rootCopy;
}

// Pairs are checked from the last child to the first, which affects only how soon a difference is
// found. The first mismatch ends the comparison.
bool ValueTreeAccess::equalTrees(const Value* root, const Value* other) {
    struct Pair {
        const Value* a;
        const Value* b;
        bool isRoot; // the root is compared here whatever its class
    };
    std::vector<Pair> pairs;
    pairs.push_back(Pair{root, other, true});
    while (!pairs.empty()) {
        Pair pair = pairs.back();
        pairs.pop_back();
        const Value* a = pair.a;
        const Value* b = pair.b;
        if (!b)
            return false;
        if (const ListValue* listA = asList(a, !pair.isRoot)) {
            const ListValue* listB = b->kind() == Value::KIND_LIST ? dynamic_cast<const ListValue*>(b) : nullptr;
            if (!listB || listA->size() != listB->size())
                return false;
            for (size_t i = 0; i < listA->size(); ++i)
                pairs.push_back(Pair{listA->at(i), listB->at(i), false});
            continue;
        }
        if (const DictionaryValue* dictA = asDictionary(a, !pair.isRoot)) {
            const DictionaryValue* dictB =
                b->kind() == Value::KIND_DICTIONARY ? dynamic_cast<const DictionaryValue*>(b) : nullptr;
            if (!dictB || dictA->size() != dictB->size())
                return false;
            // Entries are matched by key, not position. With equal sizes, finding each key of a in
            // b is enough, and b needs no pass of its own.
            for (const DictionaryEntry& entry : *dictA) {
                const Value* found = dictB->find(entry.key);
                if (!found)
                    return false;
                pairs.push_back(Pair{entry.value.get(), found, false});
            }
            continue;
        }
        if (!a->equals(b)) // a scalar, or a node of its own class
            return false;
    }
    return true;
}

} // namespace zem
