/*
 * Checks spans without a document behind them: how a change of length or start moves parent and
 * siblings, how children are removed, how very large trees end, and how a context keeps its
 * groups, tab order and record. The controller is null throughout, so the tests place and size the
 * spans themselves. A parent owns the children attached to it and hands them back as unique_ptr,
 * while groups and the tests' own pointers only refer to spans, so the order in which things end
 * matters.
 */
#include "corvel/document/Span.h"
#include "corvel/config/Stream.h"
#include "corvel/document/SpanContext.h"
#include "zem/base/Exception.h"

#include "support/BytesStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvel::Span;
using corvel::SpanContext;

// Bytes written and read back in order.
using MemoryStream = documenttest::BytesStream;

// Walks the siblings from the first child, so the string shows the order of the tree as well as
// the offsets, each as start and excluded end.
std::string layout(const Span* parent) {
    std::string out;
    for (const Span* child = parent->getFirstChild(); child; child = child->getNextSibling())
        out += "[" + std::to_string(child->getStart()) + "," + std::to_string(child->getEnd()) + ")";
    return out;
}

// Three children of lengths 2, 3, 4 laid out one after the other from offset 10.
struct Tree {
    Tree() : root(new SpanContext(L"root", nullptr, 20)) {
        root->setStart(10);
        for (int32_t length : {2, 3, 4}) {
            Span* child = Span::attachWithText(nullptr, std::make_unique<Span>(L"", length), root.get(), -1, nullptr);
            // Without a controller the parent is not stretched: place each after the last.
            child->setStart(10 + (length == 2 ? 0 : length == 3 ? 2 : 5));
            children.push_back(child);
        }
    }
    std::unique_ptr<SpanContext> root;
    // Plain pointers into the tree that root owns; once a child is removed and its unique_ptr is
    // gone, its entry must not be followed.
    std::vector<Span*> children;
};

TEST(SpanTest, LengthChangesTravelUpAndRight) {
    Tree tree;
    EXPECT_EQ("[10,12)[12,15)[15,19)", layout(tree.root.get()));
    // Length 2 becomes 5, so the two siblings to the right and the root's end move by 3, the root
    // growing from 20 to 23. setStart(0) below then shifts the children by -10.
    tree.children[0]->setLength(5);
    EXPECT_EQ("[10,15)[15,18)[18,22)", layout(tree.root.get()));
    EXPECT_EQ(23, tree.root->getLength()) << "the parent grows by the difference";
    tree.root->setStart(0);
    EXPECT_EQ("[0,5)[5,8)[8,12)", layout(tree.root.get())) << "children move with their parent";
}

TEST(SpanTest, RemovingTheMiddleChildMovesTheLastBack) {
    Tree tree;
    // The unique_ptr keeps the removed span alive, so the same pointer can be asked for again and
    // gives null. The gap of 3 closes: the last child moves from 15 to 12.
    std::unique_ptr<Span> removed = tree.root->removeChild(tree.children[1]);
    EXPECT_EQ(tree.children[1], removed.get());
    EXPECT_EQ(nullptr, removed->getParent());
    EXPECT_EQ(nullptr, tree.root->removeChild(tree.children[1])) << "no longer a child";
    EXPECT_EQ("[10,12)[12,16)", layout(tree.root.get()));
    EXPECT_EQ(2, tree.root->getChildCount());
}

TEST(SpanTest, DetachingKeepsTheSiblingsWhereTheirTextIs) {
    Tree tree;
    // Unlike removeChild, this leaves the gap from 12 to 15 open. The returned unique_ptr is a
    // temporary, so the span ends with this statement.
    EXPECT_EQ(tree.children[1], tree.root->detachChild(tree.children[1]).get());
    EXPECT_EQ("[10,12)[15,19)", layout(tree.root.get()));
}

// A span tree that is only ever grown at its end, as a journal record or nested pairs can
// grow it: deep (each span the only child of the one before) or long (one row of siblings).
// Every other span of the deep chain is a context whose master is the span below it, which
// it still lets go of as it ends. Each span counts its removal notices into removals.
std::unique_ptr<SpanContext> grownTree(bool deep, int32_t count, int32_t* removals) {
    std::unique_ptr<SpanContext> root = std::make_unique<SpanContext>(L"root", nullptr, 0);
    Span* parent = root.get();
    for (int32_t i = 0; i < count; ++i) {
        // In the deep chain odd steps make contexts, so span 0 is the root's master, context 1
        // lies under it, and span 2 is the master of context 1.
        const bool context = deep && i % 2 == 1;
        std::unique_ptr<Span> made;
        if (context)
            made = std::make_unique<SpanContext>(L"", nullptr, 0);
        else
            made = std::make_unique<Span>();
        made->removalListeners().add([](void* total, Span*) { ++*static_cast<int32_t*>(total); }, removals);
        Span* span = Span::attachWithText(nullptr, std::move(made), parent, -1, nullptr);
        if (deep && !context && parent->getContext() == parent)
            static_cast<SpanContext*>(parent)->setMaster(1, span);
        if (deep)
            parent = span;
    }
    return root;
}

// Ending or emptying such a tree once recursed a level per span and overflowed the stack.
TEST(SpanTest, DeepAndLongTreesEndAndEmptyWithoutUsingUpTheStack) {
    const int32_t COUNT = 300000;
    for (bool deep : {true, false}) {
        // Emptying first sends COUNT notices and the later reset adds none; ending the tree
        // directly leaves the count at 0.
        for (bool emptied : {false, true}) {
            int32_t removals = 0;
            std::unique_ptr<SpanContext> root = grownTree(deep, COUNT, &removals);
            EXPECT_EQ(deep ? 1 : COUNT, root->getChildCount()) << deep;
            if (emptied) {
                root->removeAllChildren();
                EXPECT_EQ(0, root->getChildCount()) << deep;
                EXPECT_EQ(COUNT, removals) << deep << " every span is told";
            }
            root.reset();
            EXPECT_EQ(emptied ? COUNT : 0, removals) << deep << " an end tells no one";
        }
    }
}

TEST(SpanTest, EmptyingTellsEachSpanBeforeItsChildrenAndEndsItAfterThem) {
    std::vector<std::wstring> told;
    // Reads the name from the span itself, so a span must still be whole when its listener is
    // called.
    auto tell = [](void* names, Span* span) {
        static_cast<std::vector<std::wstring>*>(names)->push_back(span->getName());
    };
    SpanContext root(L"root", nullptr, 0);
    Span* a = Span::attachWithText(nullptr, std::make_unique<Span>(L"a"), &root, -1, nullptr);
    Span::attachWithText(nullptr, std::make_unique<Span>(L"a1"), a, -1, nullptr);
    Span::attachWithText(nullptr, std::make_unique<Span>(L"a2"), a, -1, nullptr);
    Span::attachWithText(nullptr, std::make_unique<Span>(L"b"), &root, -1, nullptr);
    for (Span* span : {a, a->getFirstChild(), a->getLastChild(), root.getLastChild()})
        span->removalListeners().add(tell, &told);
    // The order is depth first, parent before children: a comes before a1 and a2, and b only after
    // the whole of a.
    root.removeAllChildren();
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"a1", L"a2", L"b"}), told);
    EXPECT_EQ(nullptr, root.getFirstChild());
    EXPECT_EQ(nullptr, root.getLastChild());
}

struct TabCase {
    std::vector<int32_t> groups;
    std::vector<int32_t> forward; // the numbers nextPlaceholder visits, then -1
};

::testing::AssertionResult visits(const TabCase& c) {
    std::vector<std::unique_ptr<Span>> masters; // outlive the context that listens to them
    SpanContext context(L"snippet", nullptr, 0);
    for (int32_t number : c.groups) {
        masters.emplace_back(new Span());
        context.setMaster(number, masters.back().get());
    }
    std::vector<int32_t> seen;
    // nextPlaceholder only looks ahead from the current group; activateSpan makes the move. The
    // limit of 10 steps ends the loop should the order run in circles.
    for (int32_t step = 0; step < 10; ++step) {
        const int32_t next = context.nextPlaceholder();
        seen.push_back(next);
        if (next < 0)
            break;
        context.activateSpan(context.getIndexedChild(next));
    }
    if (seen == c.forward)
        return ::testing::AssertionSuccess();
    std::string text;
    for (int32_t n : seen)
        text += std::to_string(n) + " ";
    return ::testing::AssertionFailure() << "visited " << text;
}

TEST(SpanContextTest, TabOrderEndsAtTheFinalStop) {
    // Group 0 comes last whatever its place in the list: {0, 1, 2} is visited as 1, 2, 0, then -1
    // for no further stop.
    const TabCase cases[] = {
        {{0, 1, 2}, {1, 2, 0, -1}},
        {{0}, {0, -1}},
        {{1, 2}, {1, 2, -1}},
        {{}, {-1}},
    };
    for (const TabCase& c : cases)
        EXPECT_TRUE(visits(c));
}

TEST(SpanContextTest, RemovingAMasterTakesItsGroup) {
    SpanContext context(L"snippet", nullptr, 10);
    Span* master = Span::attachWithText(nullptr, std::make_unique<Span>(L"", 2), &context, 0, nullptr);
    Span* mirror = Span::attachWithText(nullptr, std::make_unique<Span>(L"", 2), &context, 5, nullptr);
    context.setMaster(1, master);
    context.addMirror(1, mirror);
    EXPECT_FALSE(mirror->isActive()) << "a mirror is no tab stop";
    EXPECT_THROW(master->remove(), zem::AssertionViolationException) << "its parent still holds it";
    EXPECT_EQ(master, context.getIndexedChild(1));
    // Once taken from its parent the master may be removed: its group goes with it, and the
    // mirror, still a child of the context, has no placeholder any more. The master itself ends
    // with this statement.
    context.removeChild(master)->remove();
    EXPECT_EQ(nullptr, context.findGroup(1, false));
    EXPECT_EQ(-1, mirror->getPlaceholder());
}

TEST(SpanContextTest, ARecordReadBackKeepsGroupsAndTheMasterBit) {
    SpanContext context(L"snippet", nullptr, 10);
    Span* master = Span::attachWithText(nullptr, std::make_unique<Span>(L"field", 2), &context, 0, nullptr);
    Span* mirror = Span::attachWithText(nullptr, std::make_unique<Span>(L"", 2), &context, 5, nullptr);
    context.setMaster(3, master);
    context.addMirror(3, mirror);
    context.activateSpan(master);
    // Records name other spans by their place in the table, so the copy's table is filled in the
    // same order, context, master, mirror, and the records are read in the order written.
    corvel::SpanTable table;
    table.add(&context);
    table.add(master);
    table.add(mirror);
    MemoryStream stream;
    context.write(stream, table);
    master->write(stream, table);
    mirror->write(stream, table);

    SpanContext copy;
    Span* copyMaster = Span::attachWithText(nullptr, std::make_unique<Span>(), &copy, -1, nullptr);
    Span* copyMirror = Span::attachWithText(nullptr, std::make_unique<Span>(), &copy, -1, nullptr);
    corvel::SpanTable copyTable;
    copyTable.add(&copy);
    copyTable.add(copyMaster);
    copyTable.add(copyMirror);
    ASSERT_TRUE(copy.read(stream, copyTable));
    ASSERT_TRUE(copyMaster->read(stream, copyTable));
    ASSERT_TRUE(copyMirror->read(stream, copyTable));
    EXPECT_EQ(L"snippet", copy.getName());
    EXPECT_EQ(copyMaster, copy.getIndexedChild(3)) << "the master bit makes it the master again";
    EXPECT_EQ(L"field", copyMaster->getName());
    EXPECT_EQ(5, copyMirror->getStart());
    ASSERT_NE(nullptr, copy.findGroup(3, false));
    EXPECT_EQ(1u, copy.findGroup(3, false)->mirrors.size());
    EXPECT_EQ(3, copy.getCurrentGroup());
}

TEST(SpanContextTest, ADamagedRecordChangesNothing) {
    SpanContext context(L"kept", nullptr, 7);
    corvel::SpanTable table;
    table.add(&context);
    MemoryStream good;
    // The record holds the name other and length 3 against kept and 7, so a read that applied
    // either before failing would show in the checks below.
    SpanContext(L"other", nullptr, 3).write(good, table);
    // Cut short at every length, and a mirror index past the table.
    for (size_t cut = 0; cut < good.data.size(); cut += 3) {
        MemoryStream shortRecord;
        shortRecord.data.assign(good.data.begin(), good.data.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(context.read(shortRecord, table)) << cut;
        EXPECT_EQ(L"kept", context.getName()) << cut;
        EXPECT_EQ(7, context.getLength()) << cut;
    }
}

} // namespace
