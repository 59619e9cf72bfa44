/*
 * Tests how bundle entries are read from and saved to a shipped file under root: and a user file
 * under user:. With a shipped file present, the user file holds only the differences: a bare
 * `inherit` takes the shipped value and a bare `removed` drops the key. The usual path is to write
 * files, make an entry with item(), reload it, edit it, save it, and compare the user file's text
 * with what is expected.
 */
#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleEntryError.h"
#include "corvel/bundles/ExecutableBundleItem.h"

#include "support/BundleFolders.h"
#include "support/TestKinds.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/Values.h"
#include "zem/writer/ValueWriter.h"

#include <gtest/gtest.h>

#include <thread>

using bundletest::Ref;
using corvel::BundleEntryLocation;
using corvel::ENTRY_ROOT_INSTALL;
using corvel::ENTRY_ROOT_USER;

namespace {

const wchar_t BUNDLE_NAME[] = L"web.cvBundle";
// The two paths differ only in their root, which makes them two sources of one entry.
const wchar_t SHIPPED[] = L"root:bundles/web.cvBundle/snippets/table.cvSnippet";
const wchar_t USER[] = L"user:bundles/web.cvBundle/snippets/table.cvSnippet";

// Gives "severity:message" for each error, joined by " | ", so one string comparison checks
// number, order, severity and text. No errors give an empty string.
std::wstring describeErrors(const corvel::ValidationErrorList& errors) {
    std::wstring out;
    for (const corvel::ValidationError* error : errors)
        out += (out.empty() ? L"" : L" | ") + std::to_wstring(error->getSeverity()) + L":" + error->getMessage();
    return out;
}

// Equal to the value the Jasmine text stands for.
::testing::AssertionResult holds(const std::shared_ptr<zem::DictionaryValue>& value, const wchar_t* text) {
    // Comparing parsed values leaves layout and comments out of the result. A null value fails
    // with "<null>" in the message instead of being dereferenced.
    std::unique_ptr<zem::Value> expected(zem::parseJasmine(text));
    if (value && value->equals(expected.get()))
        return ::testing::AssertionSuccess();
    std::wstring actual = L"<null>";
    if (value)
        zem::formatJasmine(value.get(), actual);
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                         << ::testing::PrintToString(std::wstring(text));
}

class BundleEntrySourcesTest : public bundletest::BundleFolders {
protected:
    void SetUp() override {
        BundleFolders::SetUp();
        bundle.reset(new corvel::Bundle(&kinds.bundle, bundletest::newUuid()));
        // The bundle gets an install location but no info file, so a test that reloads the bundle
        // itself has to expect that file to be missing.
        bundletest::locationOf(ENTRY_ROOT_INSTALL, BUNDLE_NAME, L"", L"info.cvInfo").storeIn(*bundle);
        bundle->setTitle(L"Web");
        // Setting the title counts as a change; clearing it lets each test start with an
        // unmodified bundle.
        bundle->clearModified();
    }
    void TearDown() override {
        bundle.reset();
        BundleFolders::TearDown();
    }

    // An item of the bundle with a location in each root given.
    Ref<corvel::ExecutableBundleItem> item(bool shipped, bool user) {
        // Only locations are stored here. The test writes the files itself, and nothing is read
        // before it calls reload().
        Ref<corvel::ExecutableBundleItem> entry(
            new corvel::ExecutableBundleItem(&kinds.snippet, bundletest::newUuid()));
        bundle->addEntry(entry.get());
        if (shipped)
            bundletest::locationOf(ENTRY_ROOT_INSTALL, BUNDLE_NAME, L"snippets", L"table.cvSnippet").storeIn(*entry);
        if (user)
            bundletest::locationOf(ENTRY_ROOT_USER, BUNDLE_NAME, L"snippets", L"table.cvSnippet").storeIn(*entry);
        return entry;
    }

    // Declared before bundle, which is given a pointer into it, so that it is destroyed after it.
    bundletest::TestKinds kinds;
    Ref<corvel::Bundle> bundle;
};

} // namespace

// With no shipped file to compare against, the source is saved word for word, trailing comment
// included. The CRLF inside the content reads back as a plain LF in both the content and the
// source.
TEST_F(BundleEntrySourcesTest, UserOnlyEntryReadsEditsAndSaves) {
    putText(USER, L"{title: 'Table', scope: 'text.html', content: 'a\r\nb'} // mine");
    auto entry = item(false, true);
    ASSERT_TRUE(entry->reload()) << describeErrors(entry->getErrors());
    EXPECT_FALSE(entry->isNew());
    EXPECT_FALSE(entry->isModified());
    EXPECT_EQ(L"Table", entry->getTitle());
    EXPECT_EQ(L"a\nb", entry->getContent());
    EXPECT_EQ(L"{title: 'Table', scope: 'text.html', content: 'a\nb'} // mine", entry->getSource());

    entry->setSource(L"{title: 'Rows', scope: 'text.html'} // first");
    EXPECT_TRUE(entry->isModified());
    EXPECT_EQ(L"Rows", entry->getTitle());
    EXPECT_TRUE(entry->save()) << describeErrors(entry->getErrors());
    EXPECT_EQ(L"{title: 'Rows', scope: 'text.html'} // first", savedText(USER));
    // A second edit after a save checks that the entry does not stay tied to the text it saved
    // first.
    entry->setSource(L"{title: 'Cols', scope: 'text.html'} // second");
    EXPECT_TRUE(entry->save());
    EXPECT_EQ(L"{title: 'Cols', scope: 'text.html'} // second", savedText(USER));
    EXPECT_FALSE(entry->isModified());
    EXPECT_FALSE(entry->hasErrors());
}

// Once caught: saving a user entry that nothing had changed, read for its values alone (as
// a load reads it, and as the snippet form leaves it), wrote its file again re-formatted,
// the user's comments and layout gone.
TEST_F(BundleEntrySourcesTest, SavingAnUnmodifiedUserEntryKeepsItsFileAsWritten) {
    const std::wstring text = L"{ // mine\n title: 'Table', scope: 'text.html'\n\n content: 'a' // keep\n}";
    putText(USER, text);
    auto entry = item(false, true);
    ASSERT_TRUE(entry->reload()) << describeErrors(entry->getErrors());
    // The raw bytes are compared, so even an added byte order mark would show up as a rewrite.
    const std::string before = zemtest::readNativeFile(native(USER));
    EXPECT_TRUE(entry->save()) << describeErrors(entry->getErrors());
    EXPECT_EQ(before, zemtest::readNativeFile(native(USER)));
    EXPECT_FALSE(entry->isModified());
    // Read as text, it is written as that text.
    EXPECT_EQ(text, entry->getSource());
    EXPECT_TRUE(entry->save()) << describeErrors(entry->getErrors());
    EXPECT_EQ(text, savedText(USER));
}

// Setting the source to its own text counts as an edit, but each value equals the shipped one, so
// the user file gets `inherit` for both keys instead of copies.
TEST_F(BundleEntrySourcesTest, ShippedEntryEditedToTheSameTextInheritsEverything) {
    putText(SHIPPED, L"{title: 'Table', scope: 'text.html'}");
    auto entry = item(true, false);
    ASSERT_TRUE(entry->reload());
    entry->setSource(entry->getSource());
    EXPECT_TRUE(entry->save()) << describeErrors(entry->getErrors());
    EXPECT_EQ(L"{title: inherit, scope: inherit}", savedText(USER));
    // The shipped file stays as it was, and the entry reads back the same.
    EXPECT_EQ(L"<no mark>", savedText(SHIPPED));
    // With both locations in place, the reload resolves each `inherit` to its shipped value.
    bundletest::locationOf(ENTRY_ROOT_USER, BUNDLE_NAME, L"snippets", L"table.cvSnippet").storeIn(*entry);
    ASSERT_TRUE(entry->reload());
    EXPECT_TRUE(holds(entry->getValue(), L"{title: 'Table', scope: 'text.html'}"));
}

TEST_F(BundleEntrySourcesTest, DeletedKeyOfAShippedEntryIsWrittenAsRemoved) {
    putText(SHIPPED, L"{title: 'Table', scope: 'text.html', tab_trigger: 'tb'}");
    auto entry = item(true, false);
    ASSERT_TRUE(entry->reload());
    // Without the shipped text at hand the differences are written as values.
    entry->setSource(L"{title: 'Table', scope: 'text.html'}");
    ASSERT_TRUE(entry->save());
    EXPECT_EQ(L"{\n\ttitle: inherit\n\tscope: inherit\n\ttab_trigger: removed\n}", savedText(USER));
    // Removes the first result so that the second half starts from the shipped file alone.
    DeleteFileW(native(USER).c_str());

    // As the source editor does it: the text first, then the edit.
    auto edited = item(true, false);
    ASSERT_TRUE(edited->reload());
    EXPECT_EQ(L"{title: 'Table', scope: 'text.html', tab_trigger: 'tb'}", edited->getSource());
    edited->setSource(L"{title: 'Table', scope: 'text.html'}");
    ASSERT_TRUE(edited->save());
    // As getSource was called before the edit, the result keeps the shipped file's one-line
    // layout, unlike the one key per line above.
    EXPECT_EQ(L"{title: inherit, scope: inherit tab_trigger: removed}", savedText(USER));

    // The first entry reads the file the second one saved, as both have the same path. The removed
    // key is missing from the value and from the merged text.
    ASSERT_TRUE(entry->reload());
    EXPECT_TRUE(holds(entry->getValue(), L"{title: 'Table', scope: 'text.html'}"));
    EXPECT_EQ(L"{title: 'Table', scope: 'text.html'}", entry->getSource());
}

// The quoted 'inherit' is an ordinary string and becomes the scope, while the bare title: inherit
// takes 'Table' from the shipped file. The bare `removed` drops content, so it reads as empty and
// is absent from the merged text.
TEST_F(BundleEntrySourcesTest, MergedTextKeepsCommentsAndOnlyBareWordsAreMarkers) {
    putText(SHIPPED, L"{\n  title: 'Table', // shipped title\n  scope: 'text.html',\n  content: 'x'\n}");
    putText(USER, L"{\n  title: inherit,\n  // mine\n  scope: 'inherit',\n  content: removed\n}");
    auto entry = item(true, true);
    ASSERT_TRUE(entry->reload()) << describeErrors(entry->getErrors());
    EXPECT_EQ(L"inherit", entry->getScope());
    EXPECT_EQ(L"", entry->getContent());
    EXPECT_TRUE(holds(entry->getValue(), L"{title: 'Table', scope: 'inherit'}"));
    std::wstring text = entry->getSource();
    EXPECT_NE(std::wstring::npos, text.find(L"// mine")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"'Table'")) << text;
    EXPECT_EQ(std::wstring::npos, text.find(L"content")) << text;

    // Saving the merged text back gives the user file it came from, comment included.
    entry->setSource(text);
    ASSERT_TRUE(entry->save()) << describeErrors(entry->getErrors());
    // Only fragments are looked for, which leaves the exact layout of the saved file open.
    std::wstring saved = savedText(USER);
    EXPECT_NE(std::wstring::npos, saved.find(L"// mine")) << saved;
    EXPECT_NE(std::wstring::npos, saved.find(L"title: inherit")) << saved;
    EXPECT_NE(std::wstring::npos, saved.find(L"content: removed")) << saved;
}

// Each row gives the bytes of the user file, whether reload() succeeds, and the errors it leaves.
// The severity alone does not decide the result: a missing file and a missing scope both give 1,
// yet only the second loads. Positions count from 1: in "{title: 5" the 5 is the ninth character,
// hence Char 9.
TEST_F(BundleEntrySourcesTest, BadFilesBecomeErrors) {
    struct Case {
        const char* bytes; // null: no file
        bool loads;
        const wchar_t* errors;
    } cases[] = {
        {nullptr, false, L"1:Unable to open file for reading. user:bundles/web.cvBundle/snippets/table.cvSnippet"},
        {"", false, L"2:File is empty. user:bundles/web.cvBundle/snippets/table.cvSnippet"},
        // Not UTF-8 and without a mark: read in the ANSI code page.
        {"{title: 'T\xe9', scope: 'x'}", true, L""},
        {"[1]", false, L"2:Root value must be `Dictionary`, but `List` found. (Line 1, Char 1)"},
        {"{title: 'T', scope: 'x'} trailing", true, L""},
        {"{title: 'T'}", true, L"1:Scope is not set. (Line 1, Char 1)"},
        {"{title: 5, scope: 'x'}", false, L"2:Value must be `String`, but `Integer` found. (Line 1, Char 9)"},
    };
    for (const Case& c : cases) {
        if (c.bytes)
            putBytes(USER, c.bytes);
        auto entry = item(false, true);
        bool loaded = entry->reload();
        EXPECT_EQ(describeErrors(entry->getErrors()), c.errors) << (c.bytes ? c.bytes : "<none>");
        EXPECT_EQ(c.loads, loaded) << (c.bytes ? c.bytes : "<none>");
        // Only save writes.
        if (!c.bytes) {
            EXPECT_FALSE(exists(USER));
        }
        // The next row uses the same path, so no file may be left over from this one.
        DeleteFileW(native(USER).c_str());
    }
}

TEST_F(BundleEntrySourcesTest, ReadsAnyUnicodeMark) {
    std::wstring text = L"{title: '\u00c9t\u00e9', scope: 'x'}";
    std::string bigEndian = "\xfe\xff";
    for (wchar_t c : text) {
        bigEndian += static_cast<char>(c >> 8);
        bigEndian += static_cast<char>(c & 0xFF);
    }
    putBytes(USER, bigEndian);
    auto entry = item(false, true);
    ASSERT_TRUE(entry->reload()) << describeErrors(entry->getErrors());
    EXPECT_EQ(L"\u00c9t\u00e9", entry->getTitle());
}

TEST_F(BundleEntrySourcesTest, SyntaxErrorsAndDeepNestingAreReported) {
    putText(USER, L"{title: 'T',\n ]");
    auto entry = item(false, true);
    EXPECT_FALSE(entry->reload());
    ASSERT_EQ(1u, entry->getErrors().size());
    EXPECT_NE(std::wstring::npos, entry->getErrors().at(0)->getMessage().find(
                                      L"user:bundles/web.cvBundle/snippets/table.cvSnippet (Line 2"));

    // 2000 nested lists have to end as an error on the entry and not exhaust the stack. After the
    // failed load the entry has neither a value nor a source.
    putText(USER, L"{title: " + std::wstring(2000, L'[') + std::wstring(2000, L']') + L"}");
    EXPECT_FALSE(entry->reload());
    EXPECT_TRUE(entry->hasErrors());
    EXPECT_EQ(nullptr, entry->getValue());
    EXPECT_EQ(L"", entry->getSource());
}

// The install location from SetUp has no file behind it. The reload still succeeds from the user
// file, and the missing one is left as an error of severity 1.
TEST_F(BundleEntrySourcesTest, BundleSkipsAnUnreadableFolder) {
    putText(L"user:bundles/web.cvBundle/info.cvInfo", L"{title: 'Mine', menu: ['---']}");
    bundletest::locationOf(ENTRY_ROOT_USER, BUNDLE_NAME, L"", L"info.cvInfo").storeIn(*bundle);
    ASSERT_TRUE(bundle->reload()) << describeErrors(bundle->getErrors());
    EXPECT_EQ(L"Mine", bundle->getTitle());
    EXPECT_EQ(L"1:Unable to open file for reading. root:bundles/web.cvBundle/info.cvInfo",
              describeErrors(bundle->getErrors()));
}

// Walks one entry through three saves: one with nothing to write, one that writes, and one that is
// refused. Each step builds on the state the step before left.
TEST_F(BundleEntrySourcesTest, SaveOutcomes) {
    // Nothing to write: an unmodified shipped entry.
    putText(SHIPPED, L"{title: 'Table'}");
    auto shipped = item(true, false);
    ASSERT_TRUE(shipped->reload());
    EXPECT_TRUE(shipped->save());
    EXPECT_FALSE(exists(USER));

    // A title change without a user source writes the properties against the shipped file.
    EXPECT_TRUE(shipped->setTitle(L"Tables"));
    EXPECT_TRUE(shipped->save()) << describeErrors(shipped->getErrors());
    // Only the changed key is written, as the shipped file supplies the rest.
    EXPECT_EQ(L"{\n\ttitle: \"Tables\"\n}", savedText(USER));
    EXPECT_FALSE(shipped->isModified());
    // The save has added the user location after the shipped one.
    ASSERT_EQ(2u, shipped->getLocations().size());
    EXPECT_EQ(USER, shipped->getLocations()[1].toString());

    // A source that does not parse is not written.
    shipped->setSource(L"{title: ");
    // A refused save leaves the earlier user file alone and the entry modified, so the edit is
    // still pending.
    EXPECT_FALSE(shipped->save());
    EXPECT_EQ(L"{\n\ttitle: \"Tables\"\n}", savedText(USER));
    EXPECT_TRUE(shipped->isModified());
}

// The entry's file lies in the first bundle's folder. Once the entry belongs to another bundle,
// save() reports an error with a path under that bundle, keeps the entry modified and leaves the
// old file as it was.
TEST_F(BundleEntrySourcesTest, MovedItemIsNotWrittenElsewhere) {
    putText(USER, L"{title: 'Table', scope: 'x'}");
    auto entry = item(false, true);
    ASSERT_TRUE(entry->reload());
    Ref<corvel::Bundle> other(new corvel::Bundle(&kinds.bundle, bundletest::newUuid()));
    other->setTitle(L"Other");
    // The entry variable holds its own reference, which keeps the item alive between leaving one
    // bundle and joining the other.
    bundle->removeEntry(entry.get());
    other->addEntry(entry.get());
    EXPECT_EQ(other.get(), entry->getBundle());
    EXPECT_TRUE(entry->isModified());
    EXPECT_FALSE(entry->save());
    std::wstring errors = describeErrors(entry->getErrors());
    EXPECT_EQ(0u, errors.find(L"2:Not implemented user:bundles/other."));
    EXPECT_TRUE(entry->isModified());
    EXPECT_EQ(L"<no mark>", savedText(USER));
}

// Without a bundle there is no folder to save into. The failure has to come back as false with an
// error in the list, not as an exception out of save().
TEST_F(BundleEntrySourcesTest, ItemWithoutBundleIsNotWritten) {
    Ref<corvel::ExecutableBundleItem> entry(new corvel::ExecutableBundleItem(&kinds.snippet, bundletest::newUuid()));
    entry->setTitle(L"Lost");
    EXPECT_FALSE(entry->save());
    EXPECT_NE(std::wstring::npos, describeErrors(entry->getErrors()).find(L"2:Null reference."));
    EXPECT_TRUE(entry->isModified());
}

TEST_F(BundleEntrySourcesTest, FailedWriteKeepsTheOldFile) {
    putText(USER, L"{title: 'Table', scope: 'x'}");
    auto entry = item(false, true);
    ASSERT_TRUE(entry->reload());
    entry->setSource(L"{title: 'Changed', scope: 'x'}");
    // A read-only target cannot be replaced.
    ASSERT_TRUE(SetFileAttributesW(native(USER).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(entry->save());
    // Made writable again before the checks, as Windows refuses to delete a read-only file.
    SetFileAttributesW(native(USER).c_str(), FILE_ATTRIBUTE_NORMAL);
    // A saved file starts with a mark; "<no mark>" shows that this is still the file the test
    // wrote.
    EXPECT_EQ(L"<no mark>", savedText(USER));
    EXPECT_EQ("{title: 'Table', scope: 'x'}", zemtest::readNativeFile(native(USER)));
    EXPECT_TRUE(entry->isModified());
    ASSERT_EQ(1u, entry->getErrors().size());
    EXPECT_EQ(2u, entry->getErrors().at(0)->getSeverity());
    std::wstring message = entry->getErrors().at(0)->getMessage();
    EXPECT_NE(std::wstring::npos, message.find(USER)) << message;
    // Nothing is left beside the file.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((native(L"user:bundles/web.cvBundle/snippets/") + L"*").c_str(), &data);
    int files = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Adds 1 for each entry that is not a folder, which skips "." and "..". The target
            // alone gives 1; a temporary file left behind would make it 2.
            files += !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    EXPECT_EQ(1, files);
}

// A title of "!!!" has no letter or digit to build a name from, so the expected names use "bundle"
// and "info" with the UUID. "Html Table" becomes html_table, followed by the snippet's UUID.
TEST_F(BundleEntrySourcesTest, NewEntriesFromTitlesAreWrittenWithTheirProperties) {
    Ref<corvel::Bundle> created(new corvel::Bundle(&kinds.bundle, bundletest::newUuid()));
    created->initFromTemplate(L"!!!");
    ASSERT_TRUE(created->save()) << describeErrors(created->getErrors());
    std::wstring uuid = created->getUuid().toString();
    std::wstring info = L"user:bundles/bundle." + uuid + L".cvBundle/info." + uuid + L".cvInfo";
    EXPECT_EQ(L"{\n\ttitle: \"!!!\"\n}", savedText(info));
    EXPECT_FALSE(created->isNew());

    Ref<corvel::ExecutableBundleItem> snippet(new corvel::ExecutableBundleItem(&kinds.snippet, bundletest::newUuid()));
    // The snippet joins the bundle before it is saved, as its path lies inside the bundle's
    // folder.
    created->addEntry(snippet.get());
    snippet->initFromTemplate(L"Html Table");
    ASSERT_TRUE(snippet->save()) << describeErrors(snippet->getErrors());
    EXPECT_EQ(L"{\n\ttitle: \"Html Table\"\n}",
              savedText(L"user:bundles/bundle." + uuid + L".cvBundle/snippets/html_table." +
                        snippet->getUuid().toString() + L".cvSnippet"));
    // A title change alone keeps the stored file name.
    snippet->setTitle(L"Renamed");
    ASSERT_TRUE(snippet->save());
    EXPECT_NE(std::wstring::npos, snippet->getLocation()->toString().find(L"/html_table."));
}

// The new value has a title but no scope. Against the shipped file that means a changed title and
// a dropped scope, so the user file says `scope: removed`.
TEST_F(BundleEntrySourcesTest, EditedPropertiesStayUntilSaved) {
    putText(SHIPPED, L"{title: 'Table', scope: 'text.html'}");
    auto entry = item(true, false);
    ASSERT_TRUE(entry->reload());
    std::shared_ptr<zem::DictionaryValue> edited(zem::createDictionaryValue());
    edited->set(L"title", zem::createStringValue(L"Form"));
    entry->setValue(edited);
    EXPECT_EQ(L"Form", entry->getTitle());
    // The source view shows the edit, not the files.
    EXPECT_NE(std::wstring::npos, entry->getSource().find(L"Form"));
    ASSERT_TRUE(entry->save());
    EXPECT_EQ(L"{\n\ttitle: \"Form\"\n\tscope: removed\n}", savedText(USER));
    // Once saved, the text comes from the files again.
    EXPECT_EQ(L"{\n\ttitle: \"Form\"\n}", entry->getSource());
}

// Changing a property leaves the source text alone until the save, which then writes the file from
// the properties. The comment and the one-line layout are lost, and both keys are written in full
// as there is no shipped file to inherit from.
TEST_F(BundleEntrySourcesTest, TitleChangeOfAUserFile) {
    putText(USER, L"{title: 'Table', scope: 'x'} // comment");
    auto entry = item(false, true);
    ASSERT_TRUE(entry->reload());
    entry->setTitle(L"Renamed");
    EXPECT_EQ(L"{title: 'Table', scope: 'x'} // comment", entry->getSource());
    // Saving writes the new title (a user file holding the old one would lose it).
    ASSERT_TRUE(entry->save());
    EXPECT_EQ(L"{\n\ttitle: \"Renamed\"\n\tscope: \"x\"\n}", savedText(USER));
    ASSERT_TRUE(entry->reload());
    EXPECT_EQ(L"Renamed", entry->getTitle());
}

// Reloads on a second thread and merges both files there: the title comes from the user file, the
// scope through `inherit` from the shipped one.
TEST_F(BundleEntrySourcesTest, ReloadNeedsNoMainThread) {
    putText(SHIPPED, L"{title: 'Table', scope: 'text.html'}");
    putText(USER, L"{title: 'Mine', scope: inherit}");
    auto entry = item(true, true);
    bool loaded = false;
    std::thread loader([&] { loaded = entry->reload(); });
    // The join comes before loaded and the entry are read, so the two threads do not touch them at
    // the same time.
    loader.join();
    EXPECT_TRUE(loaded) << describeErrors(entry->getErrors());
    EXPECT_EQ(L"Mine", entry->getTitle());
    EXPECT_EQ(L"text.html", entry->getScope());
}

// Counts the notifications. Each successful reload gives one, a failed one gives none, and loading
// does not count as saving.
TEST_F(BundleEntrySourcesTest, LoadAndSaveNotify) {
    struct Seen {
        int loaded = 0;
        int saved = 0;
        // The callbacks are static because add() takes a function and a data pointer; the pointer
        // comes back as self and leads to the counters.
        static void onLoaded(void* self, corvel::BundleEntry*) { ++static_cast<Seen*>(self)->loaded; }
        static void onSaved(void* self, corvel::BundleEntry*) { ++static_cast<Seen*>(self)->saved; }
    } seen;
    putText(USER, L"{title: 'Table', scope: 'x'}");
    auto entry = item(false, true);
    entry->onLoaded().add(&Seen::onLoaded, &seen);
    entry->onSaved().add(&Seen::onSaved, &seen);
    ASSERT_TRUE(entry->reload());
    ASSERT_TRUE(entry->reload());
    EXPECT_EQ(2, seen.loaded);
    EXPECT_EQ(0, seen.saved);
    EXPECT_TRUE(entry->isLoaded());

    // An empty file makes the reload fail, which also takes back the loaded state of the earlier
    // reloads.
    putText(USER, L"");
    EXPECT_FALSE(entry->reload());
    EXPECT_FALSE(entry->isLoaded());
    EXPECT_EQ(2, seen.loaded);

    // An entry whose load failed can still be given a source and saved, and that save is notified
    // once.
    entry->setSource(L"{title: 'Saved', scope: 'x'}");
    ASSERT_TRUE(entry->save());
    EXPECT_EQ(1, seen.saved);
}
