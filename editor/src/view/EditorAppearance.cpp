// How the editor looks: the face preset (wrap, margin, whitespace, theme), distraction-free
// mode, the font and the theme's colours.
#include "corvel/editor/Editor.h"

#include "ControllerLineSource.h"
#include "EditorBrackets.h"
#include "corvel/bundles/ThemeBundleItem.h"
#include "corvel/bundles/ThemeManager.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentStyler.h"
#include "corvel/document/DocumentTheme.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanHighlighter.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"
#include "corvel/ui/afUnicodeRenderer.h"

#include <algorithm>

namespace corvel {

namespace {

// The theme's current-line colour: bg moved toward the highlight by its alpha.
COLORREF blendToward(const ColorF& background, const ColorF& highlight) {
    return background.blend(highlight, highlight.alpha).toColorRef();
}

} // namespace

// --- Face preset, font, theme ---------------------------------------------------------------

void Editor::setDistractionFree(bool on) {
    if (on == m_distractionFree)
        return;
    m_distractionFree = on;
    if (m_cache)
        applyFacePreset(FacePreset(m_givenPreset));
}

void Editor::applyFacePreset(const FacePreset& given) {
    ReadScopeGuard read(m_controller);
    beginUpdate();
    m_givenPreset = given;
    FacePreset preset = given;
    if (m_distractionFree) {
        preset.gutterLineNumbers = false;
        preset.boundaryShow = false;
        preset.wordWrap = true;
        preset.boundaryBreak = true;
        preset.center = true;
    }
    m_preset = preset;
    m_context->setSubLineDisplay(preset.wordWrap && preset.sublinesAlign);
    // Wrapped rows after a line's first start at its indent when aligned, and two columns
    // further in, where their mark is drawn, when the mark shows; the rows are laid out
    // again below.
    m_context->setKeepIndent(preset.sublinesAlign);
    m_context->setContinuationIndent(preset.sublinesAlignShow);
    const int space = getSpaceWidth();
    int wrapWidth = space * preset.boundary;
    const bool wrapChanged = wrapWidth < 1 ? m_context->setWrap(false, 0)
                                           : m_context->setWrap(preset.wordWrap, std::max(wrapWidth, 30 * space));
    if (wrapChanged)
        forgetWidestLine();
    m_renderer->setMargin(preset.boundaryShow ? preset.boundary * space : 0);
    m_renderer->setWhitespace(preset.showWhitespaceBefore, preset.showWhitespaceInside, preset.showWhitespaceAfter);
    m_renderer->setShowIndentGuides(preset.showIndentGuides);
    m_caret->setHeight(getLineHeight());
    if (m_caret->isActive())
        m_caret->recreate();
    zem::Uuid uuid;
    if (!uuid.fromString(preset.themeId))
        uuid.fromString(FacePreset::DEFAULT_THEME);
    // The gutter first: centring measures what is left beside it.
    updateGutterWidth(m_lineCount);
    updateWrapLayout();
    if (!(uuid == m_themeUuid) || !m_themeSubscribed)
        subscribeTheme(uuid);
    m_relayoutPending = true;
    m_scrollBarsDirty = true;
    // A new theme measured the text anew when it was loaded.
    invalidateRows();
    endUpdate();
}

void Editor::onFacePresetNotice(void* self, DocumentController*, const FacePreset* preset) {
    static_cast<Editor*>(self)->applyFacePreset(*preset);
}

void Editor::onFontNotice(void* self, FacePresetManager*) {
    static_cast<Editor*>(self)->onFontChanged();
}

void Editor::onFontChanged() {
    EditorContext& services = EditorContext::get();
    afUnicodeFontManager* fonts = services.fonts ? services.fonts : afUnicodeFontManager::instance();
    std::vector<std::wstring> names = services.fallbackFontNames;
    int size = services.fallbackFontSize;
    int paddingTop = 0, paddingBottom = 0;
    if (FacePresetManager* presets = services.facePresets) {
        names = presets->fontNames();
        size = presets->fontSize();
        paddingTop = presets->paddingTop();
        paddingBottom = presets->paddingBottom();
    }
    if (names.empty())
        names.push_back(FacePresetManager::FALLBACK_FONT);
    if (afUnicodeFontFamily* family = fonts->getFontGroup(names, static_cast<uint16_t>(size)))
        m_context->setFontFamily(family, paddingTop, paddingBottom);
    m_context->updateMetrics();
    if (m_caret) {
        m_caret->setHeight(getLineHeight());
        if (m_caret->isActive())
            m_caret->recreate();
    }
    if (!m_cache)
        return;
    beginUpdate();
    // The widest row is counted in space widths: wrapped to the view, rows measured in a
    // smaller font came to more columns than the view shows in a larger one, and a bar
    // appeared for rows that never pass the edge. Unwrapped, a line keeps about its columns
    // in any size, and the widest of those not on screen stays.
    if (m_context->wrapEnabled())
        forgetWidestLine();
    m_digits = -1;
    updateGutterWidth(m_lineCount);
    invalidateLines(-1, -1, false, 1);
    endUpdate();
}

void Editor::subscribeTheme(const zem::Uuid& uuid) {
    unsubscribeTheme();
    m_themeUuid = uuid;
    ThemeManager* themes = EditorContext::get().themes;
    if (!themes) {
        onThemeLoaded(std::shared_ptr<DocumentTheme>());
        return;
    }
    themes->subscribe(uuid, &Editor::onThemeNotice, this);
    m_themeSubscribed = true;
    ThemeBundleItem* theme = themes->getTheme(uuid, true);
    if (!theme)
        theme = themes->getDefaultTheme();
    onThemeLoaded(theme ? theme->getTheme() : std::shared_ptr<DocumentTheme>());
}

void Editor::unsubscribeTheme() {
    if (!m_themeSubscribed)
        return;
    m_themeSubscribed = false;
    if (ThemeManager* themes = EditorContext::get().themes)
        themes->unsubscribe(m_themeUuid, &Editor::onThemeNotice, this);
}

void Editor::onThemeNotice(void* self, const zem::Uuid&, ThemeBundleItem* theme) {
    Editor* editor = static_cast<Editor*>(self);
    if (!theme)
        if (ThemeManager* themes = EditorContext::get().themes)
            theme = themes->getDefaultTheme();
    editor->onThemeLoaded(theme ? theme->getTheme() : std::shared_ptr<DocumentTheme>());
}

void Editor::onThemeLoaded(const std::shared_ptr<DocumentTheme>& theme) {
    static const DocumentTheme builtIn;
    m_theme = theme;
    const DocumentTheme& colours = theme ? *theme : builtIn;
    const ColorF& background = colours.getColor(DocumentTheme::BACKGROUND);
    const ColorF& highlight = colours.getColor(DocumentTheme::LINE_HIGHLIGHT);
    const ColorF& area = colours.getColor(DocumentTheme::AREA_BACKGROUND);
    m_textBackground = background.toColorRef();
    m_textCurrent = blendToward(background, highlight);
    m_areaBackground = area.toColorRef();
    m_areaCurrent = blendToward(area, highlight);
    m_lineHighlight = highlight;
    takeGutterColours(background, colours.getColor(DocumentTheme::FOREGROUND));
    afUnicodeRenderer::Colors set = m_renderer->colors();
    set.colors[0] = colours.getColor(DocumentTheme::FOREGROUND);
    set.colors[1] = background;
    set.colors[2] = colours.getColor(DocumentTheme::INVISIBLES);
    m_renderer->setColors(set);
    if (!m_controller)
        return;
    ReadScopeGuard read(m_controller);
    beginUpdate();
    HighlightStyle selection = m_controller->getSelection()->getStyle();
    selection.fill = colours.getColor(DocumentTheme::SELECTION);
    m_controller->getSelection()->setStyle(selection);
    if (SpanHighlighter* spans = m_controller->spans() ? m_controller->spans()->getHighlighter() : nullptr) {
        HighlightStyle hotspot = spans->getStyle();
        hotspot.fill = colours.getColor(DocumentTheme::HOTSPOT);
        spans->setStyle(hotspot);
    }
    m_context->updateStyles();
    if (Document* document = m_controller->getDocument())
        if (DocumentStyler* styler = document->getStyler())
            styler->setTheme(theme);
    m_source->setBackground(background.packed());
    invalidateLines(-1, -1, false, 1);
    endUpdate();
}

} // namespace corvel
