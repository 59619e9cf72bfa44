#include "support/ManagerFixture.h"
#include "support/ReadAlone.h"

#include "corvel/bundles/BundleEntryValidator.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/config/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <windows.h>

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

// A validator whose first two validations each wait for the other to begin: validated one
// at a time, the first would wait out the time limit.
class MeetingValidator : public BundleEntryValidator {
public:
    MeetingValidator() {
        for (HANDLE& event : m_begun)
            event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~MeetingValidator() override {
        for (HANDLE event : m_begun)
            CloseHandle(event);
    }
    bool validate(ValidationErrorList* errors, const zem::Value* value) override {
        int turn = m_turns++;
        if (turn < 2) {
            SetEvent(m_begun[turn]);
            if (WaitForSingleObject(m_begun[1 - turn], 10000) == WAIT_OBJECT_0)
                ++met;
        }
        return BundleEntryValidator::validate(errors, value);
    }
    std::atomic<int> met{0};

private:
    std::atomic<int> m_turns{0};
    HANDLE m_begun[2];
};

// Serves themes checked by the meeting validator.
class MeetingKindManager : public ItemKindManager {
public:
    MeetingKindManager(BundleManager& owner, std::shared_ptr<MeetingValidator> validator)
        : ItemKindManager(owner, THEME_TYPE_ID), m_validator(std::move(validator)) {}
    void getEntryType(BundleEntryTypeInfo& out) override {
        ItemKindManager::getEntryType(out);
        out.validator = m_validator;
    }

private:
    std::shared_ptr<MeetingValidator> m_validator;
};

// Entries are validated on the threads that read them, several at once: validated one at a
// time on the loader's thread, in order, each waited for the one before it.
TEST_F(BundleLoadReadTest, EntriesAreValidatedOnSeveralThreadsAtOnce) {
    if (parallelThreadCount(3) < 2)
        GTEST_SKIP() << "one processor: the load reads on one thread";
    makeManager(nullptr, false);
    auto validator = std::make_shared<MeetingValidator>();
    ItemKindManager* themes =
        m_manager->adoptEntryManager(std::make_unique<MeetingKindManager>(*m_manager, validator));
    ASSERT_TRUE(m_manager->registerEntryManager(themes));
    std::wstring bundle = putBundle(L"root", L"b", 1, L"B");
    for (int i = 0; i < 8; ++i)
        putItem(bundle, L"themes/t." + uuidText(100 + i) + L".cvTheme", L"T" + std::to_wstring(i));
    ASSERT_TRUE(loadAndWait());
    EXPECT_EQ(2, validator->met.load());
    std::vector<BundleEntry*> loaded;
    m_manager->getEntriesOfType(THEME_TYPE_ID, loaded);
    EXPECT_EQ(8u, loaded.size());
    ReadDifference difference = compareWithReadingAlone(*m_manager);
    EXPECT_EQ(difference.alone, difference.loaded);
}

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
