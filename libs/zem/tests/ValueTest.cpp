/*
 * Exercises the tree of values: scalars, strings, regular expressions, lists and dictionaries,
 * with their typed access, equality, cloning and ownership. Containers own their nodes, so many
 * tests keep a raw pointer to a node, move its owner into a container and then check identity or
 * count destructions. A dictionary can be walked in two orders, by key and by insertion, and
 * several tests compare both. Lookups come in two styles: find and the typed getters report a miss
 * through their result, while the get accessors for nodes throw exceptions that carry the facts.
 */
#include "zem/base/Exception.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using zem::DictionaryValue;
using zem::ListValue;
using zem::ScalarValue;
using zem::StringValue;
using zem::Value;

typedef std::unique_ptr<Value> ValuePtr;

// A null node that counts its destruction, to see who deletes what.
class TrackedValue : public Value {
public:
    explicit TrackedValue(int* destroyed) : m_destroyed(destroyed) {}
    ~TrackedValue() override { ++*m_destroyed; }

private:
    // Not owned. The counter must outlive the node, so tests declare it before the container that
    // holds the node.
    int* m_destroyed;
};

// Collects the keys in the order in which they were first set; setting a key again does not move
// it.
std::vector<std::wstring> insertionOrder(const DictionaryValue& dict) {
    std::vector<std::wstring> keys;
    for (const zem::DictionaryEntry& entry : dict.inOrder())
        keys.push_back(entry.key);
    return keys;
}

// Plain iteration over the dictionary gives the keys sorted, whatever order they were set in.
std::vector<std::wstring> keyOrder(const DictionaryValue& dict) {
    std::vector<std::wstring> keys;
    for (const zem::DictionaryEntry& entry : dict)
        keys.push_back(entry.key);
    return keys;
}

TEST(ValueTest, KindsAndTheirNames) {
    struct Row {
        ValuePtr value;
        int32_t kind;
        const wchar_t* name;
    } rows[] = {
        {zem::createNullValue(), Value::KIND_NULL, L"Null"},
        {zem::createBoolValue(true), Value::KIND_BOOLEAN, L"Boolean"},
        {std::make_unique<ScalarValue>(7), Value::KIND_INTEGER, L"Integer"},
        {std::make_unique<ScalarValue>(7.5), Value::KIND_REAL, L"Real"},
        {zem::createStringValue(L"s"), Value::KIND_STRING, L"String"},
        {zem::createRegExpValue(L"a+", L"i"), Value::KIND_REGEXP, L"RegExp"},
        {zem::createListValue(), Value::KIND_LIST, L"List"},
        {zem::createDictionaryValue(), Value::KIND_DICTIONARY, L"Dictionary"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.kind, row.value->kind());
        EXPECT_STREQ(row.name, zem::getValueKindName(row.value->kind()));
        // Values built in code carry no source location.
        EXPECT_FALSE(row.value->location().hasLocation);
    }
    // A number that is no kind still gets a printable name, so callers can use the result in
    // messages without a check.
    EXPECT_STREQ(L"Unknown", zem::getValueKindName(8));
    EXPECT_STREQ(L"Unknown", zem::getValueKindName(-1));
}

TEST(ValueTest, TypedGettersReadOnlyTheirOwnKind) {
    ValuePtr b(zem::createBoolValue(true)), i(std::make_unique<ScalarValue>(3)), d(std::make_unique<ScalarValue>(2.0)),
        s(zem::createStringValue(L"txt")), r(zem::createRegExpValue(L"p", L"o")), n(zem::createNullValue());
    // The outputs start at values the getters should not produce here, so a write that did not
    // happen is noticed.
    bool outB = false;
    int outI = -1;
    double outD = -1;
    std::wstring outS = L"unchanged";

    EXPECT_TRUE(b->getBool(&outB));
    EXPECT_TRUE(outB);
    EXPECT_TRUE(i->getInt(&outI));
    EXPECT_EQ(3, outI);
    EXPECT_TRUE(d->getDouble(&outD));
    EXPECT_EQ(2.0, outD);
    EXPECT_TRUE(s->getString(&outS));
    EXPECT_EQ(L"txt", outS);

    // Reset before the failing calls, because the checks after them prove that a getter of the
    // wrong kind leaves its output alone.
    outI = -1;
    outD = -1;
    outS = L"unchanged";
    EXPECT_FALSE(d->getInt(&outI));    // no conversion from a real
    EXPECT_FALSE(i->getDouble(&outD)); // nor to one
    EXPECT_FALSE(r->getString(&outS)); // a regular expression is not a string
    EXPECT_FALSE(b->getInt(&outI));
    EXPECT_FALSE(n->getBool(&outB));
    EXPECT_EQ(-1, outI);
    EXPECT_EQ(-1, outD);
    EXPECT_EQ(L"unchanged", outS);

    EXPECT_THROW(i->getInt(nullptr), zem::AssertionViolationException);
    // The null node holds no string, yet the result is an assertion and not false: the output
    // pointer is checked whatever the kind.
    EXPECT_THROW(n->getString(nullptr), zem::AssertionViolationException);
}

::testing::AssertionResult equalsAs(bool expected, const Value* a, const Value* b, const char* what) {
    // Asked in both directions, since each side's own kind decides how it compares and an
    // unsymmetrical rule would show in only one of them.
    if (a->equals(b) != expected)
        return ::testing::AssertionFailure() << what << ": a.equals(b) should be " << expected;
    if (b->equals(a) != expected)
        return ::testing::AssertionFailure() << what << ": b.equals(a) should be " << expected;
    return ::testing::AssertionSuccess();
}

TEST(ValueTest, EqualityByKindAndPayload) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds a list from its arguments; the fold over the comma operator appends them from left to
    // right, which the order row relies on.
    auto list = [](auto... items) {
        std::unique_ptr<ListValue> l = std::make_unique<ListValue>();
        (l->append(std::move(items)), ...);
        return l;
    };
    auto integer = [](int v) { return std::make_unique<ScalarValue>(v); };
    auto real = [](double v) { return std::make_unique<ScalarValue>(v); };
    auto string = [](const wchar_t* text, int32_t style = StringValue::STYLE_DOUBLE_QUOTED) {
        return std::make_unique<StringValue>(text, style);
    };
    // Kind counts before value, so integer 1 and real 1.0 differ. Reals follow floating-point
    // comparison: 0.0 equals -0.0 and NaN does not equal even NaN. A string's style is ignored,
    // while a regular expression's options count.
    struct Row {
        const char* what;
        ValuePtr a;
        ValuePtr b;
        bool equal;
    } rows[] = {
        {"null null", zem::createNullValue(), zem::createNullValue(), true},
        {"null false", zem::createNullValue(), zem::createBoolValue(false), false},
        {"integer 1 real 1.0", integer(1), real(1.0), false},
        {"true false", zem::createBoolValue(true), zem::createBoolValue(false), false},
        {"0.0 -0.0", real(0.0), real(-0.0), true},
        {"NaN NaN", real(nan), real(nan), false},
        {"quoted symbol", string(L"x"), string(L"x", StringValue::STYLE_SYMBOL), true},
        {"string case", string(L"x"), string(L"X"), false},
        {"string regexp", string(L"x"), zem::createRegExpValue(L"x", L""), false},
        {"regexp options", zem::createRegExpValue(L"x", L"i"), zem::createRegExpValue(L"x", L""), false},
        {"regexp same", zem::createRegExpValue(L"x", L"i"), zem::createRegExpValue(L"x", L"i"), true},
        {"lists", list(integer(1), string(L"a")), list(integer(1), string(L"a")), true},
        {"list order", list(integer(1), integer(2)), list(integer(2), integer(1)), false},
        {"list length", list(integer(1)), list(integer(1), integer(1)), false},
        {"empty list dict", list(), zem::createDictionaryValue(), false},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(equalsAs(row.equal, row.a.get(), row.b.get(), row.what));
        // A null argument is simply unequal, even for the null value.
        EXPECT_FALSE(row.a->equals(nullptr)) << row.what;
    }
}

TEST(ValueTest, DictionaryEqualityIgnoresOrderAndKeyTokens) {
    DictionaryValue a, b;
    a.set(L"x", std::make_unique<ScalarValue>(1), 4);
    a.set(L"y", std::make_unique<StringValue>(L"s"), 9);
    // Differs from a in insertion order, key tokens and quoting style, none of which may affect
    // equality.
    b.set(L"y", std::make_unique<StringValue>(L"s", StringValue::STYLE_SINGLE_QUOTED));
    b.set(L"x", std::make_unique<ScalarValue>(1));
    EXPECT_TRUE(equalsAs(true, &a, &b, "reordered"));

    b.set(L"z", zem::createNullValue());
    EXPECT_TRUE(equalsAs(false, &a, &b, "extra key"));
    // Brings b back to the same two keys, so the next difference can come only from the value of
    // x.
    b.erase(L"z");
    b.set(L"x", std::make_unique<ScalarValue>(1.0));
    EXPECT_TRUE(equalsAs(false, &a, &b, "integer against real"));
}

TEST(ValueTest, SetKeepsPlaceAndDestroysReplacedValue) {
    int destroyed = 0;
    DictionaryValue dict;
    dict.set(L"b", std::make_unique<TrackedValue>(&destroyed), 3);
    dict.set(L"a", std::make_unique<ScalarValue>(2));
    // Replaces the tracked node, which is destroyed at once, and updates the entry in place: b
    // stays ahead of a in insertion order and its token goes from 3 to 7.
    dict.set(L"b", std::make_unique<ScalarValue>(5), 7);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ((std::vector<std::wstring>{L"b", L"a"}), insertionOrder(dict));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), keyOrder(dict));
    EXPECT_EQ(7, dict.listBegin()->keyToken);
    int five = 0;
    EXPECT_TRUE(dict.getIntAt(L"b", &five));
    EXPECT_EQ(5, five);
}

// Setting the node a key already holds once deleted it and left the entry dangling.
TEST(ValueTest, SettingTheSameNodeAgainKeepsIt) {
    int destroyed = 0;
    DictionaryValue dict;
    dict.set(L"k", std::make_unique<TrackedValue>(&destroyed));
    Value* tracked = dict.find(L"k");
    // For a moment two owners hold one node. The dictionary must recognise its own pointer and
    // give up the wrapper without deleting; only the key token changes.
    dict.set(L"k", ValuePtr(tracked), 2); // a second wrapper around the node the entry owns
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(tracked, dict.find(L"k"));
    EXPECT_EQ(2, dict.listBegin()->keyToken);
    // A null value is refused before the entry is touched, so the old node is still there
    // afterwards.
    EXPECT_THROW(dict.set(L"k", nullptr), zem::AssertionViolationException);
    EXPECT_EQ(tracked, dict.find(L"k"));
}

TEST(ValueTest, EraseHandsOverOrDestroys) {
    int destroyed = 0;
    DictionaryValue dict;
    dict.set(L"keep", std::make_unique<TrackedValue>(&destroyed));
    dict.set(L"drop", std::make_unique<TrackedValue>(&destroyed));
    dict.set(L"last", std::make_unique<ScalarValue>(1));

    Value* kept = dict.find(L"keep");
    // Take removes the entry from both orders and hands over the node itself, not a copy, so
    // nothing is destroyed yet.
    ValuePtr owned = dict.take(L"keep");
    EXPECT_EQ(kept, owned.get());
    EXPECT_EQ(0, destroyed);
    EXPECT_TRUE(dict.erase(L"drop"));
    EXPECT_EQ(1, destroyed);
    // A missing key is no error for either call: take gives an empty pointer and erase gives
    // false.
    EXPECT_EQ(nullptr, dict.take(L"missing"));
    EXPECT_FALSE(dict.erase(L"missing"));
    EXPECT_EQ((std::vector<std::wstring>{L"last"}), insertionOrder(dict));
    EXPECT_FALSE(dict.contains(L"keep"));

    owned.reset();
    // The second destruction is that of the taken node, which now belonged to the test alone.
    EXPECT_EQ(2, destroyed);
}

TEST(ValueTest, ClearEmptiesBothOrders) {
    int destroyed = 0;
    DictionaryValue dict;
    dict.set(L"a", std::make_unique<TrackedValue>(&destroyed));
    dict.set(L"b", std::make_unique<TrackedValue>(&destroyed));
    dict.clear();
    EXPECT_EQ(2, destroyed);
    EXPECT_TRUE(dict.empty());
    // Both views must be emptied: an entry left in either one would refer to a destroyed value.
    EXPECT_EQ(dict.end(), dict.begin());
    EXPECT_EQ(dict.listEnd(), dict.listBegin());
    dict.set(L"a", std::make_unique<ScalarValue>(1)); // still usable
    EXPECT_EQ(1u, dict.size());
}

TEST(ValueTest, LookupsFindAndHasTyped) {
    DictionaryValue dict;
    dict.set(L"list", std::make_unique<ListValue>());
    dict.set(L"dict", std::make_unique<DictionaryValue>());
    dict.set(L"real", std::make_unique<ScalarValue>(2.0));
    EXPECT_NE(nullptr, dict.findList(L"list"));
    // A value of another kind and a missing key look alike here, both giving null; getList throws
    // to tell them apart.
    EXPECT_EQ(nullptr, dict.findList(L"dict"));
    EXPECT_NE(nullptr, dict.findDictionary(L"dict"));
    EXPECT_EQ(nullptr, dict.findDictionary(L"missing"));
    EXPECT_TRUE(dict.hasTyped(L"real", Value::KIND_REAL));
    EXPECT_FALSE(dict.hasTyped(L"real", Value::KIND_INTEGER));
    EXPECT_FALSE(dict.contains(L"REAL")); // keys are case-sensitive

    int out = 42;
    EXPECT_FALSE(dict.getIntAt(L"real", &out));
    // Neither a wrong kind nor a missing key writes to the output.
    EXPECT_EQ(42, out);
    EXPECT_FALSE(dict.getIntAt(L"missing", &out));
    double real = 0;
    EXPECT_TRUE(dict.getDoubleAt(L"real", &real));
    // The null output is caught even though the value, a real, could not have been read as a
    // boolean anyway.
    EXPECT_THROW(dict.getBoolAt(L"real", nullptr), zem::AssertionViolationException);
}

TEST(ValueTest, ThrowingAccessorsReportTheirFacts) {
    DictionaryValue dict;
    dict.set(L"n", std::make_unique<ScalarValue>(1));
    dict.set(L"l", std::make_unique<ListValue>());
    // The pointer stays valid while the dictionary holds the list, and it is compared below with
    // what the exceptions report.
    ListValue* list = dict.getList(L"l");
    list->append(std::make_unique<DictionaryValue>());
    list->append(std::make_unique<ScalarValue>(3));

    try {
        dict.get(L"absent");
        FAIL() << "no exception";
    } catch (zem::DictionaryKeyNotFoundValueException& e) {
        EXPECT_EQ(&dict, e.dictionary());
        EXPECT_EQ(L"absent", e.key());
        // The message is empty, so handlers have to use the accessors to learn which key failed.
        EXPECT_EQ(L"", e.message());
    }
    try {
        dict.getList(L"n");
        FAIL() << "no exception";
    } catch (zem::InvalidTypeInDictionaryValueException& e) {
        EXPECT_EQ(&dict, e.dictionary());
        EXPECT_EQ(L"n", e.key());
        // The exception points to the offending node in the dictionary, not to a copy of it.
        EXPECT_EQ(dict.find(L"n"), e.value());
        EXPECT_EQ(Value::KIND_LIST, e.expectedKind());
    }
    EXPECT_EQ(list, dict.getList(L"l"));
    EXPECT_NE(nullptr, list->getDictionaryAt(0));
    try {
        list->getDictionaryAt(1);
        FAIL() << "no exception";
    } catch (zem::InvalidTypeInListValueException& e) {
        EXPECT_EQ(list, e.list());
        EXPECT_EQ(1u, e.index());
        EXPECT_EQ(list->at(1), e.value());
        EXPECT_EQ(Value::KIND_DICTIONARY, e.expectedKind());
    }
    try {
        // The list holds two items, so index 2 is the first one past the end and gives the index
        // exception, not the type one.
        list->getDictionaryAt(2);
        FAIL() << "no exception";
    } catch (zem::ListIndexNotFoundValueException& e) {
        EXPECT_EQ(list, e.list());
        EXPECT_EQ(2u, e.index());
    }
}

TEST(ValueTest, ValueExceptionClonesKeepTheirClass) {
    DictionaryValue dict;
    // Cloned from a temporary that is gone after this statement, so the copy has to keep its own
    // key.
    std::unique_ptr<zem::Exception> c1(zem::DictionaryKeyNotFoundValueException(&dict, L"k").clone());
    auto* keyNotFound = dynamic_cast<zem::DictionaryKeyNotFoundValueException*>(c1.get());
    ASSERT_NE(nullptr, keyNotFound);
    EXPECT_EQ(L"k", keyNotFound->key());

    std::unique_ptr<zem::Exception> c2(
        zem::InvalidTypeInDictionaryValueException(&dict, L"k", &dict, Value::KIND_LIST).clone());
    EXPECT_NE(nullptr, dynamic_cast<zem::InvalidTypeInDictionaryValueException*>(c2.get()));

    std::unique_ptr<zem::Exception> c3(zem::InvalidTypeInListValueException(&dict, 7, nullptr, 3).clone());
    EXPECT_NE(nullptr, dynamic_cast<zem::InvalidTypeInListValueException*>(c3.get()));
    std::unique_ptr<zem::Exception> c4(zem::ListIndexNotFoundValueException(nullptr, 9).clone());
    EXPECT_NE(nullptr, dynamic_cast<zem::ListIndexNotFoundValueException*>(c4.get()));
    std::unique_ptr<zem::Exception> c5(zem::ValueException(L"").clone());
    EXPECT_NE(nullptr, dynamic_cast<zem::ValueException*>(c5.get()));
    try {
        // Raise must throw the clone as its own class; the handler then catches it through the
        // base class for type errors, with the expected kind of 7 intact.
        c3->raise();
        FAIL() << "raise returned";
    } catch (zem::InvalidTypeValueException& e) {
        EXPECT_EQ(7, e.expectedKind());
    }
}

TEST(ValueTest, CloneIsDeepAndCopiesLocations) {
    DictionaryValue source;
    source.set(L"b", std::make_unique<StringValue>(L"sym", StringValue::STYLE_SYMBOL), 5);
    std::unique_ptr<ListValue> owned = std::make_unique<ListValue>();
    // Kept because owned gives the list away below. It may be used until the source's entry for a
    // is replaced, which destroys the list.
    ListValue* list = owned.get();
    list->append(zem::createRegExpValue(L"a\\/b", L"i"));
    list->append(std::make_unique<ScalarValue>(-0.5));
    list->location().hasLocation = true;
    list->location().begin.line = 3;
    list->location().endToken = 12;
    source.set(L"a", std::move(owned), 9);

    std::unique_ptr<DictionaryValue> copy = source.cloneDictionary();
    ASSERT_TRUE(copy->equals(&source));
    DictionaryValue* dict = copy.get();
    // The clone is filled by walking the source in key order, so b, a becomes a, b. Key tokens
    // return to 0 and the symbol style to double quoted, but locations are copied.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), insertionOrder(*dict)); // key order
    EXPECT_EQ(0, dict->listBegin()->keyToken);
    EXPECT_EQ(StringValue::STYLE_DOUBLE_QUOTED, static_cast<StringValue*>(dict->find(L"b"))->style());
    const Value* listCopy = dict->find(L"a");
    EXPECT_NE(list, listCopy);
    EXPECT_TRUE(listCopy->location().hasLocation);
    EXPECT_EQ(3, listCopy->location().begin.line);
    EXPECT_EQ(12, listCopy->location().endToken);

    source.set(L"a", std::make_unique<ScalarValue>(1)); // the copy does not share the list
    // The source's list is already destroyed here; the copy still has its own list with both
    // items.
    EXPECT_EQ(2u, static_cast<ListValue*>(dict->find(L"a"))->size());
}

// adopt once stored the other dictionary's own nodes, so both deleted them.
TEST(ValueTest, AdoptCopiesSoEachNodeHasOneOwner) {
    int destroyed = 0;
    DictionaryValue receiver;
    receiver.set(L"z", std::make_unique<ScalarValue>(1));
    receiver.set(L"shared", std::make_unique<ScalarValue>(0));
    {
        std::unique_ptr<DictionaryValue> other = std::make_unique<DictionaryValue>();
        other->set(L"shared", std::make_unique<StringValue>(L"new"));
        other->set(L"b", std::make_unique<ListValue>());
        other->set(L"a", std::make_unique<TrackedValue>(&destroyed));
        // The shared key keeps its place and takes the new value, then a and b are added in key
        // order, although other had b before a. The other dictionary keeps its three entries.
        receiver.adopt(*other);
        EXPECT_EQ(3u, other->size());
        EXPECT_NE(other->find(L"b"), receiver.find(L"b"));
        EXPECT_EQ(0, destroyed);
    }
    // The receiver is still alive here, so its own entry for a adds nothing to the count.
    EXPECT_EQ(1, destroyed); // other's node, and only other's
    EXPECT_EQ((std::vector<std::wstring>{L"z", L"shared", L"a", L"b"}), insertionOrder(receiver));
    std::wstring text;
    EXPECT_TRUE(receiver.getStringAt(L"shared", &text));
    EXPECT_EQ(L"new", text);
    EXPECT_TRUE(receiver.find(L"a")->isNull());

    // Adopting itself must neither lose nor double entries while the dictionary is both source and
    // target.
    receiver.adopt(receiver);
    EXPECT_EQ(4u, receiver.size());
}

TEST(ValueTest, NullInputsAreAssertionFailures) {
    ListValue list;
    try {
        list.append(nullptr);
        FAIL() << "no assertion";
    } catch (zem::AssertionViolationException& e) {
        // Find returns 0 only if the message begins with this text, which is the failed condition;
        // the file name after it is left out of the check.
        EXPECT_EQ(0u, e.message().find(L"val != NULL in file"));
    }
    try {
        zem::createStringValue(nullptr, 3);
        FAIL() << "no assertion";
    } catch (zem::AssertionViolationException& e) {
        // A null text is refused even when a length is given with it.
        EXPECT_EQ(0u, e.message().find(L"string in file"));
    }
    // A length of 3 takes the first three characters, while -1 below takes the text up to its end.
    ValuePtr s(zem::createStringValue(L"abcdef", 3));
    EXPECT_EQ(L"abc", static_cast<StringValue*>(s.get())->text());
    ValuePtr t(zem::createStringValue(L"xyz", -1));
    EXPECT_EQ(L"xyz", static_cast<StringValue*>(t.get())->text());
}

// A class derived from the containers that relies on their clone and equals sent both
// into endless recursion.
TEST(ValueTest, DerivedContainersCloneAndCompare) {
    // Adds nothing of its own, so clone, equals and kind are the inherited ones, both for the root
    // and for the child nested in it.
    class Derived : public DictionaryValue {};
    Derived root;
    root.set(L"a", std::make_unique<ScalarValue>(1));
    std::unique_ptr<Derived> owned = std::make_unique<Derived>();
    Derived* child = owned.get();
    child->set(L"b", std::make_unique<ListValue>());
    root.set(L"child", std::move(owned));

    ValuePtr copy(root.clone());
    EXPECT_TRUE(copy->equals(&root));
    EXPECT_TRUE(root.equals(copy.get()));
    EXPECT_EQ(Value::KIND_DICTIONARY, copy->kind());
    // The change is one level down, in the source's child only, so it shows both that the copy has
    // its own child and that equality looks inside nested dictionaries.
    child->set(L"c", zem::createNullValue());
    EXPECT_FALSE(copy->equals(&root));
}

// Destroying, cloning and comparing a tree once recursed once per level and overflowed
// the stack long before these 300000 levels.
TEST(ValueTest, DeepTreesNeedNoRecursion) {
    const int depth = 300000;
    // Builds a chain, not a wide tree: each pass hangs one new list under the current one and
    // moves down to it. The loop itself keeps construction free of recursion.
    auto build = [depth] {
        std::unique_ptr<ListValue> root = std::make_unique<ListValue>();
        ListValue* inner = root.get();
        for (int i = 0; i < depth; ++i) {
            std::unique_ptr<ListValue> next = std::make_unique<ListValue>();
            // Taken before next is moved away; the list stays alive because the chain now owns it.
            ListValue* below = next.get();
            // Odd passes nest list in list and even ones put a dictionary between them, so the
            // chain has 300000 lists and 150000 dictionaries below the root, and both containers
            // are tested at depth.
            if (i % 2) {
                inner->append(std::move(next));
            } else {
                std::unique_ptr<DictionaryValue> dict = std::make_unique<DictionaryValue>();
                dict->set(L"k", std::move(next));
                inner->append(std::move(dict));
            }
            inner = below;
        }
        // A single value at the very bottom gives equality something to compare only after it has
        // passed every level.
        inner->append(std::make_unique<ScalarValue>(depth));
        return root;
    };
    ValuePtr a(build()), b(build());
    EXPECT_TRUE(a->equals(b.get()));
    ValuePtr copy(a->clone());
    EXPECT_TRUE(copy->equals(a.get()));
    b.reset(); // destroys every level
    copy.reset();
}

} // namespace
