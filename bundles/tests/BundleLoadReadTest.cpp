#include "support/ManagerFixture.h"
#include "support/ReadAlone.h"

#include "corvel/bundles/LanguageManager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace corvel;
using namespace bundletest;

namespace {

// Theme and grammar texts, good and bad in the ways a user's files are.
std::wstring itemText(std::mt19937& random, bool grammar, int n) {
    const std::wstring title = L"title: 'T" + std::to_wstring(n) + L"'";
    const std::wstring name = L"name: 'source.g" + std::to_wstring(n) + L"'";
    switch (random() % 7) {
    case 0:
        return L"";
    case 1:
        return L"{ " + title + L", ";
    case 2:
        return L"{ title: " + std::to_wstring(n) + L" }";
    case 3:
        return grammar ? L"{ " + title + L", " + name + L", patterns: [ { match: /a(/ } ] }" : L"{ }";
    case 4:
        return grammar ? L"{ " + title + L", " + name +
                             L", patterns: [ { begin: /(a)/, end: /b/, begin_captures: { 2: { name: 'y' } } } ] }"
                       : L"{ " + title + L", extra: [1, 2, 3] }";
    default:
        return grammar ? L"{ " + title + L", " + name + L", file_types: ['g" + std::to_wstring(n) +
                             L"'], patterns: [ { match: /\\bw" + std::to_wstring(n) + L"(x+)\\b/, name: 'k' } ] }"
                       : L"{ " + title + L" }";
    }
}

class BundleLoadReadTest : public ManagerFixture {};

// The loader reads files on several threads and takes the entries in on one: each entry
// must end as reading it alone ends it, whatever the mix of good, broken and overlaid files.
TEST_F(BundleLoadReadTest, EveryEntryEndsAsReadingItAloneEndsIt) {
    // Each round adds bundles to those of the rounds before, under numbers of its own.
    int n = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        makeManager();
        LanguageManager* languages = m_manager->adoptEntryManager(std::make_unique<LanguageManager>(*m_manager));
        languages->onConfigReady(*m_config);
        ASSERT_NE(nullptr, m_manager->getEntryManager(LANGUAGE_TYPE_ID));
        std::mt19937 random(seed);
        const int bundles = 2 + static_cast<int>(random() % 5);
        for (int b = 0; b < bundles; ++b) {
            const int bundleNumber = 1000 * static_cast<int>(seed) + b;
            std::wstring root = putBundle(L"root", L"b" + std::to_wstring(b), bundleNumber, L"B");
            std::wstring user;
            if (random() % 2)
                user = putBundle(L"user", L"b" + std::to_wstring(b), bundleNumber, L"Mine");
            const int items = static_cast<int>(random() % 30);
            for (int i = 0; i < items; ++i, ++n) {
                bool grammar = random() % 2 != 0;
                std::wstring id = uuidText(100000 * static_cast<int>(seed) + n);
                std::wstring file = grammar ? L"grammars/g." + id + L".cvGrammar" : L"themes/t." + id + L".cvTheme";
                unsigned where = random() % 4; // shipped, the user's, or both
                if (where != 1 || user.empty())
                    putText(root + L"/" + file, itemText(random, grammar, n));
                if (where != 0 && !user.empty())
                    putText(user + L"/" + file, itemText(random, grammar, n));
            }
        }
        ASSERT_TRUE(loadAndWait()) << seed;
        ReadDifference difference = compareWithReadingAlone(*m_manager);
        EXPECT_LT(static_cast<size_t>(n / 3), difference.compared) << seed;
        EXPECT_EQ(difference.alone, difference.loaded) << "seed " << seed;
        m_manager.reset();
    }
}

} // namespace
