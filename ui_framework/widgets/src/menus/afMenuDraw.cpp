// Classic owner drawing of menu entries: sizes and colours by item state, the title left
// and the tab word or key text right.
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afWindowsUX.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afMenu.h"

#include <algorithm>

namespace corvel {
namespace {

// Used for measuring, where the marker takes no room: "&Open" is measured as "Open". Only the
// first ampersand is removed. Drawing passes the full title, so the text call can turn the marker
// into an underline.
std::wstring withoutMnemonic(std::wstring title) {
    size_t amp = title.find(L'&');
    if (amp != std::wstring::npos)
        title.erase(amp, 1);
    return title;
}

// The right-aligned tab word or key text is not clipped to its box: a glyph that reaches past
// its advance ("e" at the end of "while") lost its right side, and the margin has room for it.
constexpr UINT RIGHT_TEXT = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;

// Created on first use and shared from then on, so callers must not delete it. A later change of
// the system's menu font is not picked up.
HFONT menuFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        return CreateFontIndirectW(&metrics.lfMenuFont);
    }();
    return font;
}

// Measures with the font currently selected in the DC, so select menuFont() first.
SIZE textSize(HDC dc, const std::wstring& text) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The two numbers belong to different tables: the first is an index into the application's
// palette, the second a GetSysColor index used when no resources exist.
COLORREF paletteColor(int index, int fallback) {
    return afResources::exists() ? afResources::getColor(index) : GetSysColor(fallback);
}

// The visual style's "MENU" parts.
enum { POPUP_BACKGROUND = 9, POPUP_CHECK = 11, POPUP_CHECK_BACKGROUND = 12, POPUP_ITEM = 14, POPUP_SEPARATOR = 15 };
const int CONTENT_MARGINS = 3602;
const int BORDER_SIZE = 2403;

// The theme of the menu class while it is open; closed again with its holder.
class MenuTheme {
public:
    // The handle may be null, and callers take a null get() as the sign to use the classic layout.
    explicit MenuTheme(HWND owner) : m_theme(afWindowsUX::openThemeData(owner, L"MENU")) {}
    ~MenuTheme() {
        if (m_theme)
            afWindowsUX::closeThemeData(m_theme);
    }
    // Copies are forbidden because two holders would close the same theme handle twice.
    MenuTheme(const MenuTheme&) = delete;
    MenuTheme& operator=(const MenuTheme&) = delete;
    HTHEME get() const { return m_theme; }

private:
    HTHEME m_theme;
};

// Where the themed layout keeps its check column: the check glyph and its margins.
struct ThemedGutter {
    SIZE check{16, 16};
    MARGINS margins{0, 0, 0, 0};
    int border = 0;
    // A 16 pixel glyph with margins of 3 on either side gives a column of 22.
    int width() const { return check.cx + margins.cxLeftWidth + margins.cxRightWidth; }
    int height() const { return check.cy + margins.cyTopHeight + margins.cyBottomHeight; }
};

// Measuring and drawing both take the column from here, so the title starts where its width was
// reckoned from.
ThemedGutter themedGutter(HTHEME theme, HDC dc) {
    ThemedGutter gutter;
    afWindowsUX::getThemePartSize(theme, dc, POPUP_CHECK, 1, TS_TRUE, &gutter.check);
    afWindowsUX::getThemeMargins(theme, dc, POPUP_CHECK_BACKGROUND, 1, CONTENT_MARGINS, &gutter.margins);
    afWindowsUX::getThemeInt(theme, POPUP_ITEM, 0, BORDER_SIZE, &gutter.border);
    return gutter;
}

SIZE themedText(HTHEME theme, HDC dc, const std::wstring& text) {
    RECT extent{0, 0, 0, 0};
    afWindowsUX::getThemeTextExtent(theme, dc, POPUP_ITEM, 1, text.c_str(), static_cast<int>(text.size()),
                                    DT_SINGLELINE, nullptr, &extent);
    return SIZE{extent.right - extent.left, extent.bottom - extent.top};
}

// The classic layout's width: the title between its insets, then the tab word with its icon
// or the key text.
int classicItemWidth(afMenuNode* node, HDC dc) {
    // The 41 is the sum of drawItem()'s insets: 10 on the left, 21 for the check column and 10 on
    // the right. A title 100 wide needs 141. Change these numbers together.
    int width = textSize(dc, withoutMnemonic(node->getTitle())).cx + 41;
    if (node->getKind() != afMenuNode::ITEM)
        return width;
    afMenuItem* menuItem = static_cast<afMenuItem*>(node);
    // The extra 26 has to hold the icon left of the word and its gap of 2: an icon of 16 uses 18
    // of it.
    if (const wchar_t* tab = menuItem->getTabText())
        return width + textSize(dc, tab).cx + 26;
    if (const wchar_t* key = menuItem->getKeyText())
        return width + textSize(dc, key).cx + 5;
    return width;
}

} // namespace

// Expects the menu font to be selected in the DC already, as measureItem() does.
void afMenu::measureThemed(afMenuNode* node, HTHEME theme, HDC dc, MEASUREITEMSTRUCT& item) {
    if (node->getKind() == SEPARATOR) {
        SIZE size{8, 4};
        afWindowsUX::getThemePartSize(theme, dc, POPUP_SEPARATOR, 0, TS_TRUE, &size);
        item.itemWidth = 8;
        item.itemHeight = static_cast<UINT>(size.cy);
        return;
    }
    ThemedGutter gutter = themedGutter(theme, dc);
    SIZE title = themedText(theme, dc, withoutMnemonic(node->getTitle()));
    // With a column of 22, a title of 60 and a border of 1 this gives 22 + 60 + 2 + 20 = 104. Of
    // the 20, drawThemed() uses 10 as its right inset; the other 10 stay free.
    int width = gutter.width() + title.cx + 2 * gutter.border + 20;
    if (node->getKind() == ITEM) {
        afMenuItem* menuItem = static_cast<afMenuItem*>(node);
        if (const wchar_t* tab = menuItem->getTabText())
            width += themedText(theme, dc, tab).cx + 26;
        else if (const wchar_t* key = menuItem->getKeyText())
            width += themedText(theme, dc, key).cx + 5;
    }
    item.itemWidth = static_cast<UINT>(width);
    // The taller of title and check column decides, so neither is cut off.
    item.itemHeight = static_cast<UINT>(title.cy > gutter.height() ? title.cy : gutter.height());
}

// Paints from back to front: popup background, highlight, check mark, then text. The caller has
// selected the menu font.
void afMenu::drawThemed(afMenuNode* node, HTHEME theme, HDC dc, const DRAWITEMSTRUCT& item) {
    RECT rect = item.rcItem;
    afWindowsUX::drawThemeBackground(theme, dc, POPUP_BACKGROUND, 0, &rect, nullptr);
    ThemedGutter gutter = themedGutter(theme, dc);
    if (node->getKind() == SEPARATOR) {
        RECT line = rect;
        // The line begins right of the check column, in step with the titles.
        line.left += gutter.width();
        afWindowsUX::drawThemeBackground(theme, dc, POPUP_SEPARATOR, 0, &line, nullptr);
        return;
    }
    bool disabled = (item.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    bool hot = (item.itemState & (ODS_SELECTED | ODS_FOCUS | ODS_HOTLIGHT)) != 0;
    // Combines two flags into one state number: 1 plain, 2 hot, 3 disabled, 4 disabled and hot.
    // The highlight and both texts use the same number.
    int state = disabled ? (hot ? 4 : 3) : (hot ? 2 : 1);
    // An entry that is not hot needs no part of its own, as the popup background already lies
    // under it.
    if (hot)
        afWindowsUX::drawThemeBackground(theme, dc, POPUP_ITEM, state, &rect, nullptr);
    if (node->getKind() == ITEM && static_cast<afMenuItem*>(node)->isChecked()) {
        // The box takes the column's width and the entry's full height; the check background goes
        // in before the glyph, which would otherwise be covered.
        RECT box{rect.left, rect.top, rect.left + gutter.width(), rect.bottom};
        afWindowsUX::drawThemeBackground(theme, dc, POPUP_CHECK_BACKGROUND, 1, &box, nullptr);
        afWindowsUX::drawThemeBackground(theme, dc, POPUP_CHECK, 1, &box, nullptr);
    }
    RECT text = rect;
    text.left += gutter.width() + gutter.border;
    text.right -= gutter.border + 10;
    std::wstring title = node->getTitle();
    const DWORD line = DT_VCENTER | DT_SINGLELINE;
    afWindowsUX::drawThemeText(theme, dc, POPUP_ITEM, state, title.c_str(), static_cast<int>(title.size()),
                               DT_LEFT | line, &text);
    if (node->getKind() != ITEM)
        return;
    afMenuItem* menuItem = static_cast<afMenuItem*>(node);
    // Title and right-hand text share one rectangle, aligned to opposite sides; the measured width
    // is what keeps them apart. The tab word wins over the key text, as in measuring.
    const wchar_t* right = menuItem->getTabText() ? menuItem->getTabText() : menuItem->getKeyText();
    if (right)
        afWindowsUX::drawThemeText(theme, dc, POPUP_ITEM, state, right, -1, DT_RIGHT | line, &text);
}

// Hands out the shared font, which the caller must not delete.
HFONT afMenu::getMenuFont() {
    return menuFont();
}

std::wstring afMenu::getShownTitle(const afMenuNode* node) {
    return withoutMnemonic(node->getTitle());
}

void afMenu::measureItem(afMenuNode* node, afCanvas& canvas, MEASUREITEMSTRUCT& item) {
    // An unthemed separator has a fixed size, so it returns before a DC or font is needed.
    if (node->getKind() == SEPARATOR && !MenuTheme(GetActiveWindow()).get()) {
        item.itemWidth = 8;
        item.itemHeight = 4;
        return;
    }
    HDC dc = canvas.getDC();
    // The DC belongs to the canvas, so its previous font is put back on both ways out.
    HGDIOBJ old = SelectObject(dc, menuFont());
    MenuTheme theme(GetActiveWindow());
    // A bar keeps the classic layout even when a theme is available; drawItem() makes the same
    // choice.
    if (theme.get() && !isBar()) {
        measureThemed(node, theme.get(), dc, item);
        // The item is drawn themed or classic by the window that paints the open menu, which
        // may not have the theme the measuring window has: it gets the room of either, or
        // the classic drawing cuts the title and the tab word short.
        if (node->getKind() != SEPARATOR)
            item.itemWidth = std::max<UINT>(item.itemWidth, static_cast<UINT>(classicItemWidth(node, dc)));
        SelectObject(dc, old);
        return;
    }
    SIZE title = textSize(dc, withoutMnemonic(node->getTitle()));
    item.itemWidth = static_cast<UINT>(classicItemWidth(node, dc));
    SelectObject(dc, old);
    // Short text gets a fixed 20 and taller text its height plus 4: 15 gives 20, 18 gives 22.
    item.itemHeight = static_cast<UINT>(title.cy < 17 ? 20 : title.cy + 4);
}

// Takes the theme from the window behind the DC, and falls back to classic drawing for a bar or
// when there is no theme.
void afMenu::drawItem(afMenuNode* node, afCanvas& canvas, const DRAWITEMSTRUCT& item) {
    HDC dc = canvas.getDC();
    MenuTheme theme(WindowFromDC(dc));
    if (theme.get() && !isBar()) {
        HGDIOBJ font = SelectObject(dc, menuFont());
        drawThemed(node, theme.get(), dc, item);
        SelectObject(dc, font);
        return;
    }
    RECT rect = item.rcItem;
    bool disabled = (item.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    bool hot = (item.itemState & (ODS_SELECTED | ODS_FOCUS | ODS_HOTLIGHT)) != 0;
    COLORREF background;
    COLORREF foreground;
    // Disabled is tested before hot, so a greyed entry under the pointer does not light up here.
    if (disabled) {
        background = GetSysColor(COLOR_MENU);
        foreground = GetSysColor(COLOR_GRAYTEXT);
    } else if (hot) {
        background = paletteColor(10, COLOR_HIGHLIGHT);
        foreground = paletteColor(11, COLOR_HIGHLIGHTTEXT);
    } else {
        background = paletteColor(isBar() ? 18 : 17, COLOR_MENU);
        foreground = GetSysColor(COLOR_MENUTEXT);
    }
    // Fills the whole entry first, since the separator and the texts are drawn over it.
    canvas.fillRect(background, rect);
    if (node->getKind() == SEPARATOR) {
        RECT line = rect;
        line.top = (rect.top + rect.bottom) / 2;
        line.bottom = line.top + 2;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // Selected after the separator branch has returned, so that branch has no font to restore.
    HGDIOBJ old = SelectObject(dc, menuFont());
    std::wstring title = node->getTitle();
    // A bar entry shows just its title in the full rectangle, without insets, check mark or
    // right-hand text.
    if (isBar()) {
        UINT align = node->getIcon() ? DT_LEFT : DT_CENTER;
        canvas.drawText(title, rect, foreground, align | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        return;
    }
    // These insets and the 21 below are counted in classicItemWidth().
    rect.left += 10;
    rect.right -= 10;
    // Separators have returned by now, so this draws submenu icons. Icon and check mark use the
    // same column but never meet, because the check mark is limited to kind ITEM.
    if (node->getIcon() && node->getKind() != ITEM) {
        int size = node->getIcon()->getSize();
        DrawIconEx(dc, rect.left, (rect.top + rect.bottom - size) / 2, node->getIcon()->getHandle(), size, size, 0,
                   nullptr, DI_NORMAL);
    }
    if (node->getKind() == ITEM && static_cast<afMenuItem*>(node)->isChecked()) {
        // A square of 16 centred in the height: an entry from 0 to 20 gets it from 2 to 18.
        RECT box{rect.left, (rect.top + rect.bottom - 16) / 2, rect.left + 16, (rect.top + rect.bottom + 16) / 2};
        DrawFrameControl(dc, &box, DFC_MENU, DFCS_MENUCHECK);
    }
    RECT text = rect;
    text.left += 21;
    canvas.drawText(title, text, foreground, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (node->getKind() == ITEM) {
        afMenuItem* menuItem = static_cast<afMenuItem*>(node);
        if (const wchar_t* tab = menuItem->getTabText()) {
            SIZE size = textSize(dc, tab);
            // The icon is optional; without resources or a matching icon the word stands alone.
            const afIcon* icon = afResources::exists() ? afResources::find(afActionEventType::TAB) : nullptr;
            if (icon) {
                int iconSize = icon->getSize();
                // Counts back from the right edge: with the edge at 200, a word of 30 and an icon
                // of 16, the icon starts at 152 and ends 2 before the word.
                DrawIconEx(dc, text.right - size.cx - iconSize - 2, (text.top + text.bottom - iconSize) / 2,
                           icon->getHandle(), iconSize, iconSize, 0, nullptr, DI_NORMAL);
            }
            canvas.drawText(tab, static_cast<int>(wcslen(tab)), text, foreground, RIGHT_TEXT);
        } else if (const wchar_t* key = menuItem->getKeyText()) {
            canvas.drawText(key, static_cast<int>(wcslen(key)), text, foreground, RIGHT_TEXT);
        }
    }
    SelectObject(dc, old);
}

} // namespace corvel
