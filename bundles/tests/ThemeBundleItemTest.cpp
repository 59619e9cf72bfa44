/*
 * Tests how a theme item fills its DocumentTheme from properties, above all that the theme object
 * stays the same across reads, so whoever holds it sees the new colours. Errors in the settings
 * are recorded on the item instead of being thrown. What a failed read leaves behind depends on
 * whether an earlier read had succeeded.
 */
#include "corvel/bundles/ThemeBundleItem.h"

#include "corvel/document/DocumentTheme.h"
#include "support/TestKinds.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bundletest::Ref;
using corvel::DocumentTheme;
using corvel::ThemeBundleItem;

std::unique_ptr<zem::DictionaryValue> dictionaryOf(const std::wstring& text) {
    return std::unique_ptr<zem::DictionaryValue>(static_cast<zem::DictionaryValue*>(zem::parseJasmine(text).release()));
}

// kinds is declared before item because the item is built with a pointer into it; members are
// constructed in this order and destroyed in reverse.
class ThemeBundleItemTest : public ::testing::Test {
protected:
    ThemeBundleItemTest() : item(new ThemeBundleItem(&kinds.theme, bundletest::newUuid())) {}
    bundletest::TestKinds kinds;
    Ref<ThemeBundleItem> item;
};

TEST_F(ThemeBundleItemTest, ASecondReadReplacesTheSameThemeForEveryHolder) {
    std::shared_ptr<DocumentTheme> held = item->getTheme();
    // Before any read the theme already has default colours, and this dark grey is the default
    // foreground.
    EXPECT_EQ(0xFF333333u, held->getColor(DocumentTheme::FOREGROUND).packed());
    item->readProperties(dictionaryOf(L"{title: \"Dark\", settings: [{settings: {foreground: \"#ffffff\"}},"
                                      L" {scope: \"string\", settings: {foreground: \"#00ff00\"}}]}")
                             .get());
    EXPECT_EQ(L"Dark", item->getTitle());
    // A six-digit colour is packed with FF in the top byte, so #ffffff becomes 0xFFFFFFFF.
    EXPECT_EQ(0xFFFFFFFFu, held->getColor(DocumentTheme::FOREGROUND).packed());
    // The entry without a scope sets the global colours and does not count as a rule.
    EXPECT_EQ(1u, held->getRules().size());
    // This dictionary names neither a foreground nor a scoped rule, so a good read must start from
    // the defaults: the white foreground returns to grey and the old rule goes.
    item->readProperties(dictionaryOf(L"{settings: [{settings: {background: \"#000000\"}}]}").get());
    EXPECT_EQ(held, item->getTheme());
    EXPECT_EQ(0xFF333333u, held->getColor(DocumentTheme::FOREGROUND).packed());
    EXPECT_EQ(0xFF000000u, held->getColor(DocumentTheme::BACKGROUND).packed());
    EXPECT_TRUE(held->getRules().empty());
    EXPECT_FALSE(item->hasErrors());
}

TEST_F(ThemeBundleItemTest, ABadThemeIsAnEntryErrorNotAnException) {
    EXPECT_NO_THROW(item->readProperties(dictionaryOf(L"{title: \"Broken\", settings: 5}").get()));
    EXPECT_TRUE(item->hasErrors());
    // The title is still taken over although the settings could not be used.
    EXPECT_EQ(L"Broken", item->getTitle());
}

// Once caught: a theme edited with a typo in one rule's selector, saved or not, took the
// colours of every open document away (the rules were emptied and read up to the typo).
// A theme read whole before stays as it was; one never read whole keeps what did read.
TEST_F(ThemeBundleItemTest, AThemeThatFailsToReadLeavesTheOneReadBefore) {
    // Two good entries come before the unclosed parenthesis, so a partial read would be visible as
    // a black foreground and a single rule.
    const wchar_t* const broken = L"{title: \"Dark\", settings: [{settings: {foreground: \"#000000\"}},"
                                  L" {scope: \"string\", settings: {foreground: \"#0000ff\"}},"
                                  L" {scope: \"comment (\", settings: {foreground: \"#ff0000\"}}]}";
    std::shared_ptr<DocumentTheme> held = item->getTheme();
    item->readProperties(dictionaryOf(L"{title: \"Dark\", settings: [{settings: {foreground: \"#ffffff\"}},"
                                      L" {scope: \"string\", settings: {foreground: \"#00ff00\"}},"
                                      L" {scope: \"comment\", settings: {foreground: \"#808080\"}}]}")
                             .get());
    ASSERT_FALSE(item->hasErrors());
    item->readProperties(dictionaryOf(broken).get());
    EXPECT_TRUE(item->hasErrors());
    EXPECT_EQ(held, item->getTheme());
    // Still white and still two rules: nothing of the broken text, not even its valid start, has
    // reached the theme.
    EXPECT_EQ(0xFFFFFFFFu, held->getColor(DocumentTheme::FOREGROUND).packed());
    ASSERT_EQ(2u, held->getRules().size());
    EXPECT_EQ(L"comment", held->getRules()[1]->scope);

    // The same text on an item with no earlier good read: here the black foreground and the string
    // rule stay, and only the failing rule is absent.
    Ref<ThemeBundleItem> fresh(new ThemeBundleItem(&kinds.theme, bundletest::newUuid()));
    fresh->readProperties(dictionaryOf(broken).get());
    EXPECT_TRUE(fresh->hasErrors());
    EXPECT_EQ(0xFF000000u, fresh->getTheme()->getColor(DocumentTheme::FOREGROUND).packed());
    EXPECT_EQ(1u, fresh->getTheme()->getRules().size());
}

TEST_F(ThemeBundleItemTest, WritesOnlyThePlainItemKeys) {
    item->readProperties(dictionaryOf(L"{title: \"Dark\", settings: [{settings: {foreground: \"#ffffff\"}}]}").get());
    zem::DictionaryValue out;
    item->writeProperties(&out);
    EXPECT_NE(nullptr, out.find(L"title"));
    // Settings that were read are not written back, so the output of writeProperties alone cannot
    // restore the theme's colours.
    EXPECT_EQ(nullptr, out.find(L"settings"));
}

} // namespace
