#include "corvel/ui/afUnicode.h"

#include "ControlLabel.h"
#include "ShapeMemory.h"
#include "SimpleScriptItemizer.h"
#include "Surrogates.h"
#include "corvel/ui/BreakMemory.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"
#include "corvel/ui/afUnicodeMerge.h"
#include "zem/base/CharClass.h"
#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr uint32_t UI_LOG_SOURCE = 0x629B9E5Bu;
constexpr int MAX_BREAK_RUN = 32768; // ScriptBreak and merging never see longer items
constexpr int MAX_GLYPHS = 0xFFFF;

int glyphCapacity(int length) { return length * 3 / 2 + 16; }

// The layout's DC with the item's font in it, through which the shaper and the placer read
// the font's tables. It is selected only when another is: under Wine a select costs
// microseconds even of the face already there.
HDC fontDC(afUnicodeContext& context, const afUnicodeItem& item) {
    HDC dc = context.memoryDC();
    if (GetCurrentObject(dc, OBJ_FONT) != item.font->handle())
        SelectObject(dc, item.font->handle());
    return dc;
}

} // namespace

afUnicode::afUnicode() { reset(); }

void afUnicode::reset() {
    m_text.clear();
    m_cells.clear();
    m_logicalLength = 0;
    m_indent = 0;
    m_leadingEnd = 0;
    m_trailingStart = 0;
    m_windowStart = 0;
    m_windowX = 0;
    m_windowRow = 0;
    m_windowEndsLine = true;
    m_givenRowStarts.clear();
    m_restyle = 1;
}

bool afUnicode::process(afUnicodeContext& context) {
    const int length = static_cast<int>(m_text.size());
    if (static_cast<size_t>(length) > m_cells.size()) {
        zem::logMessage(1, UI_LOG_SOURCE,
                        L"afUnicode::process: Text and style data lengths are not compatible. T=%d > S=%d\n", length,
                        static_cast<int>(m_cells.size()));
        return false;
    }
    m_context = &context;
    context.setCurrentLine(this);
    m_attrs.assign(length, 0);
    m_clusters.resize(length);
    m_logicalWidths.resize(length);
    const int glyphs = glyphCapacity(length);
    m_glyphs.resize(glyphs);
    m_visattrs.assign(glyphs, SCRIPT_VISATTR{});
    m_offsets.assign(glyphs, GOFFSET{});
    m_advances.resize(glyphs);
    m_glyphCount = 0;
    m_lineWidth = 0;
    m_widestRow = 0;
    m_items.clear();
    m_visualOrder.clear();
    m_rowEnds.clear();
    m_rowWidths.clear();

    std::vector<SCRIPT_ITEM>& itemizerItems = m_itemizerItems;
    if (length > 0 && itemize(context, &itemizerItems)) {
        merge(context, &itemizerItems);
        splitRuns(context, itemizerItems);
        buildItems(context);
    }
    if (!m_items.empty()) {
        m_rowEnds.push_back(static_cast<int32_t>(m_items.size()) - 1);
        orderRows();
        m_rowEnds.clear();
        setSpecialWidths(context);
    }
    wrapRows(context);
    context.setCurrentLine(nullptr);
    return true;
}

bool afUnicode::itemize(afUnicodeContext& context, std::vector<SCRIPT_ITEM>* out) {
    SimpleScriptItemizer* simple = m_plainPath ? nullptr : context.simpleScriptItemizer();
    if (simple && !SimpleScriptItemizer::takes(m_text))
        simple = nullptr;
    if (simple)
        simple->itemize(m_text, out);
    else if (!itemizeText(context, out))
        return false;
    const int length = static_cast<int>(m_text.size());
    // Break data per item; an item longer than ScriptBreak takes is cut at a character stop.
    for (size_t i = 0; i + 1 < out->size(); ++i) {
        int start = (*out)[i].iCharPos;
        int itemLength = (*out)[i + 1].iCharPos - start;
        int breakLength = std::min(itemLength, MAX_BREAK_RUN);
        if (simple)
            simple->breakItem(m_text.data() + start, breakLength, m_attrs.data() + start);
        else
            breakItem(context, (*out)[i].a, start, breakLength);
        if (itemLength <= MAX_BREAK_RUN)
            continue;
        int cut = MAX_BREAK_RUN;
        for (int at = MAX_BREAK_RUN - 1; at >= 1; --at) {
            if (m_attrs[start + at] & CHAR_STOP) {
                cut = at;
                break;
            }
        }
        SCRIPT_ITEM rest = (*out)[i];
        rest.iCharPos = start + cut;
        out->insert(out->begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
    }
    // A caret stop never falls between the halves of a surrogate pair.
    for (int i = 1; i < length; ++i) {
        if (isLowSurrogate(m_text[i]) && isHighSurrogate(m_text[i - 1]))
            m_attrs[i] &= static_cast<uint8_t>(~(CHAR_STOP | WORD_STOP | SOFT_BREAK));
    }
    return true;
}

void afUnicode::breakItem(afUnicodeContext& context, const SCRIPT_ANALYSIS& analysis, int start, int count) {
    const wchar_t* units = m_text.data() + start;
    uint8_t* attrs = m_attrs.data() + start;
    BreakMemory* memory = m_plainPath || !context.breakMemoryOn() ? nullptr : &context.breakMemory();
    if (const std::vector<uint8_t>* kept = memory ? memory->find(analysis, units, count) : nullptr) {
        std::copy(kept->begin(), kept->end(), attrs);
        return;
    }
    if (SUCCEEDED(ScriptBreak(units, count, &analysis, reinterpret_cast<SCRIPT_LOGATTR*>(attrs))) && memory)
        memory->keep(analysis, units, count, std::vector<uint8_t>(attrs, attrs + count));
}

bool afUnicode::itemizeText(afUnicodeContext& context, std::vector<SCRIPT_ITEM>* out) {
    const int length = static_cast<int>(m_text.size());
    // After a lone first half of a surrogate pair, however far, the system's itemizer (as Wine
    // has it) put a mark or a joiner in an item apart from its letter, where a window of a long
    // line that starts after the half keeps them together: the itemizer is shown a lone second
    // half there instead, which it takes as a unit alone.
    const wchar_t* units = m_text.data();
    for (int i = 0; i < length; ++i) {
        if (!isHighSurrogate(m_text[i]))
            continue;
        if (i + 1 < length && isLowSurrogate(m_text[i + 1])) {
            ++i;
            continue;
        }
        if (units == m_text.data()) {
            m_itemized.assign(m_text);
            units = m_itemized.data();
        }
        m_itemized[i] = 0xDC00;
    }
    // Room for an item per character: an itemizer short of room does its work again with
    // more, and a window of a long line took a dozen tries.
    int maxItems = std::max(6, length + 1);
    int count = 0;
    for (;;) {
        out->resize(maxItems + 1);
        HRESULT result =
            ScriptItemize(units, length, maxItems, context.scriptControl(), context.scriptState(), out->data(), &count);
        if (result == E_OUTOFMEMORY) {
            maxItems *= 2;
            continue;
        }
        if (FAILED(result)) {
            zem::logMessage(1, UI_LOG_SOURCE, L"afUnicode::process: Itemizing failed (0x%08x).\n",
                            static_cast<unsigned>(result));
            out->clear();
            return false;
        }
        break;
    }
    out->resize(count + 1); // the last entry is the end sentinel
    return true;
}

void afUnicode::merge(afUnicodeContext& context, std::vector<SCRIPT_ITEM>* items) {
    if (items->empty())
        return;
    if (items->size() == 1) {
        zem::logMessage(1, UI_LOG_SOURCE, L"afUnicode::merge(): Invalid items passed.\n");
        return;
    }
    mergeItemPairs(*items, [&context](const SCRIPT_ITEM& previous, const SCRIPT_ITEM& current, int combined) {
        return combined < 0x8000 && !context.isComplexScript(previous.a.eScript) &&
               !context.isComplexScript(current.a.eScript) &&
               previous.a.s.uBidiLevel == current.a.s.uBidiLevel;
    });
}

void afUnicode::splitRuns(afUnicodeContext& context, const std::vector<SCRIPT_ITEM>& itemizerItems) {
    afUnicodeFontFamily* family = context.fontFamily();
    afUnicodeFontManager* fonts = context.fontManager();
    uint16_t previousWordClass = 0;
    for (size_t k = 0; k + 1 < itemizerItems.size(); ++k) {
        const SCRIPT_ITEM& source = itemizerItems[k];
        const int end = itemizerItems[k + 1].iCharPos;
        unsigned previousVariant = 0;
        int previousSlot = -1;
        uint8_t previousKind = afUnicodeItem::TEXT;
        for (int i = source.iCharPos; i < end;) {
            int units = 1;
            const uint32_t codePoint = characterAt(m_text.data(), i, end, &units);
            uint8_t kind = afUnicodeItem::TEXT;
            if (codePoint == 9)
                kind = afUnicodeItem::TAB;
            else if (codePoint == 10 || codePoint == 13)
                kind = afUnicodeItem::LINE_BREAK;
            else if (codePoint < 32)
                kind = afUnicodeItem::CONTROL;
            // A control is a character of its own, whatever stands beside it: the system's
            // breaker (as Wine has it) gave one inside an item no stop before it.
            if (kind == afUnicodeItem::CONTROL) {
                m_attrs[i] |= CHAR_STOP;
                if (i + 1 < static_cast<int>(m_text.size()))
                    m_attrs[i + 1] |= CHAR_STOP;
            }

            uint16_t wordClass = zem::getCharFlags(m_text[i]) & 0x88;
            if (wordClass && previousWordClass && wordClass == previousWordClass) {
                m_attrs[i] &= static_cast<uint8_t>(~WORD_STOP);
            } else {
                m_attrs[i] |= WORD_STOP;
                previousWordClass = wordClass;
            }

            unsigned variant = 0;
            int slot = afUnicodeFontGroup::PRIMARY_SLOT;
            if (kind == afUnicodeItem::TAB)
                m_attrs[i] |= WHITE_SPACE;
            if (kind == afUnicodeItem::TEXT || kind == afUnicodeItem::LINE_BREAK) {
                variant = context.styleFor(m_cells[i].styleId).flags & 0xF;
                slot = family ? fonts->slotForChar(family->group(variant), codePoint) : 1;
            }
            bool opens = i == source.iCharPos || variant != previousVariant || slot != previousSlot ||
                         kind != afUnicodeItem::TEXT || previousKind != afUnicodeItem::TEXT;
            if (opens) {
                afUnicodeItem run;
                run.analysis = source.a;
                run.analysis.eScript = SCRIPT_UNDEFINED;
                if (i != source.iCharPos) {
                    m_items.back().analysis.fLinkAfter = 0;
                    run.analysis.fLinkBefore = 0;
                }
                // The itemizer gives a tab and the blanks after it one item of the control
                // script, whose shaping gives every glyph no width: text split from such an
                // item is shaped as plain text, or "\t  x" would draw x at the tab stop.
                run.itemizerScript = kind == afUnicodeItem::TEXT && context.isControlScript(source.a.eScript)
                                         ? static_cast<WORD>(SCRIPT_UNDEFINED)
                                         : source.a.eScript;
                run.kind = kind;
                run.firstChar = i;
                if (family)
                    run.font = fonts->fontForSlot(family->group(variant), static_cast<uint8_t>(slot),
                                                  context.memoryDC());
                else
                    run.font = fonts->defaultFont();
                m_items.push_back(run);
            }
            previousVariant = variant;
            previousSlot = slot;
            previousKind = kind;
            i += units;
        }
    }
    for (size_t r = 0; r < m_items.size(); ++r) {
        int next = r + 1 < m_items.size() ? m_items[r + 1].firstChar : static_cast<int>(m_text.size());
        m_items[r].charCount = next - m_items[r].firstChar;
    }
}

void afUnicode::buildItems(afUnicodeContext& context) {
    size_t built = 0;
    for (; built < m_items.size(); ++built) {
        afUnicodeItem& item = m_items[built];
        item.analysis.eScript = item.itemizerScript;
        const SCRIPT_ANALYSIS asked = item.analysis;
        if (recallShape(item, asked))
            continue;
        bool shapedAsGiven = true;
        // A script the font was found to lack goes the way its failure leads, told once.
        const bool lacking = !m_plainPath && item.font->lacksScript(item.analysis.eScript);
        if (lacking || !shapeItem(context, item, m_text.data() + item.firstChar)) {
            shapedAsGiven = false;
            if (!lacking)
                zem::logMessage(1, UI_LOG_SOURCE,
                                L"afUnicode::buildItem(): Shaping failed. Disabling shaping and starting again.\n");
            item.analysis.eScript = SCRIPT_UNDEFINED;
            std::wstring plain = m_text.substr(item.firstChar, item.charCount);
            for (wchar_t& c : plain) {
                if (isHighSurrogate(c) || isLowSurrogate(c))
                    c = 0xFFFD;
            }
            if (!shapeItem(context, item, plain.data()))
                break;
        }
        if (m_offsets.size() < static_cast<size_t>(m_glyphCount)) {
            m_offsets.resize(m_glyphCount);
            m_advances.resize(m_glyphCount);
        }
        if (!placeItem(context, item))
            break;
        if (shapedAsGiven)
            keepShape(item, asked);
    }
    // The line is drawn as far as it was built.
    m_items.resize(built);
    placeMarks();
}

void afUnicode::placeMarks() {
    // Wine leaves a combining mark at the pen after its letter, unmoved: a face whose marks
    // are drawn forward from the pen (one that places them by anchors, as the face a mark
    // falls back to often is) showed every mark over the next letter. Such a mark is centred
    // over the letter before it, in its item or the one before; a mark the placement moved,
    // or one drawn back over its letter, stays.
    int letter = 0; // the advance of the last glyph with one, left to right; 0: none
    for (const afUnicodeItem& item : m_items) {
        if (item.kind != afUnicodeItem::TEXT || item.analysis.fRTL) {
            letter = 0;
            continue;
        }
        for (int g = item.firstGlyph; g < item.firstGlyph + item.glyphCount; ++g) {
            if (m_advances[g] != 0) {
                letter = m_advances[g];
                continue;
            }
            ABC abc{};
            if (letter > 0 && m_offsets[g].du == 0 && m_offsets[g].dv == 0 &&
                item.font->glyphWidths(m_glyphs[g], abc) && abc.abcA >= 0)
                m_offsets[g].du = -(letter + static_cast<int>(abc.abcB)) / 2 - abc.abcA;
        }
    }
}

bool afUnicode::shapeItem(afUnicodeContext& context, afUnicodeItem& item, const wchar_t* chars) {
    item.analysis.fLogicalOrder = 1;
    item.firstGlyph = m_glyphCount;
    // Wine shapes a complex script without some of the font's substitutions when given no DC
    // once its cache is made: an Arabic letter standing alone took the face's form for it the
    // first time a face shaped it and its plain form after. Such items always get the DC.
    const bool complex = context.isComplexScript(item.analysis.eScript);
    HDC dc = complex ? fontDC(context, item) : nullptr;
    bool triedDC = complex;
    // Room for the item's own glyphs, not for the rest of the line: the shaper clears as many
    // as it is offered, which for every item of a line of 100,000 units made a paste of such a
    // line take minutes.
    int want = std::min(glyphCapacity(item.charCount), MAX_GLYPHS);
    for (;;) {
        int maxGlyphs = std::min(static_cast<int>(m_glyphs.size()) - item.firstGlyph, want);
        int count = 0;
        HRESULT result = ScriptShape(dc, item.font->scriptCache(), chars, item.charCount, maxGlyphs, &item.analysis,
                                     m_glyphs.data() + item.firstGlyph, m_clusters.data() + item.firstChar,
                                     m_visattrs.data() + item.firstGlyph, &count);
        if (result == E_INVALIDARG) {
            zem::logMessage(1, UI_LOG_SOURCE,
                            L"afUnicode::shapeItem(): Too much glyphs for shaping, we cannot shape this item run.\n");
            return false;
        }
        if (result == E_OUTOFMEMORY) {
            if (maxGlyphs >= MAX_GLYPHS)
                return false;
            want = std::min(std::max(want, maxGlyphs) * 2, MAX_GLYPHS);
            const size_t needed = static_cast<size_t>(item.firstGlyph) + want;
            if (m_glyphs.size() < needed) {
                m_glyphs.resize(needed);
                m_visattrs.resize(needed, SCRIPT_VISATTR{});
                m_offsets.resize(needed, GOFFSET{});
                m_advances.resize(needed);
            }
            continue;
        }
        if (result == E_PENDING) {
            if (triedDC)
                return false;
            triedDC = true;
            dc = fontDC(context, item);
            continue;
        }
        if (result == USP_E_SCRIPT_NOT_IN_FONT && dc)
            item.font->markLacking(item.analysis.eScript);
        if (FAILED(result))
            return false;
        item.glyphCount = count;
        m_glyphCount += count;
        return true;
    }
}

bool afUnicode::shapeKept(const afUnicodeItem& item) const {
    // Short items, of complex scripts too: a complex script is always shaped through the DC,
    // so its shape follows from the font, the analysis (its joins to the items beside it among
    // them) and the text as a simple one's does. A page of Arabic prose is two thousand items,
    // words and the blanks between them, a few hundred words over and over.
    return !m_plainPath && item.kind == afUnicodeItem::TEXT && item.charCount <= ShapeMemory::MOST_UNITS;
}

bool afUnicode::recallShape(afUnicodeItem& item, const SCRIPT_ANALYSIS& asked) {
    if (!shapeKept(item))
        return false;
    const ShapeMemory::Shape* shape = item.font->shapes().find(asked, m_text.data() + item.firstChar, item.charCount);
    if (!shape)
        return false;
    const int count = static_cast<int>(shape->glyphs.size());
    const size_t needed = static_cast<size_t>(m_glyphCount) + count;
    if (m_glyphs.size() < needed) {
        m_glyphs.resize(needed);
        m_visattrs.resize(needed, SCRIPT_VISATTR{});
    }
    if (m_offsets.size() < needed) {
        m_offsets.resize(needed, GOFFSET{});
        m_advances.resize(needed);
    }
    item.analysis = shape->analysis;
    item.firstGlyph = m_glyphCount;
    item.glyphCount = count;
    std::copy(shape->clusters.begin(), shape->clusters.end(), m_clusters.begin() + item.firstChar);
    std::copy(shape->glyphs.begin(), shape->glyphs.end(), m_glyphs.begin() + item.firstGlyph);
    std::copy(shape->visattrs.begin(), shape->visattrs.end(), m_visattrs.begin() + item.firstGlyph);
    std::copy(shape->advances.begin(), shape->advances.end(), m_advances.begin() + item.firstGlyph);
    std::copy(shape->offsets.begin(), shape->offsets.end(), m_offsets.begin() + item.firstGlyph);
    int width = 0;
    for (int advance : shape->advances)
        width += advance;
    item.width = width;
    m_glyphCount += count;
    return true;
}

void afUnicode::keepShape(const afUnicodeItem& item, const SCRIPT_ANALYSIS& asked) {
    if (!shapeKept(item))
        return;
    ShapeMemory::Shape shape;
    shape.analysis = item.analysis;
    const WORD* clusters = m_clusters.data() + item.firstChar;
    shape.clusters.assign(clusters, clusters + item.charCount);
    const int first = item.firstGlyph;
    const int end = first + item.glyphCount;
    shape.glyphs.assign(m_glyphs.begin() + first, m_glyphs.begin() + end);
    shape.visattrs.assign(m_visattrs.begin() + first, m_visattrs.begin() + end);
    shape.advances.assign(m_advances.begin() + first, m_advances.begin() + end);
    shape.offsets.assign(m_offsets.begin() + first, m_offsets.begin() + end);
    item.font->shapes().keep(asked, m_text.data() + item.firstChar, item.charCount, std::move(shape));
}

bool afUnicode::placeItem(afUnicodeContext& context, afUnicodeItem& item) {
    ABC abc{};
    auto place = [&](HDC dc) {
        return ScriptPlace(dc, item.font->scriptCache(), m_glyphs.data() + item.firstGlyph, item.glyphCount,
                           m_visattrs.data() + item.firstGlyph, &item.analysis, m_advances.data() + item.firstGlyph,
                           m_offsets.data() + item.firstGlyph, &abc);
    };
    // As in shaping: a complex script's positioning tables are read through the DC.
    HDC dc = context.isComplexScript(item.analysis.eScript) ? fontDC(context, item) : nullptr;
    HRESULT result = place(dc);
    if (result == E_PENDING && !dc)
        result = place(fontDC(context, item));
    if (FAILED(result))
        return false;
    // The advances, not the ABC width: Wine moves glyphs by the kerning of their pairs in the
    // advances alone, and an item as wide as its glyphs unkerned ended a pixel past where its
    // last character did, so the caret stood apart at the end of the item and at the start of
    // the next. Where the two agree, as they do on Windows, this is the same width.
    int width = 0;
    for (int i = 0; i < item.glyphCount; ++i)
        width += m_advances[item.firstGlyph + i];
    item.width = width;
    return true;
}

void afUnicode::setSpecialWidths(afUnicodeContext& context) {
    const int tabUnit = std::max(1, context.tabWidth() * context.spaceWidth());
    int x = 0;
    for (int32_t index : m_visualOrder) {
        afUnicodeItem& item = m_items[index];
        int width = item.width;
        if (item.kind == afUnicodeItem::TAB) {
            width = tabUnit - ((x + m_windowX) % tabUnit);
            m_text[item.firstChar] = L' ';
        } else if (item.kind == afUnicodeItem::LINE_BREAK) {
            width = context.spaceWidth();
            m_attrs[item.firstChar] |= WHITE_SPACE;
        } else if (item.kind == afUnicodeItem::CONTROL) {
            std::wstring label = controlLabel(m_text[item.firstChar]);
            HDC dc = context.memoryDC();
            HGDIOBJ previous = SelectObject(dc, item.font->handle());
            SIZE extent{};
            GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &extent);
            SelectObject(dc, previous);
            width = extent.cx + 4;
        }
        if (item.kind != afUnicodeItem::TEXT) {
            item.width = width;
            for (int g = 0; g < item.glyphCount; ++g)
                m_advances[item.firstGlyph + g] = g == 0 ? width : 0;
        }
        x += item.width;
    }
    m_lineWidth = 0;
    for (const afUnicodeItem& item : m_items)
        m_lineWidth += item.width;
}

void afUnicode::orderRows() {
    m_visualOrder.assign(m_items.size(), 0);
    std::vector<BYTE> levels;
    std::vector<int> visualToLogical;
    std::vector<int> ordered;
    int first = 0;
    for (int32_t last : m_rowEnds) {
        ordered.clear();
        levels.clear();
        for (int i = first; i <= last; ++i) {
            if (m_items[i].kind == afUnicodeItem::LINE_BREAK)
                continue;
            ordered.push_back(i);
            levels.push_back(static_cast<BYTE>(m_items[i].analysis.s.uBidiLevel));
        }
        visualToLogical.assign(levels.size(), 0);
        if (!levels.empty() &&
            FAILED(ScriptLayout(static_cast<int>(levels.size()), levels.data(), visualToLogical.data(), nullptr))) {
            for (size_t v = 0; v < visualToLogical.size(); ++v)
                visualToLogical[v] = static_cast<int>(v);
        }
        // Line breaks keep their own place; the other positions take the visual order.
        size_t next = 0;
        for (int i = first; i <= last; ++i) {
            if (m_items[i].kind == afUnicodeItem::LINE_BREAK)
                m_visualOrder[i] = i;
            else
                m_visualOrder[i] = ordered[visualToLogical[next++]];
        }
        first = last + 1;
    }
}

const int* afUnicode::getLogicalWidths(size_t index) {
    afUnicodeItem& item = m_items[index];
    if (!(item.flags & afUnicodeItem::LOGICAL_WIDTHS)) {
        HRESULT result = ScriptGetLogicalWidths(&item.analysis, item.charCount, item.glyphCount,
                                                m_advances.data() + item.firstGlyph,
                                                m_clusters.data() + item.firstChar,
                                                m_visattrs.data() + item.firstGlyph,
                                                m_logicalWidths.data() + item.firstChar);
        if (FAILED(result)) {
            zem::logMessage(1, UI_LOG_SOURCE,
                            L"afUnicodeItem::getLogicalWidths(): Cannot get logical glyph widths for the item.");
            std::fill_n(m_logicalWidths.begin() + item.firstChar, item.charCount, 0);
        } else {
            keepClusterAdvances(item);
        }
        item.flags |= afUnicodeItem::LOGICAL_WIDTHS;
    }
    return m_logicalWidths.data() + item.firstChar;
}

// Wine splits a cluster's advance evenly among its characters and drops the rest: the two
// units of an emoji 21 pixels wide got 10 each. It counts no glyph before the first
// character's either (the dotted circle it puts before a doubled Thai vowel mark, as the last
// glyph of the character before or the first of the item), nor the second glyph of a single
// character's. A row ending inside an item then fitted more than its glyphs take, and the
// part of the item split off after the row's end took the pixels the part before it lost.
// The rest goes to the cluster's first character, the glyphs before the first cluster to the
// first character, so that an item is as wide as its characters.
void afUnicode::keepClusterAdvances(const afUnicodeItem& item) {
    const WORD* clusters = m_clusters.data() + item.firstChar;
    const int* advances = m_advances.data() + item.firstGlyph;
    int* widths = m_logicalWidths.data() + item.firstChar;
    for (int i = 0; i < item.charCount;) {
        int end = i + 1;
        while (end < item.charCount && clusters[end] == clusters[i])
            ++end;
        int firstGlyph = 0, lastGlyph = 0;
        clusterGlyphRange(item, i, end, &firstGlyph, &lastGlyph);
        if (firstGlyph <= lastGlyph && lastGlyph < item.glyphCount) {
            int advance = 0;
            for (int g = firstGlyph; g <= lastGlyph; ++g)
                advance += advances[g];
            int logical = 0;
            for (int c = i; c < end; ++c)
                logical += widths[c];
            if (logical < advance)
                widths[i] += advance - logical;
        }
        i = end;
    }
}

int afUnicode::itemAt(int offset) const {
    auto found = std::upper_bound(m_items.begin(), m_items.end(), offset,
                                  [](int value, const afUnicodeItem& item) { return value < item.firstChar; });
    if (found == m_items.begin())
        return 0;
    return static_cast<int>(found - m_items.begin()) - 1;
}

void afUnicode::clusterGlyphRange(const afUnicodeItem& item, int fromChar, int toChar, int* first, int* last) const {
    // Glyphs before the first character's cluster are its own, as its width has them: drawn
    // from the next cluster's, the item's pieces were drawn that much left of its carets.
    *first = fromChar == 0 ? 0 : m_clusters[item.firstChar + fromChar];
    *last = toChar < item.charCount ? m_clusters[item.firstChar + toChar] - 1 : item.glyphCount - 1;
}

} // namespace corvel
