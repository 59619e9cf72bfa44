#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/ThemeBundleItem.h"
#include "corvel/bundles/ThemeManager.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/document/DocumentStyler.h"
#include "corvel/document/DocumentTheme.h"
#include "corvel/document/FacePreset.h"
#include "corvel/document/ParserJob.h"
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LineTextSource.h"
#include "corvel/ui/afEvent.h"
#include "support/EditorFixture.h"
#include "support/TestGrammar.h"
#include "support/WaitUntil.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>

using namespace corvel;

namespace {

// An editor whose services hold a theme manager, as the application sets them up.
class EditorThemeTest : public edtest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        bundles.reset(new BundleManager(nullptr));
        themes.reset(new ThemeManager(*bundles, BundleUiHost::none()));
        EditorContext::get().themes = themes.get();
        // The editor was bound before the manager existed: bind again, as a new tab would.
        controller->setEditor(nullptr);
        controller->setEditor(editor);
        presetTheme.fromString(FacePreset::DEFAULT_THEME);
    }
    void TearDown() override {
        EditorFixture::TearDown(); // the editor unsubscribes as it goes
        if (theme) {
            themes->uninstallEntry(theme);
            theme->release();
        }
        themes.reset();
        bundles.reset();
    }
    // A theme of that background under the presets' theme id, installed; `rules` follow the
    // global settings.
    void installTheme(const wchar_t* background, const wchar_t* rules = L"") {
        theme = static_cast<ThemeBundleItem*>(themes->createEntry(THEME_TYPE_ID, presetTheme));
        std::unique_ptr<zem::Value> dictionary(
            zem::parseJasmine(std::wstring(L"{ title: \"T\", settings: [ { settings: { background: \"") + background +
                              L"\" } } " + rules + L" ] }"));
        theme->readProperties(static_cast<zem::DictionaryValue*>(dictionary.get()));
        ASSERT_FALSE(theme->hasErrors());
        themes->installEntry(theme);
    }
    COLORREF backgroundBelowTheCaretRow() { return paint()->pixel(editor->getTextLeft() + 10 * CELL, ROW + ROW / 2); }
    DocumentStyler* styler() { return controller->getDocument()->getStyler(); }
    // Keywords ("if"), strings and comments, each in a colour of its own.
    void colourKeywordsStringsAndComments(documenttest::TestGrammar& grammar) {
        installTheme(L"#ffffff", L"{ scope: \"string\", settings: { foreground: \"#c00000\" } }"
                                 L"{ scope: \"keyword\", settings: { foreground: \"#0000c0\" } }"
                                 L"{ scope: \"comment\", settings: { foreground: \"#00a000\" } }");
        grammar.match(grammar.root(), L"\\bif\\b", L"keyword");
        grammar.block(grammar.root(), L"\"", L"\"|$", L"string");
        grammar.block(grammar.root(), L"/\\*", L"\\*/", L"comment");
    }
    // The document highlighted by its parse job under the grammar, every line asked for, with
    // one worker: the job, or null.
    ParserJob* startParsing(documenttest::TestGrammar& grammar) {
        Document* document = controller->getDocument();
        document->lockEdit();
        document->setGrammar(grammar.root(), grammar.root()->getId(), L"source.test", true);
        document->unlockEdit();
        ParserJob* job = document->getParseJob();
        if (job) {
            documents->getParserClient()->requestLines(document, 0, document->getLineCount() - 1);
            documents->getParserScheduler()->setWorkerCount(1);
        }
        return job;
    }
    // The editor's notices of a paint's end read from the queue, as the message loop reads
    // them once a paint has returned; nothing else of the editor's.
    void readPaintsShown() {
        MSG msg;
        const UINT shown = Editor::paintShownMessage();
        while (PeekMessageW(&msg, editor->getHandle(), shown, shown, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Until the job has parsed and reported everything, the window's own paints held back.
    bool waitForParse(ParserJob* job) {
        return zemtest::waitUntil(
            [&] {
                MSG msg;
                readPaintsShown();
                while (PeekMessageW(&msg, window.handle(), 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                zem::CriticalSectionLock guard(documents->getParserScheduler()->getLock());
                return job->state() == BgJob::STATE_IDLE && !job->currentWorker() && job->messageCount() == 0;
            },
            10000, [](DWORD) { Sleep(1); });
    }
    // The keys typed, or as many units deleted before the caret, and what the window then
    // shows. A held worker waits until they are shown, else it races them; either way it is
    // let work again.
    std::unique_ptr<corveltest::DibTarget> editThenShow(bool held, const wchar_t* keys, int32_t deleted) {
        if (held)
            documents->getParserScheduler()->setWorkerCount(0);
        HWND hwnd = editor->getHandle();
        if (keys) {
            for (const wchar_t* c = keys; *c; ++c)
                SendMessageW(hwnd, WM_CHAR, *c, 0);
        } else {
            controller->beginEdit(DocumentController::EDIT_WRITE);
            controller->deleteBackwardOrSelection(deleted);
            controller->endEdit();
        }
        UpdateWindow(hwnd);
        std::unique_ptr<corveltest::DibTarget> typed = shown();
        if (held)
            documents->getParserScheduler()->setWorkerCount(1);
        return typed;
    }
    // The window hidden, and the grammar gone before the document.
    void stopParsing() {
        ShowWindow(host->getHandle(), SW_HIDE);
        Document* document = controller->getDocument();
        document->lockEdit();
        document->setGrammar(nullptr, false);
        document->unlockEdit();
    }

    std::unique_ptr<BundleManager> bundles;
    std::unique_ptr<ThemeManager> themes;
    ThemeBundleItem* theme = nullptr;
    zem::Uuid presetTheme;
};

TEST_F(EditorThemeTest, TheDefaultPresetsThemeReachesTheViewAndTheDocumentsStyler) {
    setText(L"one\ntwo\nthree");
    EXPECT_EQ(RGB(0xff, 0xff, 0xff), backgroundBelowTheCaretRow()) << "the fallback theme before any is installed";
    installTheme(L"#204060");
    EXPECT_EQ(theme->getTheme(), styler()->getTheme());
    EXPECT_EQ(RGB(0x20, 0x40, 0x60), backgroundBelowTheCaretRow());

    // While it is removed (or re-read) the editor lets go of it for the fallback.
    themes->uninstallEntry(theme);
    EXPECT_EQ(themes->getDefaultTheme()->getTheme(), styler()->getTheme());
    EXPECT_EQ(RGB(0xff, 0xff, 0xff), backgroundBelowTheCaretRow());
    themes->installEntry(theme);
    EXPECT_EQ(theme->getTheme(), styler()->getTheme());
}

} // namespace

namespace {

TEST_F(EditorThemeTest, ReadLinesKeepTheThemesColoursAfterTheStylesAreDropped) {
    installTheme(L"#204060");
    setText(L"a b c\nd e f\ng h i");
    paint();
    // The read lines keep their style numbers while the styles go (as a new grammar drops them).
    styler()->clearStyles();
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<corveltest::DibTarget> shot = paint();
        // The blank between two letters shows the style's background.
        for (int row = 1; row < 3; ++row)
            EXPECT_EQ(RGB(0x20, 0x40, 0x60), shot->pixel(editor->getTextLeft() + CELL + CELL / 2, row * ROW + ROW / 2))
                << "pass " << pass << " row " << row;
    }
}

} // namespace

namespace {

// The line-number gutter once stayed the palette's white beside a dark theme's text.
TEST_F(EditorThemeTest, TheGutterTakesADarkThemesShadesAndALightThemeKeepsThePalettes) {
    setText(L"one\ntwo\nthree");
    const int gutterX = 2;
    const COLORREF light = paint()->pixel(gutterX, ROW + ROW / 2);
    installTheme(L"#202020");
    COLORREF dark = paint()->pixel(gutterX, ROW + ROW / 2);
    EXPECT_LT(GetRValue(dark) + GetGValue(dark) + GetBValue(dark), 3 * 0x60) << std::hex << dark;
    EXPECT_NE(light, dark);
    // Back to a light theme: the palette's gutter again.
    themes->uninstallEntry(theme);
    EXPECT_EQ(light, paint()->pixel(gutterX, ROW + ROW / 2));
    themes->installEntry(theme);
}

} // namespace

namespace {

// A wrapped long line highlighted by the document's parse job: a key near its start is shown
// at once in the old scopes moved with the text, and the worker's parse of the line's start
// repaints only the rows whose scopes it changed. After generated typing and deletions (quotes
// and comment marks among them, which change the scopes of everything after them), once each
// parse has come, the window must show what a paint of the whole client shows; and most parses
// must repaint no more than a few rows. Caught: rows painted from a layout read before a parse
// was stored were marked as showing the parse's scopes, and its report repainted nothing.
TEST_F(EditorThemeTest, AHighlightedWrappedLongLineShowsWhatAWholePaintShowsOnceParsed) {
    documenttest::TestGrammar grammar(L"source.test");
    colourKeywordsStringsAndComments(grammar);
    std::mt19937 random(4749);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    const wchar_t* const pieces[] = {L"if ", L"x=1; ", L"\"str\" ", L"/* c */ ", L"name ", L"\"", L"*/", L"ifx "};
    std::wstring line;
    while (line.size() < 6000)
        line += pieces[pick(static_cast<int>(std::size(pieces)))];
    setText(L"above\n" + line + L"\nbelow");
    corvel::ParserJob* job = startParsing(grammar);
    ASSERT_NE(nullptr, job);
    corvel::FacePreset preset = controller->getFacePreset();
    preset.wordWrap = true;
    editor->applyFacePreset(preset);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    ASSERT_TRUE(waitForParse(job));
    int partial = 0;
    int styled = 0;
    for (int step = 0; step < 40; ++step) {
        if (step % 10 == 0) {
            // Near the line's start, shown from the row above the caret's.
            setCaret(1, 20 + pick(300));
            editor->scrollTo(0, 1, 0, true);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        const wchar_t* keys = pick(4) > 0 ? pieces[pick(static_cast<int>(std::size(pieces)))] : nullptr;
        const int32_t deleted = keys ? 0 : 1 + pick(3);
        const std::unique_ptr<corveltest::DibTarget> typed = editThenShow(step % 2 == 0, keys, deleted);
        ASSERT_TRUE(waitForParse(job)) << "step " << step << ": the parse did not come";
        RECT dirty{};
        const bool repaints = GetUpdateRect(hwnd, &dirty, FALSE) != FALSE;
        partial += !repaints || dirty.bottom - dirty.top <= 3 * ROW;
        UpdateWindow(hwnd);
        std::unique_ptr<corveltest::DibTarget> screen = shown();
        std::unique_ptr<corveltest::DibTarget> whole = paint();
        ASSERT_EQ(0, whole->differingFrom(*screen)) << "step " << step;
        styled += whole->differingFrom(*typed) > 0;
    }
    EXPECT_GT(partial, 30) << "parses repainted more than the rows they changed";
    EXPECT_GT(styled, 5) << "few parses changed what the keys showed";
    stopParsing();
}

// A key typed into a long highlighted line, which the parse job's worker parses: the job is held
// from the key until the paint that shows it has ended and the queue is read again (a key
// typed meanwhile holds on until its own paint), then its worker is woken and the line parsed;
// a key typed into a window not shown holds nothing (no paint would let the hold go).
TEST_F(EditorThemeTest, AKeysParseWaitsForThePaintThatShowsIt) {
    documenttest::TestGrammar grammar(L"source.test");
    colourKeywordsStringsAndComments(grammar);
    std::wstring line;
    while (line.size() < 5000)
        line += L"if x \"str\" /* c */ ";
    setText(L"above\n" + line + L"\nbelow");
    corvel::ParserJob* job = startParsing(grammar);
    ASSERT_NE(nullptr, job);
    HWND hwnd = editor->getHandle();
    auto owed = [&] {
        zem::CriticalSectionLock guard(documents->getParserScheduler()->getLock());
        return job->wakeOwed();
    };
    for (bool visible : {true, false}) {
        ShowWindow(host->getHandle(), visible ? SW_SHOWNA : SW_HIDE);
        ASSERT_TRUE(waitForParse(job));
        setCaret(1, 30);
        SendMessageW(hwnd, WM_CHAR, L'"', 0);
        EXPECT_EQ(visible, owed()) << (visible ? "shown" : "hidden");
        UpdateWindow(hwnd);
        EXPECT_EQ(visible, owed()) << "painted, the queue not read yet";
        if (visible) {
            SendMessageW(hwnd, WM_CHAR, L'x', 0);
            readPaintsShown();
            EXPECT_TRUE(owed()) << "a key typed after the paint";
            UpdateWindow(hwnd);
        }
        readPaintsShown();
        EXPECT_FALSE(owed());
        ASSERT_TRUE(waitForParse(job)) << "the parse did not come";
        if (!visible)
            continue;
        // A notice taken from the queue unread (a loop that drops what it does not know) holds
        // the parse only until the next key's paint, which posts its own.
        const UINT notice = Editor::paintShownMessage();
        MSG dropped;
        SendMessageW(hwnd, WM_CHAR, L'y', 0);
        UpdateWindow(hwnd);
        while (PeekMessageW(&dropped, hwnd, notice, notice, PM_REMOVE)) {
        }
        EXPECT_TRUE(owed()) << "the notice dropped";
        SendMessageW(hwnd, WM_CHAR, L'z', 0);
        UpdateWindow(hwnd);
        readPaintsShown();
        EXPECT_FALSE(owed()) << "the next paint's notice";
        ASSERT_TRUE(waitForParse(job)) << "the parse did not come";
        UpdateWindow(hwnd);
        std::unique_ptr<corveltest::DibTarget> screen = shown();
        std::unique_ptr<corveltest::DibTarget> whole = paint();
        EXPECT_EQ(0, whole->differingFrom(*screen));
    }
    // A key left to a command, which edits after the editor saw the key: held until the paint,
    // or until the focus leaves for a command that painted nothing.
    ShowWindow(host->getHandle(), SW_SHOWNA);
    for (bool painted : {true, false}) {
        ASSERT_TRUE(waitForParse(job));
        MSG key{hwnd, WM_KEYDOWN, VK_BACK, 0, 0, {0, 0}};
        afEvent event(key, VK_BACK);
        EXPECT_FALSE(editor->dispatchKeyDown(&event));
        controller->beginEdit(DocumentController::EDIT_WRITE);
        controller->deleteBackwardOrSelection(1);
        controller->endEdit();
        EXPECT_TRUE(owed()) << (painted ? "painted" : "focus left");
        if (painted) {
            UpdateWindow(hwnd);
            readPaintsShown();
        } else {
            editor->onFocusOut();
        }
        EXPECT_FALSE(owed()) << (painted ? "painted" : "focus left");
        ASSERT_TRUE(waitForParse(job)) << "the parse did not come";
        UpdateWindow(hwnd);
    }
    stopParsing();
}

// An unwrapped long line highlighted by the document's parse job, longer than what the parser
// reads of a line: after a key near its start the parse confirms the scopes the edit moved
// everywhere but where it stops, past the view, and its report repaints nothing. After
// generated typing and deletions near the start, near where the parse stops and with the view
// scrolled sideways (quotes and comment marks among them, which change the scopes of
// everything after them up to there), once each parse has come, the window must show what a
// paint of the whole client laid out afresh shows; most parses near the start must repaint
// nothing, and some parses must change what the keys showed.
TEST_F(EditorThemeTest, AHighlightedLongLineShowsWhatAWholePaintShowsOnceParsed) {
    documenttest::TestGrammar grammar(L"source.test");
    colourKeywordsStringsAndComments(grammar);
    const int32_t limit = 3000;
    documents->getParserScheduler()->setWorkerCount(0);
    documents->getParserClient()->setLineUnits(limit);
    std::mt19937 random(4751);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    const wchar_t* const pieces[] = {L"if ", L"x=1; ", L"\"str\" ", L"/* c */ ", L"name ", L"\"", L"*/", L"ifx "};
    // A comment open across where the parse stops (or a string, as quotes typed before it
    // come and go): each key inside it moves the plain text after it one column on, and the
    // parse shows that column in the comment's colour again.
    std::wstring line;
    while (line.size() < limit - 200)
        line += pieces[pick(static_cast<int>(std::size(pieces)))];
    line += L"/*" + std::wstring(400, L'c');
    while (line.size() < 8000)
        line += pieces[pick(static_cast<int>(std::size(pieces)))];
    setText(L"above\n" + line + L"\nbelow");
    corvel::ParserJob* job = startParsing(grammar);
    ASSERT_NE(nullptr, job);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    ASSERT_TRUE(waitForParse(job));
    int quiet = 0; // parses near the start that repainted nothing
    int styled = 0;
    for (int step = 0; step < 60; ++step) {
        const int place = step / 5 % 3; // near the start, near where the parse stops, scrolled
        // Near where the parse stops the caret is put back before it at every step: a key
        // past it starts no parse.
        if (step % 5 == 0 || place == 1) {
            const int32_t at = place == 0 ? 10 + pick(20) : place == 1 ? limit - 4 - pick(12) : 300 + pick(100);
            setCaret(1, at);
            // The caret shown from a little left of it, or a little right of it for a view
            // scrolled sideways (the typed text then shows at the view's left edge).
            editor->scrollTo(place == 2 ? at + 5 - pick(10) : std::max(0, at - 10), 0, 0, true);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        const int kind = pick(4);
        // Near where the parse stops, one key inside the comment: the text after it moves one
        // column.
        const wchar_t* keys =
            kind == 0 ? nullptr : place == 1 ? L"x" : pieces[pick(static_cast<int>(std::size(pieces)))];
        const int32_t deleted = keys ? 0 : 1 + pick(3);
        const std::unique_ptr<corveltest::DibTarget> typed = editThenShow(step % 2 == 0, keys, deleted);
        ASSERT_TRUE(waitForParse(job)) << "step " << step << ": the parse did not come";
        quiet += place == 0 && !GetUpdateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        std::unique_ptr<corveltest::DibTarget> screen = shown();
        // Laid out afresh: a parse whose change was missed would also have left the line's
        // layouts in the old styles.
        editor->getLineCache().invalidateAll();
        std::unique_ptr<corveltest::DibTarget> whole = paint();
        ASSERT_EQ(0, whole->differingFrom(*screen)) << "step " << step << " (place " << place << ")";
        styled += whole->differingFrom(*typed) > 0;
    }
    EXPECT_GT(quiet, 8) << "parses near the start repainted the line";
    EXPECT_GT(styled, 5) << "few parses changed what the keys showed";
    stopParsing();
}

} // namespace

namespace {

// A long line shown before its parse lands is measured plain; the parse makes its keywords
// bold, which the made face draws a pixel wider, and another grammar's makes them plain again.
// Each time every column's x (and, wrapped, its row) must be what the line measured afresh
// in its faces gives, as must the column under an x. Caught: the parse left the text as it
// was and the line kept the widths measured plain, so the caret and clicks far along the
// line stood left of their characters.
TEST_F(EditorThemeTest, ALongLineTakesTheWidthsOfTheFacesItsParseGivesIt) {
    installTheme(L"#ffffff", L"{ scope: \"keyword\", settings: { font_style: \"bold\" } }");
    documenttest::TestGrammar grammar(L"source.test");
    grammar.match(grammar.root(), L"\\bif\\b", L"keyword");
    documenttest::TestGrammar plain(L"source.plain");
    std::wstring line;
    for (int n = 0; line.size() < 6000; ++n)
        line += n % 3 ? L"x=1; " : L"if y; ";
    const int32_t length = static_cast<int32_t>(line.size());
    corvel::Document* document = controller->getDocument();
    documents->getParserScheduler()->setWorkerCount(1);
    auto parsed = [&] {
        return zemtest::waitUntil(
            [&] {
                MSG msg;
                while (PeekMessageW(&msg, window.handle(), 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                corvel::ParserJob* job = document->getParseJob();
                zem::CriticalSectionLock guard(documents->getParserScheduler()->getLock());
                return !job ||
                       (job->state() == corvel::BgJob::STATE_IDLE && !job->currentWorker() && job->messageCount() == 0);
            },
            10000, [](DWORD) { Sleep(1); });
    };
    auto setGrammar = [&](const corvel::ParserRule* root) {
        document->lockEdit();
        document->setGrammar(root, true);
        document->unlockEdit();
        if (root)
            documents->getParserClient()->requestLines(document, 0, document->getLineCount() - 1);
    };
    // What the editor gives for columns far along the line: their x and row, and the column
    // under the x between each and the next.
    auto places = [&] {
        std::vector<int32_t> found;
        for (int32_t column = 3; column <= length; column += 997) {
            int32_t row = -1;
            const int32_t x = editor->getXAtPosition(TextPosition(1, column), false, &row);
            corvel::TextPosition under;
            editor->getPositionAtX(x + CELL / 2 + 1, 1, row, under, false, false);
            found.insert(found.end(), {x, row, under.offset});
        }
        return found;
    };
    for (const bool wrapped : {false, true}) {
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = wrapped;
        editor->applyFacePreset(preset);
        setText(L"above\n" + line + L"\nbelow");
        setGrammar(nullptr);
        // Shown and measured plain, far along the line too.
        setCaret(1, length);
        paint();
        setCaret(1, 0);
        paint();
        for (const bool keywords : {true, false}) {
            setGrammar(keywords ? grammar.root() : plain.root());
            ASSERT_TRUE(parsed());
            // The line's styles as runs are those its units are read in.
            corvel::LineTextSource* source = editor->getLineCache().getSource();
            std::vector<corvel::StyleRun> runs;
            source->readStyleRuns(1, runs);
            corvel::afUnicode read;
            source->readRange(1, 0, length, read);
            ASSERT_FALSE(runs.empty());
            ASSERT_EQ(0, runs[0].column);
            EXPECT_GT(runs.size(), keywords ? size_t(500) : size_t(0));
            for (size_t r = 0; r < runs.size(); ++r) {
                const int32_t end = r + 1 < runs.size() ? runs[r + 1].column : length;
                ASSERT_LT(runs[r].column, end) << "run " << r;
                for (int32_t i = runs[r].column; i < end; ++i)
                    ASSERT_EQ(read.cells()[i].styleId, runs[r].styleId) << "unit " << i << ", run " << r;
            }
            paint();
            const std::vector<int32_t> shown = places();
            // Measured afresh, as a new font has it.
            editor->beginUpdate();
            editor->invalidateLines(-1, -1, false, 1);
            editor->endUpdate();
            const std::vector<int32_t> afresh = places();
            for (size_t i = 0; i < afresh.size(); i += 3)
                ASSERT_EQ(std::vector<int32_t>(afresh.begin() + i, afresh.begin() + i + 3),
                          std::vector<int32_t>(shown.begin() + i, shown.begin() + i + 3))
                    << (wrapped ? "wrapped, " : "") << (keywords ? "keywords made bold" : "another grammar")
                    << ": x, row and the column under it for column " << 3 + 997 * (i / 3);
        }
    }
    setGrammar(nullptr);
}

} // namespace
