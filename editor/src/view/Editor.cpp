// The editor view's construction, window class, creation and destruction, its colours
// from the widget palette, its scope atoms and its focus.
#include "corvel/editor/Editor.h"

#include "ControllerLineSource.h"
#include "EditorBrackets.h"
#include "HighlighterLayer.h"
#include "corvel/bundles/ThemeBundleItem.h"
#include "corvel/bundles/ThemeManager.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentStyler.h"
#include "corvel/document/DocumentTheme.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/document/ScopePath.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanHighlighter.h"
#include "corvel/document/TextChange.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/EditorCmd.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afCanvasBuffer.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"
#include "corvel/ui/afUnicodeRenderer.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afActionRegistry.h"

#include "zem/thread/Thread.h"

#include <algorithm>

namespace corvel {

namespace {

const wchar_t* const TYPE_NAME = L"ui.editor";
const wchar_t* const CLASS_NAME = L"CorvelEditor";

} // namespace

// --- Construction ---------------------------------------------------------------------------

Editor* Editor::create(afView* parent, int border) {
    if (!parent)
        return nullptr;
    auto* editor = new Editor(parent);
    if (border == BORDER_LINE)
        editor->setBorder(1);
    // Stored before the window is created, because buildSeed chooses the border styles from it.
    editor->m_border = border;
    editor->afViewPlatform::create();
    return editor;
}

// Runs on the main thread only. The window's own objects, such as the caret and line cache, are
// not made until onCreated.
Editor::Editor(afView* parent) : afWidget(parent) {
    zem::checkMainThread();
    readPaletteColors();
    afActionRegistry* registry = afActionRegistry::getInstance();
    m_cmd.reset(new EditorCmd(*this, registry));
    // Shared by all editors, so the command tables are registered once. If the registry does not
    // exist yet the flag stays false and a later editor tries again.
    static bool tablesRegistered = false;
    if (!tablesRegistered && registry) {
        tablesRegistered = true;
        EditorCmd::registerCommandTables(registry);
    }
    m_autoScroll.setInterval(30);
    m_autoScroll.setHandler(this, &Editor::onAutoScrollTimer);
    m_scrollBarDraw.setHandler(this, &Editor::onScrollBarTimer);
    m_settle.setInterval(SETTLE_INTERVAL_MS);
    m_settle.setHandler(this, &Editor::onSettleTimer);
}

// The timers stop first because their handlers are called with this object. The detaching and the
// font step may have run in onBeforeDestroy already; both do nothing the second time.
Editor::~Editor() {
    m_autoScroll.stop();
    m_scrollBarDraw.stop();
    m_settle.stop();
    detachFromController();
    unsubscribeTheme();
    unsubscribeFont();
}

// Sets the gutter, number and separator colours but not m_shadow, which takeGutterColours fills
// itself.
void Editor::readPaletteColors() {
    const WidgetPalette* palette = WidgetPalette::instance();
    if (!palette) {
        // Before the application made its palette: plain system colours.
        m_gutterCurrent = m_gutterOther = m_separatorCurrent = m_separatorOther = GetSysColor(COLOR_WINDOW);
        m_numberCurrent = GetSysColor(COLOR_WINDOWTEXT);
        m_numberOther = m_numberTenth = GetSysColor(COLOR_GRAYTEXT);
        return;
    }
    m_gutterCurrent = palette->color(1);
    m_gutterOther = palette->color(0);
    m_numberCurrent = palette->color(11);
    m_numberOther = palette->color(5);
    m_numberTenth = palette->color(8);
    m_separatorCurrent = palette->color(0);
    m_separatorOther = palette->color(0);
}

void Editor::takeGutterColours(const ColorF& background, const ColorF& foreground) {
    // Weighted brightness, with green counting most: pure green gives 0.587 and is treated as
    // light, pure red gives 0.299 and is treated as dark. The limit of 0.5 assumes components from
    // 0 to 1.
    float luminance = 0.299f * background.red + 0.587f * background.green + 0.114f * background.blue;
    if (luminance >= 0.5f) {
        // A light theme takes the palette's colours, and its foreground is not used.
        readPaletteColors();
        m_shadow[0] = RGB(0xC8, 0xC8, 0xC8);
        m_shadow[1] = RGB(0xE6, 0xE6, 0xE6);
        return;
    }
    const ColorF black(0, 0, 0, 1);
    ColorF gutter = background.blend(foreground, 0.06f);
    m_gutterOther = gutter.toColorRef();
    // Blended from the gutter colour and not from the background, so the current line stands out
    // from the gutter around it.
    m_gutterCurrent = gutter.blend(foreground, 0.08f).toColorRef();
    m_numberCurrent = foreground.toColorRef();
    m_numberOther = background.blend(foreground, 0.45f).toColorRef();
    m_numberTenth = background.blend(foreground, 0.65f).toColorRef();
    m_separatorCurrent = m_separatorOther = m_gutterOther;
    // As in the light case, the first shadow shade is the darker one: 0.35 towards black against
    // 0.15.
    m_shadow[0] = background.blend(black, 0.35f).toColorRef();
    m_shadow[1] = background.blend(black, 0.15f).toColorRef();
}

const wchar_t* Editor::getTypeName() const {
    return TYPE_NAME;
}

// Adds the widget's own entries, then the selection atom, then the controller's path. Without a
// controller just the widget's entries are there.
void Editor::addScopeEntries(ScopePath& path) {
    afWidget::addScopeEntries(path);
    if (!m_controller)
        return;
    // Commands that act on selected text only (indent on Tab) match this atom.
    ReadScopeGuard read(m_controller);
    for (const SelectionRange& range : m_controller->getSelection()->getRanges()) {
        // One range with text is enough. With three carets and one selected word the atom is
        // pushed once, and the loop ends there.
        if (!range.isEmpty()) {
            path.push(L"ui.editor.selection");
            break;
        }
    }
    m_controller->getContextScopePath(path);
}

bool Editor::buildSeed(Seed& seed) {
    static bool registered = false;
    afWindowClass windowClass;
    windowClass.className = CLASS_NAME;
    windowClass.cursor = LoadCursorW(nullptr, IDC_IBEAM);
    // Without this style Windows sends the window no double-click messages.
    windowClass.style = CS_DBLCLKS;
    registerClass(windowClass, registered);
    seed.className = CLASS_NAME;
    seed.windowName = L"Editor";
    seed.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
    // The two border kinds use different style words, the plain line in style and the sunken edge
    // in exStyle. Any other m_border value leaves the window without a border.
    if (m_border == BORDER_LINE)
        seed.style |= WS_BORDER;
    if (m_border == BORDER_CLIENT_EDGE)
        seed.exStyle |= WS_EX_CLIENTEDGE;
    seed.x = 0;
    seed.y = 0;
    seed.width = 0;
    seed.height = 0;
    return true;
}

// The order matters: the renderer and the line cache are built on the text context, and the
// position map and the top iterator on the cache.
void Editor::onCreated() {
    afWidget::onCreated();
    m_caret.reset(new EditorCaret(*this));
    m_context.reset(new afUnicodeContext(EditorContext::get().fonts));
    m_context->setNoDocumentMark(true);
    if (FacePresetManager* presets = EditorContext::get().facePresets) {
        presets->fontChanged.add(&Editor::onFontNotice, this);
        m_fontSource = presets;
    }
    // Called directly for the font in use now; the subscription above reports later changes, and
    // without presets this is the one call made here.
    onFontChanged();
    m_context->setWrap(false, 0);
    m_context->setSubLineDisplay(true);
    m_renderer.reset(new afUnicodeRenderer(m_context.get()));
    m_cache.reset(new LineCache(*m_context));
    m_cache->setWidthCallback(this, &Editor::onWidestLine);
    m_cache->setRowsCallback(this, &Editor::onRowsMoved);
    m_positions.reset(new EditorPositionMap(*m_cache));
    // Top and bottom both start at the first line, since nothing has been laid out yet.
    m_top = m_cache->makeIterator(0, 0);
    m_bottom = m_top;
    onThemeLoaded(std::shared_ptr<DocumentTheme>());
    makeDropTarget();
}

// Lets go of the document and the font notice before the base class does its part of the teardown.
void Editor::onBeforeDestroy() {
    detachFromController();
    unsubscribeFont();
    afWidget::onBeforeDestroy();
}

void Editor::unsubscribeFont() {
    // Only while the manager is still the one in service: it is taken out before it ends.
    if (m_fontSource && m_fontSource == EditorContext::get().facePresets)
        m_fontSource->fontChanged.remove(&Editor::onFontNotice, this);
    // Cleared in either case, so a second call finds no source and does nothing.
    m_fontSource = nullptr;
}

// If the controller names this editor, the link is cut from its side, which also clears its
// pointer here. If it names another editor, just this view lets go and the other stays attached.
void Editor::detachFromController() {
    if (!m_controller)
        return;
    if (m_controller->getEditor() == this)
        m_controller->setEditor(nullptr); // comes back through setDocumentController(null)
    else
        setDocumentController(nullptr);
}

// Never returns zero or less: 16 stands in before the context exists or when it reports no height.
int32_t Editor::getLineHeight() const {
    int height = m_context ? m_context->lineHeight() : 0;
    return height > 0 ? height : 16;
}

int32_t Editor::getSpaceWidth() const {
    int width = m_context ? m_context->spaceWidth() : 0;
    return width > 0 ? width : 8;
}

// --- Focus --------------------------------------------------------------------------------------

void Editor::onFocusIn() {
    afWidget::onFocusIn();
    // Without a document the caret, the commands and the focus listeners are left alone.
    if (!m_controller)
        return;
    ReadScopeGuard read(m_controller);
    // Paired with endUpdate at the end. A return added between the two would leave the update
    // open.
    beginUpdate();
    // The controller may have no manager; the rest of the focus work goes on without one.
    if (DocumentControllerManager* manager = m_controller->getManager())
        manager->setActiveController(m_controller);
    m_cmd->activate();
    notifySearchFocus(true);
    focusListeners.invoke(this, true);
    m_caret->setActive(true);
    endUpdate();
}

void Editor::onFocusOut() {
    // A key's command ends without saying whether a paint will follow; another view of the
    // document, which now takes the keys, must not find the parse held.
    releaseParseWake();
    afWidget::onFocusOut();
    // The manager's active controller is not cleared here, so focus that moves to the search strip
    // leaves it as it was.
    m_cmd->deactivate();
    // The caret is made in onCreated, so focus lost before then finds none.
    if (m_caret)
        m_caret->setActive(false);
    focusListeners.invoke(this, false);
}

} // namespace corvel
