/*
 * Checks lookups through a stack of dictionary layers in which the layer added last wins. The
 * fixture fills a fresh merger with three layers before each test; the tests then read by key,
 * read by key and kind, and try a write. A layer's index is its place in the order of the addLayer
 * calls, counted from 0.
 */
#include "corvel/config/DictionaryValueMerger.h"

#include "zem/base/Exception.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using corvel::DictionaryValueMerger;

namespace {

typedef std::pair<const wchar_t*, std::unique_ptr<zem::Value>> Entry;

Entry entry(const wchar_t* key, std::unique_ptr<zem::Value> value) {
    return Entry(key, std::move(value));
}

// The pairs hold unique_ptr and can't be copied, so callers pass temporaries; the comma fold sets
// them from left to right.
template <typename... Entries> std::unique_ptr<zem::DictionaryValue> dict(Entries... entries) {
    std::unique_ptr<zem::DictionaryValue> d = zem::createDictionaryValue();
    (d->set(entries.first, std::move(entries.second)), ...);
    return d;
}

std::unique_ptr<zem::Value> integer(int v) {
    return std::make_unique<zem::ScalarValue>(v);
}

} // namespace

class DictionaryValueMergerTest : public ::testing::Test {
protected:
    void SetUp() override {
        merger.addLayer(dict(entry(L"x", integer(1)), entry(L"z", integer(9))));
        // A null layer still uses up index 1, which is why the next dictionary answers as layer 2.
        merger.addLayer(nullptr);
        merger.addLayer(
            dict(entry(L"x", integer(2)), entry(L"y", integer(3)), entry(L"s", zem::createStringValue(L"t"))));
    }
    DictionaryValueMerger merger;
};

TEST_F(DictionaryValueMergerTest, TopmostLayerAnswers) {
    struct Case {
        const wchar_t* key;
        int value; // -1: none
        size_t layer;
    } cases[] = {{L"x", 2, 2}, {L"y", 3, 2}, {L"z", 9, 0}, {L"none", -1, 77}};
    for (const Case& c : cases) {
        // The odd start value shows that a miss leaves the out parameter alone: for "none", 77 is
        // still there afterwards.
        size_t layer = 77;
        zem::Value* found = merger.findInLayers(c.key, &layer);
        int value = -1;
        if (found)
            found->getInt(&value);
        EXPECT_EQ(c.value, value) << c.key;
        EXPECT_EQ(c.layer, layer) << c.key;
    }
    int x = 0;
    EXPECT_TRUE(merger.getIntAt(L"x", &x));
    EXPECT_EQ(2, x);
}

TEST_F(DictionaryValueMergerTest, WrongKindInTopLayerHidesLowerLayers) {
    merger.addLayer(dict(entry(L"x", zem::createStringValue(L"s"))));
    size_t layer = 0;
    EXPECT_EQ(nullptr, merger.findTypedInLayers(L"x", zem::Value::KIND_INTEGER, &layer));
    // Index 3 is the layer just added. It is reported although its x has the wrong kind, and the
    // search doesn't go on to the integer 2 in layer 2.
    EXPECT_EQ(3u, layer);
    EXPECT_EQ(nullptr, merger.findTyped(L"x", zem::Value::KIND_INTEGER));
    EXPECT_NE(nullptr, merger.findTyped(L"z", zem::Value::KIND_INTEGER));
    EXPECT_THROW(merger.getTyped(L"x", zem::Value::KIND_INTEGER), zem::ValueException);
}

TEST_F(DictionaryValueMergerTest, IsReadOnly) {
    try {
        merger.set(L"x", integer(5));
        FAIL() << "no exception";
    } catch (const zem::NotImplementedException& e) {
        EXPECT_EQ(L"Not implemented", e.message());
    }
    int x = 0;
    merger.getIntAt(L"x", &x);
    EXPECT_EQ(2, x);
}
