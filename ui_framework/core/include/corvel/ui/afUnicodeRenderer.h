// Paints one visual row of a laid-out line on a canvas: line and character backgrounds
// with layer colours and bars, the columns past the text, indent guides, the margin
// line and wrap marks, the text in per-character colours, and marks for spaces, tabs
// and control characters. Main thread only.
#pragma once
#include "corvel/document/ColorF.h"

#include <windows.h>

#include <climits>
#include <memory>
#include <vector>

namespace corvel {

class afCanvas;
class afUnicode;
class afUnicodeContext;
struct afUnicodeItem;
class GlyphBatch;

class afUnicodeRenderer {
public:
    // 0: control box fill; 1: control label, and the background of a row without a
    // layout; 2: marks (space dots, tab arrows, guides, margin, wrap marks) over the
    // background by its alpha; 3-6 are the editor's.
    struct Colors {
        ColorF colors[7];
    };

    struct Request {
        afCanvas* canvas = nullptr;
        int row = 0;
        int scroll = 0;   // horizontal scroll offset, added to x
        int textLeft = 0; // x of the text area
        int rowTop = 0;
        int rightClip = 0;
        // Where a caller that paints only some columns needs pixels from; what lies far
        // enough left of it is passed by width, not drawn.
        int leftClip = INT_MIN;
        int rowBottom = 0;
        RECT background{}; // the line background's rectangle
        // The colour the caller has already filled that rectangle with, if any: the row's
        // background is not filled again when it is the same.
        COLORREF backgroundFilled = CLR_INVALID;
        ColorF overlay;    // blended over every background by its alpha
        afUnicode* layout = nullptr;
        // Under Wine selecting a face costs microseconds, even the one already selected: a
        // caller that draws row after row into one DC and puts its state back once after
        // leaves the rows' face selected between them.
        bool restoreFont = true;
    };

    explicit afUnicodeRenderer(afUnicodeContext* context);
    virtual ~afUnicodeRenderer();
    afUnicodeRenderer(const afUnicodeRenderer&) = delete;
    afUnicodeRenderer& operator=(const afUnicodeRenderer&) = delete;

    void setColors(const Colors& colors) { *m_colors = colors; }
    const Colors& colors() const { return *m_colors; }
    // Whitespace is shown when any region is on.
    void setWhitespace(bool leading, bool inner, bool trailing);
    bool showsWhitespace() const { return m_showWhitespace; }
    void setMargin(int x) { m_margin = x; }
    void setShowIndentGuides(bool on) { m_showIndentGuides = on; }
    // Draws the text a piece at a time, never in batches: for the checks that hold the batches
    // to it.
    void setPlainPath(bool on) { m_plainPath = on; }

    void drawLine(const Request& request);

private:
    struct Pass;

    bool regionShown(const afUnicode& line, int i) const;
    void drawItemBackgrounds(Pass& pass, const afUnicodeItem& item, int x);
    void drawColumnsBeyond(Pass& pass, int x);
    void drawGuides(Pass& pass);
    void drawItemText(Pass& pass, const afUnicodeItem& item, int x);
    void drawItem(Pass& pass, const afUnicodeItem& item, int x);
    // The row's items between from and to (x: the first's) in groups apart; false where some
    // item's reach is not known.
    bool groupFaces(Pass& pass, int from, int to, int x);
    void drawTabArrow(Pass& pass, const afUnicodeItem& item, int x);
    void drawControlBox(Pass& pass, const afUnicodeItem& item, int x);
    void fillRun(Pass& pass, int left, int right, COLORREF background, bool hasBar, COLORREF bar, bool barRight);
    COLORREF markOver(Pass& pass, int i) const;

    afUnicodeContext* m_context; // not owned
    std::unique_ptr<Colors> m_colors;
    std::unique_ptr<GlyphBatch> m_batch; // empty between drawLine calls
    // Items of a row, from first to last in its order, whose reaches (x from left to right)
    // meet; face: the first of their faces, null if none has one (tabs, controls).
    struct FaceGroup {
        int first;
        int last;
        int left;
        int right;
        HGDIOBJ face;
    };
    // A group left for its face's turn, from one of its items at x.
    struct Later {
        size_t group;
        int from;
        int x;
    };
    std::vector<FaceGroup> m_groups; // of the row drawn
    std::vector<Later> m_later;
    bool m_plainPath = false;
    bool m_showIndentGuides = false;
    bool m_showWhitespace = false;
    bool m_leading = false;
    bool m_inner = false;
    bool m_trailing = false;
    int m_margin = 0; // pixels from the text origin; 0 = none
};

} // namespace corvel
