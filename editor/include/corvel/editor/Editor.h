// The view that shows one document through its DocumentController and lets the user
// edit it: a native child window with a gutter on the left and the text beside it. Lines
// are laid out through a LineCache, painted one row at a time through a one-row buffer,
// and the scroll position is a row iterator, so wrapped lines scroll by visual rows.
// The controller drives it through IEditor; every change of view state happens inside
// beginUpdate/endUpdate, and repaints are coalesced per outermost bracket. Main thread.
#pragma once
#include "corvel/document/ColorF.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/FacePreset.h"
#include "corvel/document/IEditor.h"
#include "corvel/editor/EditorPositionMap.h"
#include "corvel/editor/SearchSubscriber.h"
#include "corvel/editor/SubLineIterator.h"
#include "corvel/ui/afTimer.h"
#include "corvel/ui/afWidget.h"
#include "zem/base/CallbackList.h"
#include "zem/base/Uuid.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

class ControllerLineSource;
class afDataObjectComposite;
class afDataObjectFiles;
class afDataObjectText;
class afDropTarget;
class Hint;
class afMenu;
class DocumentTheme;
class EditorCaret;
class EditorCmd;
class FacePresetManager;
class HighlighterLayer;
class LineCache;
class TextHighlighter;
class ThemeBundleItem;
class afUnicode;
class afUnicodeContext;
class afUnicodeRenderer;
class afCanvasBuffer;

class Editor : public afWidget, public IEditor, public SearchSubscriber {
public:
    enum Border { BORDER_NONE = 0, BORDER_LINE = 1, BORDER_CLIENT_EDGE = 2 };
    // Drag modes of a mouse gesture.
    enum DragMode { DRAG_CHARACTERS = 0, DRAG_WORDS = 1, DRAG_LINES = 2, DRAG_SELECTION = 3 };
    // Options of select(): 1 resets the desired x, 2 allows virtual space.
    enum : uint32_t { SELECT_RESET_X = 1, SELECT_VIRTUAL = 2 };

    // Gutter metrics that never change.
    static constexpr int32_t NUMBER_PADDING = 6;
    static constexpr int32_t MIN_DIGITS = 2;
    static constexpr int32_t SHADOW_WIDTH = 2;
    // Provisional rows of wrapped long lines are settled this often, in steps of at most this
    // many units (fewer, down to the least, where the steps before took longer than a slice
    // may; the first step four times the least), and for as long as a slice may take once no
    // key or mouse input came for a while.
    static constexpr uint32_t SETTLE_INTERVAL_MS = 20;
    static constexpr int32_t SETTLE_UNITS = 65536;
    static constexpr int32_t SETTLE_LEAST_UNITS = 2048;
    static constexpr int64_t SETTLE_SLICE_US = 2000;
    static constexpr DWORD SETTLE_QUIET_MS = 100;
    static constexpr int32_t SPARE_WIDTH = 0;
    static constexpr int32_t MARKER_WIDTH = 16;
    static constexpr int32_t GUTTER_MARGIN = 4;

    // A new editor whose window exists, owned by parent; border 0 none, 1 WS_BORDER,
    // 2 WS_EX_CLIENTEDGE. Null for a null parent.
    static Editor* create(afView* parent, int border);

    explicit Editor(afView* parent);
    ~Editor() override;

    // --- View ------------------------------------------------------------------------
    const wchar_t* getTypeName() const override;
    void addScopeEntries(ScopePath& path) override;
    void scrollBy(int columns, int rows) override;
    bool onMouseMove(afEvent* event) override;
    bool onMouseLeave(afEvent* event) override;
    bool onMouseDown(afEvent* event) override;
    bool onMouseUp(afEvent* event) override;
    bool onMouseWheel(afEvent* event, int notches) override;
    bool onKeyDown(afEvent* event) override;
    bool onDraw(afCanvas* canvas, afCanvasRegion* region) override;
    bool buildSeed(Seed& seed) override;
    void onFocusIn() override;
    void onFocusOut() override;
    bool onRawMessage(afMessage* message) override;
    void onCreated() override;
    void onBeforeDestroy() override;

    // --- IEditor ---------------------------------------------------------------------
    void setDocumentController(DocumentController* controller) override;
    DocumentController* getDocumentController() const override { return m_controller; }
    void beginUpdate() override;
    void endUpdate() override;
    // relayout: non-zero drops the lines' layouts as textChanged does.
    void invalidateLines(int32_t first, int32_t last, bool textChanged, int32_t relayout) override;
    void invalidateLine(int32_t line) override { invalidateLines(line, line, false, 0); }
    void invalidateStyledColumns(int32_t line, int32_t first, int32_t end) override;
    // Whole-line x with virtual columns, as rectangular selections measure.
    int32_t getXAtPosition(const TextPosition& position) override;
    TextPosition getPositionAtX(int32_t x, int32_t line) override;

    // --- Positions (callers hold a read bracket) ---------------------------------------
    int32_t getXAtPosition(const TextPosition& position, bool wholeLine, int32_t* outRow);
    void getPositionAtX(int32_t x, int32_t line, int32_t row, TextPosition& out, bool allowVirtual, bool wholeLine);
    // Client point to position; false when unbound.
    bool pointToPosition(int x, int y, TextPosition& out, bool allowVirtual);
    // Position to client point; true when the point lies in the client area.
    bool positionToPoint(const TextPosition& position, POINT& out);
    // The row under client y, pulled into the document.
    SubLineIterator rowAt(int y);
    // y of a row: 0 at the top row, -1 above the page, (rows + 1) x line height below it.
    int rowTop(int32_t line, int32_t subLine);
    EditorPositionMap::Move computeMove(const TextPosition& from, int code, bool allowVirtual, int32_t desiredX);
    EditorPositionMap& positions() { return *m_positions; }

    // --- Caret and selection -------------------------------------------------------------
    // Moves the primary caret by a movement code (EditorPositionMap::Code) and selects
    // with kind (Selection::ID_START_OVER for a plain move, ID_NORMAL / ID_RECTANGLE /
    // ID_CURRENT to extend); options bit 2 allows virtual space.
    void moveCaret(uint32_t kind, int code, uint32_t options);
    // Inside an update bracket: select from the current anchor to caret.
    void selectTo(const TextPosition& caret, uint32_t options, uint32_t kind);
    EditorCaret& getCaret() { return *m_caret; }
    EditorCmd& getCmd() { return *m_cmd; }

    // --- View state ------------------------------------------------------------------------
    void applyFacePreset(const FacePreset& preset);
    // The preset last given; what is shown differs from it in distraction-free mode.
    const FacePreset& getFacePreset() const { return m_givenPreset; }
    const FacePreset& getShownPreset() const { return m_preset; }
    // Distraction-free: no line numbers, no margin line, the text wrapped at the preset's
    // margin column and centred; presets given meanwhile are shown that way too.
    void setDistractionFree(bool on);
    bool isDistractionFree() const { return m_distractionFree; }
    void onFontChanged();
    // False when nothing changed (unless forced).
    bool scrollTo(int32_t column, int32_t line, int32_t subLine, bool force);
    void scrollToCaret();
    void setFollowCaret(bool on) { m_followCaret = on; }
    bool isFollowCaret() const { return m_followCaret; }
    void setTabNeedsCtrl(bool on) { m_tabNeedsCtrl = on; }
    bool getTabNeedsCtrl() const { return m_tabNeedsCtrl; }
    void setEscapeCollapses(bool on) { m_escapeCollapses = on; }
    bool getEscapeCollapses() const { return m_escapeCollapses; }

    LineCache& getLineCache() { return *m_cache; }
    afUnicodeContext& getTextContext() { return *m_context; }
    const SubLineIterator& getTopIterator() const { return m_top; }
    const SubLineIterator& getBottomIterator() const { return m_bottom; }
    int32_t getHorizontalColumn() const { return m_hscroll; }
    int32_t getVisibleRows() const { return m_rows; }
    int32_t getVisibleColumns() const { return m_columns; }
    int32_t getHorizontalRange() const { return m_hrange; }
    int32_t getLineCount() const { return m_lineCount; }
    int32_t getGutterWidth() const { return m_gutterWidth; }
    int32_t getDigitCount() const { return m_digits; }
    int32_t getLeftPadding() const { return m_leftPadding; }
    int32_t getLineHeight() const;
    int32_t getSpaceWidth() const;
    // x in the client area where the text column starts.
    int32_t getTextLeft() const { return m_gutterWidth + m_leftPadding; }
    const std::shared_ptr<DocumentTheme>& getTheme() const { return m_theme; }

    // --- Input ------------------------------------------------------------------------------
    // 2 gutter, 1 on the selection, 0 text (client coordinates).
    int hitTestText(int x, int y);
    // The context menu at a client point (what a right click opens).
    void onContextMenu(POINT clientPoint);
    // Screen rectangle a keyboard-opened context menu aligns to: the caret's, or the client area.
    RECT getContextMenuPoint();
    bool onChar(wchar_t code);
    // Moves to the next (previous) field of the snippet being filled in; false outside one.
    bool navigateSnippetField(bool backward);
    // During a burst of typing, paints what was typed when the last paint is old enough.
    void paintWhileTyping();
    // Rows (or columns) an auto-scroll tick moves for a distance d past the page edge at tick t.
    static int autoScrollStep(int d, int t);
    // The pop-up a command attached to the editor; hidden by most keys, clicks and scrolls.
    void setCaretPopup(afView* popup) { m_caretPopup = popup; }
    afView* getCaretPopup() const { return m_caretPopup; }
    Hint* getMarkerHint() const { return m_hint; }
    // The context menu while it is open (its modal loop runs), else null.
    afMenu* getOpenContextMenu() const { return m_openMenu; }
    int32_t getMarkerHintLine() const { return m_hintLine; }
    int getDragMode() const { return m_dragMode; }
    bool isAutoScrolling() const { return m_autoScroll.isRunning(); }
    int getAutoScrollAxes() const { return m_autoScrollAxes; }
    // A scroll bar whose thumb alone moved because its range changed (the widest line grew,
    // a line came or went) or because the view followed the caret through an edit (typing at
    // the right edge) is drawn once it has held for about this long, not with the keystroke
    // that changed it: drawing a bar costs more than painting a typed line under some window
    // systems. Where only the thumb's place changes (the bar neither comes nor goes, nor does
    // its thumb reach or leave an end) the values too wait, and go to the bar then, or before
    // the mouse presses on it: setting them and reading the bar's look back cost more than a
    // tenth of a key typed into the widest line under Wine, and in a long line's range a
    // column moves the thumb no pixel. Other scrolls draw at once; 0 draws every change at
    // once.
    void setScrollBarDrawDelay(uint32_t milliseconds) { m_scrollBarDelay = milliseconds; }
    static constexpr uint32_t SCROLL_BAR_DRAW_DELAY_MS = 200;
    // Gives the bars the values that wait and draws those whose drawing waits now; false
    // when none waited.
    bool drawWaitingScrollBars();
    // For tests: whether the client's size is kept for an update (CLIENT_KEPT, as the
    // editor runs), asked of the window each time it is wanted (CLIENT_ASKED), or kept and
    // each kept answer compared with the window's (CLIENT_CHECKED), those that differ counted.
    enum ClientSizing { CLIENT_KEPT, CLIENT_ASKED, CLIENT_CHECKED };
    void setClientSizing(ClientSizing sizing) {
        m_clientSizing = sizing;
        m_clientKnown = false;
    }
    int32_t getStaleClientAnswers() const { return m_staleClientAnswers; }
    bool isScrollBarDrawWaiting() const {
        return m_verticalWaits || m_horizontalWaits || m_verticalValuesWait || m_horizontalValuesWait;
    }
    // A scroll that only moves unwrapped text sideways moves the pixels already painted and
    // paints the columns it uncovers, not the whole client; false repaints the whole client.
    void setShiftOnScroll(bool shift) { m_shiftOnScroll = shift; }
    // Reads the input method's result string (a seam: Wine's input method makes none).
    typedef bool (*ImeResultReader)(HWND hwnd, std::wstring& out);
    // Posted to the editor's window at the end of a paint that a key's parse waits for: the
    // parse goes when it is read.
    static UINT paintShownMessage();
    static void setImeResultReader(ImeResultReader reader);

    // --- Dropped files ---------------------------------------------------------------------
    // What the editor's owner does with files dragged over the editor: while dragging it
    // decides the drop action (afDropAction values) from the allowed ones, on a drop it
    // takes the paths, and it hears when the drag leaves. Unset parts are skipped; without
    // a handler files get the default answer and dropped text is inserted where it lands.
    struct FileDropHandler {
        void* object = nullptr;
        int (*decide)(void* object, Editor* editor, int allowed) = nullptr;
        void (*drop)(void* object, Editor* editor, const std::vector<std::wstring>& paths) = nullptr;
        void (*leave)(void* object, Editor* editor) = nullptr;
    };
    void setFileDropHandler(const FileDropHandler& handler) { m_fileDrop = handler; }
    afDropTarget* getDropTarget() const { return m_dropTarget; }
    // A drop of data already fetched into the target's data object, at a client point.
    int acceptDrop(POINT clientPoint, int action);

    // --- Search (the subscriber of "Current document" and "Current selection") ---------------
    // Registers both scopes with the search manager and makes the editor take part in search.
    void registerSearchScopes();
    bool isSearchable() const { return m_searchable; }
    // A searchable editor tells the search manager that it gained or lost the focus.
    void notifySearchFocus(bool focused);
    bool ssOnAction(SearchRequest* request, uint32_t action, bool backward) override;
    void fillSearchText(std::wstring& findText, std::wstring& replaceText, uint32_t scopeId) override;
    void focusFromSearch() override;

    // Told (editor, focused) when the editor gains or loses the focus.
    zem::CallbackList<void(Editor*, bool)> focusListeners;
    // Called with the editor's context menu before it opens, to add items.
    zem::CallbackList<void(Editor*, afMenu*)> contextMenuContributors;

private:
    friend class EditorCaret;
    // Binding.
    void detachFromController();
    void unbind();
    void bind(DocumentController* controller);
    // A key holds its document's parse job from waking a worker until the paint that shows
    // the key has ended (at once when it is handled here and nothing waits to be painted;
    // when the focus leaves, for a command that painted nothing): on a machine with few cores
    // the parse of a long line took the time of that paint.
    void holdParseWake();
    void releaseParseWake();
    // At a paint's end: lets the hold go from the message queue, once the paint is out.
    void releaseParseWakeAfterPaint();
    void onPaintShown();
    // Invalidates the area (null: the whole client) and notes that a paint will come.
    void invalidateClient(const RECT* area);
    void addLayer(TextHighlighter* highlighter);
    void removeLayer(TextHighlighter* highlighter);
    void removeLayers();
    void subscribeTheme(const zem::Uuid& uuid);
    void unsubscribeTheme();
    static void onThemeNotice(void* self, const zem::Uuid& uuid, ThemeBundleItem* theme);
    void onThemeLoaded(const std::shared_ptr<DocumentTheme>& theme);
    static void onFontNotice(void* self, FacePresetManager* manager);
    // Leaves the font's listeners; from the destructor too, since an editor deleted with its
    // window has its window destroyed only after its own part is gone.
    void unsubscribeFont();
    static void onFacePresetNotice(void* self, DocumentController* controller, const FacePreset* preset);

    // Controller notifications.
    static void onFormatChanged(void* self, DocumentController*, const DocumentController::Settings*,
                                const DocumentController::Settings*);
    static void onCaretNotice(void* self, DocumentController*, const TextPosition* caret, uint32_t options);
    static void onEditBegun(void* self, DocumentController*);
    static void onEditEnded(void* self, DocumentController*);
    static void onTextInserted(void* self, DocumentController*, const TextChange* change);
    static void onTextRemoved(void* self, DocumentController*, const TextChange* change);
    static void onHighlightersChanged(void* self, DocumentController*, TextHighlighter* highlighter, int32_t added);
    static void onSelectionNotice(void* self, DocumentController*, const DocumentController::ChangeRecord* record);
    static bool onCharNotice(void* self, afViewPlatform*, afEvent* event);
    static void onHScrollNotice(void* self, afViewPlatform*, int request, int position);
    static void onVScrollNotice(void* self, afViewPlatform*, int request, int position);
    static void onWidestLine(void* self, int32_t columns);
    static void onRowsMoved(void* self, int32_t line);
    // Whether the line's last row lies below the rows on screen.
    bool endsBelowView(int32_t line);
    void onTabSettingsChanged();
    void onCaretMoved(const TextPosition& position, bool resetX);
    // Tells the line cache of an edit inside one line.
    void tellLineCache(const TextChange& change, bool inserted);
    // An edit of `delta` units (removed when negative) at a column of a line, before the
    // line cache hears of it: the text at the top of a wrapped long line is kept there.
    void anchorTop(int32_t line, int32_t column, int32_t delta);
    // The update ends: the view's top goes to the row that now holds the text it showed.
    void restoreTopAnchor();
    void onLinesInserted(int32_t line, int32_t count);
    void onLinesRemoved(int32_t line, int32_t count);
    void onLineCountChanged(int32_t firstChangedLine);
    void onSelectionChanged(const TextPosition& first, const TextPosition& second);

    // Page and scrolling.
    void updatePageSize(bool force);
    void updateScrollBars();
    void sendScrollBars();
    // mayWait: only the range differs from what the bar shows, or the view followed the
    // caret through an edit, so its drawing may wait.
    void setScrollBar(int bar, const SCROLLINFO& info, bool mayWait);
    // Has what waits given to the bars once changes have paused (the bar timer).
    void waitForPause();
    bool barMayWait(const SCROLLINFO& info, const SCROLLINFO& last) const;
    // Moves the pixels of the text area by the columns scrolled sideways in this bracket.
    void shiftPixels();
    // A scroll that keeps the text shown where it stands while the rows above it come or go
    // (lines added before the top, rows settled there, a new page): its pixels are not moved.
    bool scrollKeepingText(int32_t column, int32_t line, int32_t subLine);
    // Rows from one top to another a few rows away (down positive); 0 when farther apart.
    int32_t rowsBetween(const SubLineIterator& from, const SubLineIterator& to, int32_t most) const;
    bool onScrollBarTimer(afTimer* timer);
    void setLineCount(int32_t count);
    void setMaxColumns(int32_t columns);
    // Posted to the editor's window when a paint measured a line wider than any before: the
    // bars are sent once the paint is over.
    static UINT rangeGrewMessage();
    void onRangeGrew();
    void updateGutterWidth(int32_t lineCount);
    void updateWrapLayout();
    // Where the top row's text starts, for the view to keep it at the top when the rows flow
    // again (a new wrap width).
    TextPosition topRowStart();
    // A resize or a new wrap keeps the top's text at the top, and a view that runs past the
    // last row brings the last row to the bottom; a view that followed the caret keeps it in
    // view with its margin.
    bool pullBackScroll();
    // Columns scrollToCaret keeps free between the caret and the edge it scrolls toward.
    int32_t caretMargin() const;
    // The columns a view that follows the caret shows up to, its margin past the caret
    // included (0 when it does not follow, or nothing scrolls sideways).
    int32_t caretReach();
    // Every line's rows laid out anew where only the wrap changed (its width, or wrapping on
    // or off): what long lines' characters measure stays, and a long line is not measured
    // again for each of the several such changes one preset or resize makes.
    void invalidateRows();
    // invalidateLines, with what long lines measure kept (rowsOnly) or dropped.
    // repaint off: what the lines show is known to stay, and only the line cache and the page
    // follow the change.
    void invalidateSpan(int32_t first, int32_t last, bool textChanged, int32_t relayout, bool rowsOnly,
                        bool repaint = true);
    // Whether the column of an unwrapped long line lies past anything a paint draws of it.
    bool pastView(int32_t line, int32_t column);
    // Widths measured under another wrap setting no longer hold.
    void forgetWidestLine();
    void flushRepaint();
    void invalidatePendingLines();
    // Rows of a wrapped long line: an edit, a parse or a selection inside it repaints only
    // the rows it changed, not every row of the line on screen.
    bool invalidateChangedRows(int32_t line);
    // Whether an edited line with this many rows before the edit leaves the rows below it
    // where they were.
    bool rowsStay(int32_t line, int32_t rowsBefore);
    // A wrapped long line on screen whose rows came or went (rowsBefore: how many it had, 0
    // when not known): its rows are compared with what they showed and the lines below it,
    // moved, painted again (for the last line, what lies below its end). False when its
    // rows cannot be compared.
    bool invalidateMovedRows(int32_t line, int32_t rowsBefore);
    // The rows of the line an update's edits left to compare, else the line whole.
    void compareRows();
    // Lines whose rows all paint again (last -1: to the end).
    void repaintLines(int32_t first, int32_t last);
    bool invalidateRowsAround(const TextPosition& first, const TextPosition& second);
    void addPendingRows(int32_t line, int32_t first, int32_t last);
    void invalidatePendingRows();
    // The client below the text's last row, where rows the last line lost showed.
    void invalidateBelowText();
    // What the rows first..last of a wrapped long line showed when painted from `layout`.
    void markPaintedRows(int32_t line, int32_t first, int32_t last, const afUnicode* layout);
    void onHScroll(int request, int position);
    void onVScroll(int request, int position);
    int clientWidth() const;
    int clientHeight() const;
    // The client's size, asked of the window once an update: every edit of a replace of each
    // match measured the page again, and each asking went to the window system. Any message
    // the view takes (a size, a frame, a scroll bar shown) asks again.
    const RECT& clientRect() const;
    // Counts a kept client that the window no longer has (CLIENT_CHECKED).
    void checkKeptClient() const;
    // Wrapped rows no wider than the text area: nothing in them is ever out of view sideways.
    bool rowsFitView() const;

    // Painting.
    void paintMarkerIcon(afCanvas& buffer, int32_t line, int left, int rowHeight);
    // The rectangles of a paint's region (none for a null or unreadable one).
    static void regionParts(HRGN region, std::vector<RECT>& parts);
    // The columns the rectangles ask of the rows from top to bottom; false when none.
    static bool rowSpan(const std::vector<RECT>& parts, int top, int bottom, int& left, int& right);
    // The row buffer for painting onto target, made anew when the size or depth changed.
    afCanvasBuffer* rowBuffer(afCanvas& target, int width, int height, bool wholeClient);
    bool paintThemedBorder(afMessage* message);
    void makeDropTarget();
    static int onDragDecide(void* self, afDropTarget* target, afEvent* event, int allowed, int last);
    static int onDropData(void* self, afDropTarget* target, afEvent* event, int allowed, int last);
    static void onDragGone(void* self, afDropTarget* target);
    bool calcThemedClient(afMessage* message);
    void paintGutterRow(afCanvas& buffer, int32_t line, bool continuation, bool current, int rowHeight);
    void readPaletteColors();
    // A dark theme gives the gutter its own shades: the palette's light gutter would stand
    // out beside the text. A light theme keeps the palette's.
    void takeGutterColours(const ColorF& background, const ColorF& foreground);

    // Input.
    bool onAutoScrollTimer(afTimer* timer);
    // Settles the provisional rows of wrapped long lines a slice at a time while the editor
    // is idle; and, after their row count changed, repaints what follows them.
    bool onSettleTimer(afTimer* timer);
    POINT clientPoint(const afEvent* event) const;
    void pressAt(POINT point, unsigned clicks, int modifiers);
    void dragSelectTo(POINT point, int modifiers);
    // The position before the character under the point, for gestures by words: the mapping
    // gives the character's nearer edge, after it for a hit on its right half.
    TextPosition characterStartAt(POINT point, const TextPosition& position);
    // Selects from the gesture to a position as the drag mode has it.
    void selectGestureTo(Selection& selection, const TextPosition& position, uint32_t options);
    bool showMarkerHint(POINT point);
    void destroyMarkerHint();
    void hideCaretPopup();
    bool handleTabKey(int keyCode);
    bool indentOrInsertTab(bool backward);
    // Shift+Tab with only carets: the lines lose a level and the carets keep their place in
    // the text.
    void unindentAtCarets(const DocumentController::LineRanges& lines);
    bool expandTabTrigger();
    // The caret line's text just before the caret (as much as a tab trigger needs), blanks
    // for virtual space.
    void textBeforeCaret(std::wstring& before);
    bool handleEscape();
    void placeImeWindow();
    bool insertImeResult(afMessage* message);
    void setCursorShape(int index);

    // --- Fields ---
    DocumentController* m_controller = nullptr; // not owned
    int m_border = BORDER_NONE;
    std::unique_ptr<EditorCmd> m_cmd;
    bool m_tabNeedsCtrl = false;
    bool m_escapeCollapses = true;
    std::shared_ptr<DocumentTheme> m_theme;
    zem::Uuid m_themeUuid;
    bool m_themeSubscribed = false;
    FacePresetManager* m_fontSource = nullptr; // whose fontChanged this editor listens to
    std::unique_ptr<EditorCaret> m_caret;
    std::unique_ptr<afUnicodeContext> m_context;
    std::unique_ptr<afUnicodeRenderer> m_renderer;
    // The one-row buffer rows are painted through, kept while its size and depth hold.
    std::unique_ptr<afCanvasBuffer> m_rowBuffer;
    int m_rowBufferBits = 0;
    FacePreset m_preset;      // as shown
    FacePreset m_givenPreset; // as given
    bool m_distractionFree = false;
    // Update bracket state.
    int32_t m_depth = 0;
    mutable RECT m_client{0, 0, 0, 0};
    mutable bool m_clientKnown = false; // m_client holds while the update lasts
    ClientSizing m_clientSizing = CLIENT_KEPT;
    mutable int32_t m_staleClientAnswers = 0;
    bool m_scrollBarsDirty = false;
    bool m_relayoutPending = false;
    bool m_fullRepaint = false;
    bool m_linesPending = false;
    bool m_pullBackScroll = false;
    bool m_textChanged = false;   // an edit changed the text
    bool m_followedCaret = false; // the view scrolled to follow the caret
    bool m_caretMoved = false;    // the caret moved in the open update
    // The caret an edit moved is followed when the edit's update closes, after its parse.
    bool m_followCaretPending = false;
    int32_t m_shiftColumns = 0;   // scrolled sideways, the pixels not yet moved
    int32_t m_shiftRows = 0;      // scrolled up or down, the pixels not yet moved
    bool m_keepingText = false;   // inside scrollKeepingText
    bool m_shiftOnScroll = true;
    int32_t m_pendingFirst = 0;
    int32_t m_pendingLast = 0; // -1: to the end
    bool m_rowsPending = false;
    bool m_belowTextPending = false;
    int32_t m_pendingRowLine = 0;
    int32_t m_pendingRowFirst = 0;
    int32_t m_pendingRowLast = 0;
    // The signatures of the painted rows of one wrapped long line, from m_markedFirstRow on
    // (0: not known).
    int32_t m_markedLine = -1;
    int32_t m_rowsToCompare = -1;  // a wrapped long line edited in the open update
    int32_t m_rowsBeforeEdits = 0; // its rows before the update's first edit of it
    int32_t m_markedFirstRow = 0;
    std::vector<uint64_t> m_rowMarks;
    std::vector<uint64_t> m_rowScratch;
    std::unique_ptr<ControllerLineSource> m_source;
    std::unique_ptr<LineCache> m_cache;
    std::unique_ptr<EditorPositionMap> m_positions;
    std::vector<std::unique_ptr<HighlighterLayer>> m_layers;
    SubLineIterator m_top;
    SubLineIterator m_bottom;
    int32_t m_hscroll = 0; // columns
    int32_t m_columns = 0; // visible
    int32_t m_rows = 0;    // visible, whole rows
    int32_t m_hrange = 0;  // widest line seen, columns
    // rangeGrewMessage is on its way.
    bool m_rangeGrewPosted = false;
    int32_t m_lineCount = 0;
    SCROLLINFO m_lastVertical{}; // as last set; fMask 0 before the first
    SCROLLINFO m_lastHorizontal{};
    afTimer m_autoScroll;
    afTimer m_scrollBarDraw; // runs while a bar waits to be drawn
    uint32_t m_scrollBarDelay = SCROLL_BAR_DRAW_DELAY_MS;
    bool m_verticalWaits = false; // set but not drawn
    bool m_horizontalWaits = false;
    bool m_verticalValuesWait = false; // not set yet (m_lastVertical holds them)
    bool m_horizontalValuesWait = false;
    DWORD m_rangeChangeTick = 0; // when a waiting bar's range last changed
    afTimer m_settle;
    DWORD m_lastInputTick = 0; // when the editor last had key or mouse input (GetTickCount)
    int32_t m_settleUnits = SETTLE_LEAST_UNITS * 4; // a settling step's units, sized by the steps before
    int32_t m_rowsMovedLine = -1; // a line whose row count changed outside an update
    // The column the top row of a wrapped long line started at when the open update first
    // edited it, moved with the edits before it (m_topAnchorMoved: some were).
    int32_t m_topAnchorLine = -1;
    int32_t m_topAnchorColumn = 0;
    bool m_topAnchorMoved = false;
    TextPosition m_wrapAnchor{-1, 0}; // the top row's start before the wrap last changed
    int m_autoScrollAxes = 0;     // 1 vertical, 2 horizontal, 3 both
    // Gutter.
    int32_t m_leftPadding = 0;
    int32_t m_gutterWidth = GUTTER_MARGIN + MARKER_WIDTH + SPARE_WIDTH + SHADOW_WIDTH;
    int32_t m_digits = 0;
    int32_t m_digitsWidth = 0;
    COLORREF m_gutterCurrent = 0, m_gutterOther = 0;
    COLORREF m_numberCurrent = 0, m_numberOther = 0, m_numberTenth = 0;
    COLORREF m_separatorCurrent = 0, m_separatorOther = 0;
    COLORREF m_shadow[2] = {RGB(0xC8, 0xC8, 0xC8), RGB(0xE6, 0xE6, 0xE6)}; // the gutter's edge, outward
    COLORREF m_areaBackground = 0xFFFFFF, m_areaCurrent = 0xFFFFFF;
    COLORREF m_textBackground = 0xFFFFFF, m_textCurrent = 0xFFFFFF;
    ColorF m_lineHighlight;
    bool m_followCaret = true;
    uint32_t m_lastPaintTick = 0; // GetTickCount at the last paint
    bool m_parseWakeHeld = false;
    bool m_paintAwaited = false; // part of the client invalidated since the last paint
    // Drag gesture.
    TextPosition m_dragAnchor;
    TextPosition m_dragCaret;
    int m_dragMode = DRAG_CHARACTERS;
    POINT m_pressPoint{0, 0};
    Hint* m_hint = nullptr;                 // owned by the view tree
    afDropTarget* m_dropTarget = nullptr;   // owned by the platform view
    afDataObjectText* m_dropText = nullptr; // parts of the target's data object
    afDataObjectFiles* m_dropFiles = nullptr;
    FileDropHandler m_fileDrop;
    int32_t m_hintLine = -1;
    afView* m_caretPopup = nullptr; // not owned
    afMenu* m_openMenu = nullptr;
    bool m_searchable = false;
    // View states of the controllers this editor showed (by controller id).
};

} // namespace corvel
