/*
 * Checks that rewriting sibling mirrors in one pass gives the same result as rewriting each alone.
 * makeMirrorCase draws a snippet and a list of edits; compareMirrorRewrites plays them on two
 * controllers, with EachMirrorAlone held around the calls on the plain one. After the insertion
 * and after each edit, the text and the whole span tree of both are written as lines and compared.
 * Pieces name their transformation by its place in TRANSFORMATIONS, which both the insertion and
 * the printed description look up.
 */
#include "parsercheck/MirrorRewriteComparison.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"
#include "corvel/document/Span.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "corvel/document/SpanTransformation.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace corvel {

namespace {

typedef MirrorCase::Piece Piece;

// One row of the table. The span's constructor takes the format before the pattern, the other way
// round from here.
struct Transformation {
    const wchar_t* pattern;
    const wchar_t* format;
    const wchar_t* options;
};

// Patterns that match the whole of what the edits type, a part of it or none of it ("z" is
// never typed), one that matches and leaves nothing, an empty match, and two that do not
// compile.
const Transformation TRANSFORMATIONS[] = {{L"(.+)", L"\\U$1", L""},
                                          {L"^(.)", L"\\u$1", L""},
                                          {L"a", L"b", L"g"},
                                          {L"a", L"b", L""},
                                          {L"(x)?.*", L"(?1:hasx:nox)", L""},
                                          {L"z", L"y", L""},
                                          {L".", L"", L"g"},
                                          {L"(a)|(b)", L"(?1:A:B)", L"g"},
                                          {L"^", L">", L""},
                                          {L"A+", L"[$0]", L"gi"},
                                          {L"(", L"b", L""},
                                          {L"[x", L"y", L""}};
// What fields hold and the edits type: letters the patterns look for and others, a line
// break, an accented letter and a character above U+FFFF (two units).
const wchar_t* const UNITS[] = {L"a", L"b", L"x", L"A", L"W", L" ", L"1", L"\n", L"\u00E9", L"\U0001F600"};
// insert() gives the snippet this name and snippetOf() finds it again by it.
const wchar_t* const CONTEXT_NAME = L"snippet.mirrors";

// Takes the array by reference, so a plain pointer does not compile instead of giving a wrong
// count.
template <typename T, size_t N> constexpr uint32_t countOf(T (&)[N]) {
    return static_cast<uint32_t>(N);
}

// Draws from 0 to most entries of UNITS, so the result may be empty. Where the last entry takes
// two units, the string can be twice as long as most.
std::wstring units(Choices& choices, uint32_t most) {
    std::wstring out;
    for (uint32_t n = choices.below(most + 1); n > 0; --n)
        out += UNITS[choices.below(countOf(UNITS))];
    return out;
}

Piece textPiece(const std::wstring& text) {
    Piece piece;
    piece.kind = Piece::TEXT;
    piece.text = text;
    return piece;
}

Piece mirrorPiece(Choices& choices, int32_t placeholder) {
    Piece piece;
    piece.kind = Piece::MIRROR;
    piece.placeholder = placeholder;
    // -1 stands for a plain mirror that copies its field; addPiece and describePieces test for a
    // negative number before they index the table.
    piece.transformation = choices.percent(60) ? static_cast<int32_t>(choices.below(countOf(TRANSFORMATIONS))) : -1;
    return piece;
}

// The items in an order the choices give, with a short text now and then between them.
std::vector<Piece> arrange(Choices& choices, std::vector<Piece> items) {
    // A shuffle from the back: below(i) can also return i - 1, so an item may stay where it is.
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[choices.below(static_cast<uint32_t>(i))]);
    std::vector<Piece> out;
    for (Piece& item : items) {
        // The text goes before its item, so none follows the last one. units() may come back
        // empty, and then no piece is made.
        const std::wstring text = choices.percent(50) ? units(choices, 3) : std::wstring();
        if (!text.empty())
            out.push_back(textPiece(text));
        out.push_back(std::move(item));
    }
    return out;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t unit : text) {
        if (unit == L'\n') {
            out += "\\n";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char escaped[8];
            // The mask holds the number to four digits, so escape and terminator take 7 of the 8
            // chars even where wchar_t is wider than 16 bits.
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit) & 0xFFFFu);
            out += escaped;
        }
    }
    return out;
}

// Writes a field as ${1:ab}, a plain mirror as ${1}, a transformed one as ${1/a/b/g} and a span of
// no group in double braces. A field's own text comes before its nested pieces, the order in which
// addPiece attaches them.
std::string describePieces(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& piece : pieces) {
        const std::string number = std::to_string(piece.placeholder);
        switch (piece.kind) {
        case Piece::TEXT:
            out += narrow(piece.text);
            break;
        case Piece::FIELD:
            out += "${" + number + ":" + narrow(piece.text) + describePieces(piece.pieces) + "}";
            break;
        case Piece::MIRROR:
            if (piece.transformation < 0) {
                out += "${" + number + "}";
            } else {
                const Transformation& row = TRANSFORMATIONS[piece.transformation];
                out += "${" + number + "/" + narrow(row.pattern) + "/" + narrow(row.format) + "/" +
                       narrow(row.options) + "}";
            }
            break;
        case Piece::GROUPLESS:
            out += "{{" + describePieces(piece.pieces) + "}}";
            break;
        }
    }
    return out;
}

// Tells the kind of edit from typed and count as edit() does: nothing typed gives "delete 2+3" for
// count 3 from 2, and "backspace at 2" for count 0. The numbers are those drawn, before edit()
// cuts them to the field's length.
std::string describeEdit(const MirrorCase::Edit& edit) {
    const std::string where = std::to_string(edit.from);
    const std::string range = where + "+" + std::to_string(edit.count);
    std::string out = "field " + std::to_string(edit.placeholder) + ": ";
    if (edit.typed.empty())
        return out + (edit.count > 0 ? "delete " + range : "backspace at " + where);
    if (edit.count > 0)
        return out + "replace " + range + " by \"" + narrow(edit.typed) + "\"";
    return out + "type \"" + narrow(edit.typed) + "\" at " + where;
}

// Declared ahead because fields and groupless spans hold pieces themselves, so the two functions
// call each other.
void addPieces(DocumentController* controller, SpanContext* snippet, Span* parent, const std::vector<Piece>& pieces);

void addPiece(DocumentController* controller, SpanContext* snippet, Span* parent, const Piece& piece) {
    const int32_t length = static_cast<int32_t>(piece.text.size());
    switch (piece.kind) {
    case Piece::TEXT:
        Span::attachWithText(controller, std::make_unique<Span>(L"", length), parent, -1, piece.text.c_str());
        return;
    case Piece::FIELD: {
        // The span goes to the tree by unique_ptr; the pointer returned is borrowed, for the
        // nested pieces and for setMaster.
        Span* field =
            Span::attachWithText(controller, std::make_unique<Span>(L"", length), parent, -1, piece.text.c_str());
        addPieces(controller, snippet, field, piece.pieces);
        snippet->setMaster(piece.placeholder, field);
        return;
    }
    case Piece::MIRROR: {
        std::unique_ptr<Span> mirror;
        if (piece.transformation < 0) {
            mirror = std::make_unique<Span>();
        } else {
            const Transformation& row = TRANSFORMATIONS[piece.transformation];
            mirror = std::make_unique<SpanTransformation>(row.format, row.pattern, row.options);
        }
        // No controller and no text: the mirror starts empty and writes nothing to the document.
        // Its field may come later in the pieces, so filling it has to wait for refreshMirrors in
        // insert().
        snippet->addMirror(piece.placeholder, Span::attachWithText(nullptr, std::move(mirror), parent, -1, nullptr));
        return;
    }
    case Piece::GROUPLESS:
        addPieces(controller, snippet, Span::attachWithText(controller, std::make_unique<Span>(), parent, -1, nullptr),
                  piece.pieces);
        return;
    }
}

void addPieces(DocumentController* controller, SpanContext* snippet, Span* parent, const std::vector<Piece>& pieces) {
    for (const Piece& piece : pieces)
        addPiece(controller, snippet, parent, piece);
}

// Null when the root has no child or its first child is something else, so callers have to check.
SpanContext* snippetOf(SpanBinding* binding) {
    auto* snippet = dynamic_cast<SpanContext*>(binding->getRoot()->getFirstChild());
    return snippet && snippet->getName() == CONTEXT_NAME ? snippet : nullptr;
}

// The snippet inserted as an insertion puts one in: fields and texts with their text, the
// mirrors empty and then filled from their fields; the caret's span is field 1.
void insert(const MirrorCase& made, DocumentController* controller) {
    // Replaces the whole text, so the outcome does not hang on what an earlier case left in the
    // controller.
    controller->setText(made.before + made.after);
    controller->getDocument()->clearUndoHistory();
    controller->beginEdit(DocumentController::EDIT_WRITE);
    SpanBinding* binding = controller->getSpanBinding();
    // Old spans go first, which leaves the snippet as the root's first child, where snippetOf()
    // looks for it.
    binding->getRoot()->removeAllChildren();
    SpanContext* snippet = Span::attachWithText(controller, std::make_unique<SpanContext>(CONTEXT_NAME, binding, 0),
                                                binding->getRoot(), static_cast<int32_t>(made.before.size()), nullptr);
    addPieces(controller, snippet, snippet, made.pieces);
    // Has to follow addPieces: the pieces are shuffled, so a mirror can stand ahead of the field
    // it copies.
    snippet->refreshMirrors(controller);
    if (Span* field = snippet->getIndexedChild(1))
        binding->setSpan(field);
    controller->endChangeBatch();
    controller->endEdit();
}

// Replays one edit on one controller, working out the offsets from that controller's own field. If
// the snippet or the field is gone, nothing is changed, but the batch and the edit are still
// closed.
void edit(const MirrorCase::Edit& edit, DocumentController* controller) {
    controller->beginEdit(DocumentController::EDIT_WRITE);
    SpanBinding* binding = controller->getSpanBinding();
    SpanContext* snippet = snippetOf(binding);
    if (Span* field = snippet ? snippet->getIndexedChild(edit.placeholder) : nullptr) {
        // Fields, texts and mirrors can touch, and an offset on their border does not tell which
        // span is meant, so the field is set as well.
        binding->setSpan(field);
        // Earlier edits may have shortened the field. With length 3, from 5 and count 2 become 3
        // and 0, so what was drawn as a deletion turns into a backspace at the field's end.
        const int32_t from = std::min(edit.from, field->getLength());
        const int32_t count = std::min(edit.count, field->getLength() - from);
        const int32_t start = field->getStart() + from;
        controller->getSelection()->selectOffsets(start, start + count, Selection::ID_NORMAL);
        if (!edit.typed.empty())
            controller->insertString(edit.typed);
        else if (count > 0 || from > 0)
            controller->deleteBackwardOrSelection(-1);
    }
    controller->endChangeBatch();
    controller->endEdit();
}

// The indent shows the depth, so the same spans nested in another way give different lines.
void describeSpans(const Span* span, int depth, std::vector<std::string>& lines) {
    lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + narrow(span->getClassName()) + " " +
                    std::to_string(span->getStart()) + "+" + std::to_string(span->getLength()) + " placeholder " +
                    std::to_string(span->getPlaceholder()));
    for (const Span* child = span->getFirstChild(); child; child = child->getNextSibling())
        describeSpans(child, depth + 1, lines);
}

// The text, then every span in pre-order, a line each.
std::vector<std::string> stateOf(DocumentController* controller) {
    std::wstring text;
    controller->getAllText(text);
    std::vector<std::string> lines{"text \"" + narrow(text) + "\""};
    describeSpans(controller->getSpanBinding()->getRoot(), 0, lines);
    controller->endChangeBatch();
    return lines;
}

// Goes on to the longer of the two lists, so a span that one side lacks is reported against
// "(nothing)". The text is the first line and is therefore reported ahead of any span.
std::string difference(DocumentController* onePass, DocumentController* plain) {
    const std::vector<std::string> fast = stateOf(onePass);
    const std::vector<std::string> slow = stateOf(plain);
    for (size_t i = 0; i < std::max(fast.size(), slow.size()); ++i) {
        const std::string a = i < fast.size() ? fast[i] : "(nothing)";
        const std::string b = i < slow.size() ? slow[i] : "(nothing)";
        if (a != b)
            return "in one pass: " + a + "\n   each alone: " + b + "\n";
    }
    return std::string();
}

// Each mirror rewrites itself while one lives; the program never turns the pass off.
class EachMirrorAlone {
public:
    // The switch is static and so holds for both controllers; keep the object's scope to the calls
    // on the plain one. The destructor sets true rather than the earlier value, so a nested one
    // would turn the pass on again too soon.
    EachMirrorAlone() { Span::s_siblingMirrorsInOnePass = false; }
    ~EachMirrorAlone() { Span::s_siblingMirrorsInOnePass = true; }
    EachMirrorAlone(const EachMirrorAlone&) = delete;
    EachMirrorAlone& operator=(const EachMirrorAlone&) = delete;
};

} // namespace

// The text before, the snippet and the text after stand on the first line, then one indented line
// for each edit.
std::string MirrorCase::describe() const {
    std::string out = "\"" + narrow(before) + "\" " + describePieces(pieces) + " \"" + narrow(after) + "\"\n";
    for (const Edit& edit : edits)
        out += "  " + describeEdit(edit) + "\n";
    return out;
}

// The order of the draws is part of a case: adding, dropping or moving one changes what an
// existing seed or byte string makes.
MirrorCase makeMirrorCase(Choices& choices) {
    MirrorCase made;
    made.before = units(choices, 3);
    made.after = units(choices, 3);
    // Half the cases keep every mirror of 1 beside the others, where the one-pass rewrite
    // takes them; the rest put some into a span of no group or into field 2, where it does
    // not, and field 2's own mirrors are rewritten from inside the update of field 1's.
    const uint32_t layout = choices.below(4);
    // Layout 3 needs field 2 to hold its mirrors, so it gets one without a draw; the others get
    // one in a quarter of cases. That is 1/4 + 3/4 * 1/4, or 7 cases in 16.
    const bool secondField = layout == 3 || choices.percent(25);
    std::vector<Piece> top, groupless, inSecond;
    Piece field;
    field.kind = Piece::FIELD;
    field.placeholder = 1;
    field.text = units(choices, 5);
    top.push_back(field);
    // One to six mirrors of field 1. In layouts 2 and 3 each goes to the other place with a chance
    // of 40 in 100, so that place may also end up with none.
    for (uint32_t n = 1 + choices.below(6); n > 0; --n) {
        Piece mirror = mirrorPiece(choices, 1);
        if (layout == 2 && choices.percent(40))
            groupless.push_back(mirror);
        else if (layout == 3 && choices.percent(40))
            inSecond.push_back(mirror);
        else
            top.push_back(mirror);
    }
    // Layout 2 may have put no mirror aside, and then no empty span is made.
    if (!groupless.empty()) {
        Piece span;
        span.kind = Piece::GROUPLESS;
        span.pieces = arrange(choices, groupless);
        top.push_back(span);
    }
    if (secondField) {
        Piece second;
        second.kind = Piece::FIELD;
        second.placeholder = 2;
        // Field 2 gets no text of its own, just the mirrors of 1 put aside and the texts between
        // them. Without any it starts empty.
        second.pieces = arrange(choices, inSecond);
        top.push_back(second);
        for (uint32_t n = choices.below(3); n > 0; --n)
            top.push_back(mirrorPiece(choices, 2));
    }
    // Shuffles the fields along with the mirrors, so mirrors come both before and after their
    // field.
    made.pieces = arrange(choices, top);
    for (uint32_t n = 1 + choices.below(12); n > 0; --n) {
        MirrorCase::Edit step;
        step.placeholder = secondField && choices.percent(15) ? 2 : 1;
        // From 0 to 7, which may lie past the field's end; edit() cuts it when the length is
        // known.
        step.from = static_cast<int32_t>(choices.below(8));
        switch (choices.below(3)) {
        case 0:
            // The first unit is taken outright because units() may return nothing, and an edit
            // with nothing typed would be played as a deletion.
            step.typed = UNITS[choices.below(countOf(UNITS))] + units(choices, 3);
            break;
        case 1:
            // From 0 to 3 with nothing typed: 0 is a backspace, more is a deletion of a selection.
            step.count = static_cast<int32_t>(choices.below(4));
            break;
        default:
            // At least 1, so this is a replacement as long as the field reaches past from.
            step.count = 1 + static_cast<int32_t>(choices.below(4));
            step.typed = UNITS[choices.below(countOf(UNITS))] + units(choices, 3);
            break;
        }
        made.edits.push_back(step);
    }
    return made;
}

// Returns an empty string when both agree throughout. It stops at the first difference, since
// later edits would start from states that already differ.
std::string compareMirrorRewrites(const MirrorCase& made, DocumentController* onePass, DocumentController* plain) {
    insert(made, onePass);
    {
        // The inner block ends the switch-off before the states are read and before the next step
        // on the other controller.
        EachMirrorAlone alone;
        insert(made, plain);
    }
    std::string found = difference(onePass, plain);
    if (!found.empty())
        return "once the snippet is in\n" + found;
    // Both controllers take the step before they are compared, so the report names the edit after
    // which they first differ.
    for (const MirrorCase::Edit& step : made.edits) {
        edit(step, onePass);
        {
            EachMirrorAlone alone;
            edit(step, plain);
        }
        found = difference(onePass, plain);
        if (!found.empty())
            return "after " + describeEdit(step) + "\n" + found;
    }
    return std::string();
}

} // namespace corvel
