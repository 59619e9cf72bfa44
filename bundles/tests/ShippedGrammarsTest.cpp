// The shipped C, C++ and Python grammars on short snippets: each snippet is parsed line
// by line with the state carried, as a parse job does, and chosen characters must carry
// the expected innermost scope.
#include "support/LogCapture.h"
#include "support/ShippedFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

using namespace corvel;
using namespace bundletest;

namespace {

// A character of a snippet's line: the first occurrence of `at` in the line, or, when
// `at` holds a '|', the character after the '|' in that occurrence.
struct Probe {
    // Zero-based index into the snippet's lines. It picks the line from splitLines and is also the
    // line asked of the document, so both must number lines alike. A line added in the middle of a
    // snippet shifts the index of each probe below it.
    int line;
    // A text with a bar of its own needs care, because columnOf takes out the first '|' and keeps
    // later ones. The shell probe `|a|b` thus searches for `a|b` and names the `a`. A lone `|`, as
    // on the Markdown table row `| a | b |`, becomes an empty search that matches at column 0,
    // which is where that row's first bar stands.
    const wchar_t* at;
    // Compared as a whole string, language suffix included. An enclosing scope or a shared prefix
    // does not satisfy the probe, so a scope renamed in a grammar has to be renamed here as well.
    const char* scope;
};

// One text is one document, so an early line that leaves a string or block open changes what the
// later probes see. Some snippets use this by ending with a plain declaration such as `int
// after;`, whose ordinary scope shows that the constructs before it have closed.
struct Snippet {
    // Points to a string literal, which lives as long as the program, so nothing has to own it.
    // The text has gone through C++ escaping: `\\\n` in a literal is a backslash followed by a
    // line break, which the snippet's language reads as a continued line, and `\\t` is the two
    // characters of an escape, not a tab.
    const wchar_t* text;
    // Each probe is checked by itself, so their order matters only for the order of the messages.
    // A line without a probe is still parsed and still affects the lines after it.
    std::vector<Probe> probes;
};

// Gives the lines in order and without their breaks, so that index n is line n of the parsed text.
// The result has at least one line: "a\nb" gives "a" and "b", "a\n" gives "a" and an empty line,
// and an empty text gives one empty line.
std::vector<std::wstring> splitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'\n', start);
        // The piece is end - start characters long, which leaves the break itself out. For
        // "ab\ncd" the first round has start 0 and end 2 and takes "ab"; the second has start 3,
        // finds no break and takes the rest, "cd".
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        // Tested after the push, because the text behind the last break is a line too, even when
        // it is empty.
        if (end == std::wstring::npos)
            return lines;
        // A break as the text's last character puts start at the text's length, which is as far as
        // it can go. Both calls accept that position: find reports no break and substr gives an
        // empty string.
        start = end + 1;
    }
}

// Turns a probe's text into a zero-based column, or -1 when the line does not contain it. The
// needle is taken by value because the marker is erased from it before the search. For `1F|u` on
// `long n = 0x1Fu + ...` the search text is `1Fu`, found at 11, and the offset of 2 gives column
// 13, the suffix.
int columnOf(const std::wstring& line, std::wstring needle) {
    size_t bar = needle.find(L'|');
    size_t offset = 0;
    if (bar != std::wstring::npos) {
        needle.erase(bar, 1);
        // The bar's old index is the number of characters before it, so with the bar gone it is
        // the distance from the start of the match to the character that followed the bar. Without
        // a bar the offset stays 0 and the first character of the match is meant.
        offset = bar;
    }
    // The first match wins, so a probe's text has to be long enough to pass over earlier
    // look-alikes. In `static inline int add(const int a, ...` a bare `a` would name the one in
    // `static`, while `a,` reaches the parameter.
    size_t at = line.find(needle);
    // The test for npos comes before the addition, since npos plus an offset would wrap round to a
    // small number and pass for a real column.
    return at == std::wstring::npos ? -1 : static_cast<int>(at + offset);
}

// GoogleTest builds a new fixture object for each TEST_F, so SetUp runs and the grammars are
// loaded once per test. The helpers return an AssertionResult instead of asserting themselves,
// which lets the EXPECT_TRUE that calls them print their whole list of wrong probes as one
// failure.
class ShippedGrammarsTest : public ShippedFixture {
protected:
    // Loads the grammars and turns what is logged meanwhile into failures. A problem that is only
    // logged would otherwise show up as puzzling scope mismatches, or not at all when no probe
    // touches the rule concerned.
    void SetUp() override {
        // An override replaces the base version, which GoogleTest then does not call by itself, so
        // it is called here, ahead of the loading.
        ShippedFixture::SetUp();
        // Has to exist before loadShipped runs, so that the messages of the load end up in its
        // lines. Being a local, it ends with SetUp and plays no part in the test bodies.
        zemtest::LogCapture capture(BundleManager::logSource());
        loadShipped(false);
        for (auto& line : capture.lines()) {
            // Lines of level 2 and above count as failures, lower ones are passed over.
            // ADD_FAILURE is not fatal: the loop goes on to the remaining lines and the test body
            // still runs, so a single run shows both the logged messages and the scopes that came
            // out wrong.
            if (line.level >= 2)
                ADD_FAILURE() << "logged: " << narrow(line.text);
        }
    }

    ::testing::AssertionResult scopesAre(const wchar_t* grammar, const Snippet& snippet) {
        // Null when the repository has no rule of that name. The check below keeps the dereference
        // in the parseWhole call valid and gives a message that names the grammar.
        const ParserRule* root = m_languages->getRepository()->findRule(grammar);
        if (!root)
            return ::testing::AssertionFailure() << "no rule for " << narrow(grammar);
        // A new document for each call, so that no scope or open rule of one snippet reaches the
        // next.
        Document document(nullptr);
        // The edit lock is held from before the parse until the last scope has been read. There is
        // no return between here and unlockEdit, which is what keeps the two calls paired; an
        // early return added in between would need an unlock of its own.
        document.lockEdit();
        // Kept in a flag rather than acted on at once, so that the document still gets unlocked
        // and the probes are still checked. Their results then stand beside the message that a
        // line did not parse.
        bool parsed = parseWhole(*root, grammar, snippet.text, document);
        // Split from the same text that was parsed, so a column found in one of these strings
        // applies to the document's line of the same index.
        std::vector<std::wstring> lines = splitLines(snippet.text);
        // Collects one message for each failed probe. That it stays empty is what counts as
        // success at the end.
        std::ostringstream failures;
        for (const Probe& probe : snippet.probes) {
            // The bounds test comes first, so a line number past the end of the snippet gives -1,
            // just like a text that is not found, and the vector is not indexed beyond its size.
            // The cast lets two signed numbers be compared.
            int column = probe.line < static_cast<int>(lines.size()) ? columnOf(lines[probe.line], probe.at) : -1;
            // A probe that points at nothing is reported and then skipped, as there is no column
            // to ask a scope for. A mistyped probe thus fails the test instead of passing
            // unnoticed.
            if (column < 0) {
                failures << "line " << probe.line << " has no `" << narrow(probe.at) << "`\n";
                continue;
            }
            // Asks about one character only, so a probe says nothing about the rest of its text:
            // `long long` checks just its first letter. Where a token's end matters, a second
            // probe with a marker is needed, as with `1F|u` after `0x1F`.
            const DocumentScope* scope = scopeCovering(document, probe.line, column);
            std::string actual = scope ? narrow(scope->getName()) : "<none>";
            // The message carries the column as well, which shows whether the search text hit the
            // character that was meant. When the column is right, the line's runs help to see
            // which scope took the character instead.
            if (actual != probe.scope)
                failures << "line " << probe.line << " `" << narrow(probe.at) << "` (column " << column
                         << "): " << probe.scope << " expected, " << actual << " found; runs "
                         << describeRuns(document, probe.line) << "\n";
        }
        // From here on only the flag and the collected text are used, so the document is no longer
        // needed.
        document.unlockEdit();
        if (!parsed)
            failures << "a line did not parse\n";
        // A failed parse has been written to the same stream, so this one test covers both kinds
        // of failure. The snippet is printed in front because the messages refer to its lines by
        // number, counted from 0.
        if (!failures.str().empty())
            return ::testing::AssertionFailure() << narrow(snippet.text) << "\n" << failures.str();
        return ::testing::AssertionSuccess();
    }

    // Parses a whole example file: every line must parse, and after its last line no rule
    // may stay open, so nothing in the file swallowed the lines after it.
    ::testing::AssertionResult closesEverything(const wchar_t* grammar, const wchar_t* file) {
        // The name serves twice in this method: it finds the root rule here, and at the end it is
        // the scope that must be left over.
        const ParserRule* root = m_languages->getRepository()->findRule(grammar);
        if (!root)
            return ::testing::AssertionFailure() << "no rule for " << narrow(grammar);
        // An empty text is taken as a file that could not be read, so an example file without
        // content fails here too.
        std::wstring text = exampleText(file);
        if (text.empty())
            return ::testing::AssertionFailure() << "cannot read " << narrow(file);
        Document document(nullptr);
        // Paired with unlockEdit as in scopesAre, again with no return in between; for that reason
        // the parse result is tested only after the unlock.
        document.lockEdit();
        bool parsed = parseWhole(*root, grammar, text, document);
        // Lines count from 0, so the last index is the count less one. The document's own count is
        // used, which makes the question below apply to whatever the document holds as its last
        // line.
        int32_t last = document.getLineCount() - 1;
        // Column 0 of the last line tells what is still open there: a string, comment or block
        // that began earlier and did not end would cover it with a scope of its own. An example
        // file must therefore not end in a line whose first character gets its own scope, since
        // that would look the same.
        const DocumentScope* scope = scopeCovering(document, last, 0);
        // This name and the runs below are turned into strings while the lock is held, so that
        // neither the scope pointer nor the document is needed once the lock is gone.
        std::string actual = scope ? narrow(scope->getName()) : "<none>";
        std::string runs = describeRuns(document, last);
        document.unlockEdit();
        if (!parsed)
            return ::testing::AssertionFailure() << narrow(file) << ": a line did not parse";
        if (actual != narrow(grammar))
            return ::testing::AssertionFailure() << narrow(file) << " ends inside " << actual << "; runs " << runs;
        return ::testing::AssertionSuccess();
    }

    // EXPECT_TRUE does not stop the loop, so a failure in the first snippet does not hide the
    // results of the others. Because scopesAre makes a document for each call, snippets can be
    // added or reordered without affecting one another.
    void checkAll(const wchar_t* grammar, const std::vector<Snippet>& snippets) {
        for (const Snippet& snippet : snippets)
            EXPECT_TRUE(scopesAre(grammar, snippet));
    }
};

} // namespace

// Several probes tell neighbouring characters apart. On `sizeof(int));`, which ends a call begun
// one line earlier, `))` names column 28, the end of the sizeof parentheses, and `)|)` names
// column 29, the end of the call's arguments. On `case 'a': case A + 1:` the texts `'|:` and `1|:`
// name the colons at columns 12 and 24, both case separators. The probe `1'0|00'` lands on column
// 35, a digit behind the separator, so the quote must not split the number or start a character
// literal.
TEST_F(ShippedGrammarsTest, C) {
    // The same word can expect different scopes, depending on what it stands in. `handler` is a
    // function pointer variable inside the structure but a type name in the typedef, and `code` in
    // its parameter list is plain `meta.parens.c` in the first case and `variable.parameter.c` in
    // the second. A rule for one of these forms that is widened carelessly tends to show up as a
    // failure in the snippet for the other.
    const std::vector<Snippet> snippets = {
        // Directives; a macro's body continues over an escaped line break and ends with it.
        {L"#include <stdio.h>\n"
         L"#  include \"local.h\" // note\n"
         L"#define MAX(a, b) \\\n"
         L"    ((a) > (b) ? (a) : (b))\n"
         L"int x;",
         {{0, L"#", "punctuation.definition.directive.c"},
          {0, L"include", "keyword.control.directive.include.c"},
          {0, L"stdio", "string.quoted.other.lt_gt.include.c"},
          {1, L"local", "string.quoted.double.include.c"},
          {1, L"note", "comment.line.double_slash.c"},
          {2, L"define", "keyword.control.directive.define.c"},
          {2, L"MAX", "entity.name.function.preprocessor.c"},
          {2, L"b)", "variable.parameter.preprocessor.c"},
          {2, L"\\", "constant.character.escape.line_continuation.c"},
          {3, L"(a)", "punctuation.section.parens.c"},
          {3, L"(|a)", "meta.preprocessor.macro.c"},
          {3, L"?", "keyword.operator.ternary.c"},
          {4, L"int", "storage.type.built_in.c"},
          {4, L"x", "source.c"}}},
        // Conditionals; `#if 0` hides code up to its own `#else`, nested conditionals included.
        {L"#if defined(WIN32) && __has_include(<windows.h>)\n"
         L"#if 0\n"
         L"int hidden(void);\n"
         L"#  ifdef X\n"
         L"#  endif\n"
         L"#else\n"
         L"int shown;\n"
         L"#endif /* WIN32 */",
         {{0, L"defined", "keyword.control.directive.defined.c"},
          {0, L"WIN32", "meta.preprocessor.conditional.c"},
          {0, L"&&", "keyword.operator.logical.c"},
          {0, L"windows", "string.quoted.other.lt_gt.include.c"},
          {1, L"0", "constant.numeric.decimal.c"},
          {2, L"hidden", "comment.block.preprocessor.if_branch.c"},
          {3, L"ifdef", "comment.block.preprocessor.nested.c"},
          {4, L"endif", "comment.block.preprocessor.nested.c"},
          {5, L"else", "keyword.control.directive.conditional.c"},
          {6, L"int", "storage.type.built_in.c"},
          {7, L"endif", "keyword.control.directive.conditional.c"},
          {7, L"WIN32", "comment.block.c"}}},
        {L"#pragma once\n#error \"no\" stop\n#line 12 \"x.c\"\n#undef MAX\n#warning unfinished",
         {{0, L"pragma", "keyword.control.directive.pragma.c"},
          {0, L"once", "entity.other.attribute_name.pragma.c"},
          {1, L"error", "keyword.control.directive.diagnostic.c"},
          {1, L"no", "string.quoted.double.c"},
          {1, L"stop", "string.unquoted.single.c"},
          {2, L"12", "constant.numeric.integer.decimal.c"},
          {3, L"MAX", "entity.name.function.preprocessor.c"},
          {4, L"unfinished", "string.unquoted.single.c"}}},
        // Comments: documentation blocks with their commands, a line comment continued.
        {L"/** Adds two numbers.\n"
         L" * @param a the first\n"
         L" * @return the sum */\n"
         L"// line comment \\\n"
         L"   continued\n"
         L"int y; /* tail */",
         {{0, L"Adds", "comment.block.documentation.c"},
          {1, L"@param", "storage.type.class.doc.c"},
          {1, L"a the", "variable.parameter.doc.c"},
          {1, L"first", "comment.block.documentation.c"},
          {2, L"@return", "storage.type.class.doc.c"},
          {3, L"line", "comment.line.double_slash.c"},
          {4, L"continued", "comment.line.double_slash.c"},
          {5, L"int", "storage.type.built_in.c"},
          {5, L"tail", "comment.block.c"}}},
        // Literals with their prefixes, escapes, placeholders, separators and suffixes.
        {L"char *s = u8\"tab\\t%5.2f\\q\", c = L'\\x41';\n"
         L"long n = 0x1Fu + 0b1010 + 017 + 1'000'000ULL + 42;\n"
         L"double d = 1.5e-3f + .5 + 0x1.8p3 + 10.;\n"
         L"const char *m = \"first \\\n"
         L"second\";\n"
         L"int after;",
         {{0, L"u8", "storage.type.string.prefix.c"},
          {0, L"tab", "string.quoted.double.c"},
          {0, L"\\t", "constant.character.escape.c"},
          {0, L"%5", "constant.character.format.placeholder.c"},
          {0, L"\\q", "invalid.illegal.unknown_escape.c"},
          {0, L"L'", "storage.type.string.prefix.c"},
          {0, L"\\x41", "constant.character.escape.c"},
          {0, L"=", "keyword.operator.assignment.c"},
          {1, L"0x1F", "constant.numeric.integer.hexadecimal.c"},
          {1, L"1F|u", "keyword.other.unit.suffix.integer.c"},
          {1, L"0b1010", "constant.numeric.integer.binary.c"},
          {1, L"017", "constant.numeric.integer.octal.c"},
          {1, L"1'0|00'", "constant.numeric.integer.decimal.c"},
          {1, L"ULL", "keyword.other.unit.suffix.integer.c"},
          {1, L"42", "constant.numeric.integer.decimal.c"},
          {2, L"1.5e", "constant.numeric.float.decimal.c"},
          {2, L"3f", "constant.numeric.float.decimal.c"},
          {2, L"3|f", "keyword.other.unit.suffix.floating_point.c"},
          {2, L".5", "constant.numeric.float.decimal.c"},
          {2, L"0x1.8p3", "constant.numeric.float.hexadecimal.c"},
          {2, L"10.", "constant.numeric.float.decimal.c"},
          {4, L"second", "string.quoted.double.c"},
          {5, L"int", "storage.type.built_in.c"}}},
        // A function definition over its parameters and body; calls, labels and members.
        {L"static inline int add(const int a, my_t *b, ...) {\n"
         L"    int total = a + b->count;\n"
         L"    if (total > MAX) return printf(\"%d\", total);\n"
         L"  out:\n"
         L"    return helper(total,\n"
         L"                  sizeof(int));\n"
         L"}\n"
         L"void next(void);",
         {{0, L"static", "storage.modifier.c"},
          {0, L"inline", "storage.modifier.c"},
          {0, L"add", "entity.name.function.c"},
          {0, L"(", "punctuation.section.parameters.begin.c"},
          {0, L"const", "storage.modifier.c"},
          {0, L"a,", "variable.parameter.c"},
          {0, L"my_t", "entity.name.type.c"},
          {0, L"b,", "variable.parameter.c"},
          {0, L"...", "keyword.operator.variadic.c"},
          {0, L"{", "punctuation.section.block.begin.c"},
          {1, L"total", "meta.block.c"},
          {1, L"->", "punctuation.separator.member_access.c"},
          {1, L"count", "variable.other.member.c"},
          {2, L"if", "keyword.control.conditional.c"},
          {2, L">", "keyword.operator.comparison.c"},
          {2, L"return", "keyword.control.flow.c"},
          {2, L"printf", "support.function.c"},
          {2, L"%d", "constant.character.format.placeholder.c"},
          {3, L"out", "entity.name.label.c"},
          {4, L"helper", "entity.name.function.c"},
          {5, L"sizeof", "keyword.operator.sizeof.c"},
          {5, L"int", "storage.type.built_in.c"},
          {5, L"))", "punctuation.section.parens.end.c"},
          {5, L")|)", "punctuation.section.arguments.end.c"},
          {6, L"}", "punctuation.section.block.end.c"},
          {7, L"next", "entity.name.function.c"}}},
        // Structure bodies with bit-fields, pointers to functions, inline assembly and
        // generic selections.
        {L"struct __attribute__((aligned(8))) packet {\n"
         L"    unsigned kind : 4, flags : 4;\n"
         L"    void (*handler)(int code);\n"
         L"};\n"
         L"struct packet p;\n"
         L"void (*on_exit)(void) = NULL;\n"
         L"int f(void) {\n"
         L"    __asm__ volatile (\"mov %0, %1\" : \"=r\"(x) : \"r\"(y) : \"memory\");\n"
         L"    return _Generic(x, int: 1, default: 0) + (*cmp)(a, b);\n"
         L"}",
         {{0, L"struct", "storage.type.struct.c"},
          {0, L"aligned", "meta.attribute.gnu.c"},
          {0, L"packet", "entity.name.type.struct.c"},
          {1, L"kind |:", "punctuation.separator.bitfield.c"},
          {1, L"4,", "constant.numeric.integer.decimal.c"},
          {2, L"(*", "punctuation.section.parens.begin.c"},
          {2, L"handler", "variable.other.function_pointer.c"},
          {2, L"code", "meta.parens.c"},
          {3, L"}", "punctuation.section.block.end.c"},
          {4, L"packet", "entity.name.type.struct.c"},
          {4, L"p;", "source.c"},
          {5, L"on_exit", "variable.other.function_pointer.c"},
          {5, L"(void)", "punctuation.section.parens.begin.c"},
          {5, L"NULL", "constant.language.c"},
          {7, L"__asm__", "keyword.other.asm.c"},
          {7, L"volatile", "storage.modifier.c"},
          {7, L"mov", "string.quoted.double.c"},
          {7, L"\" |:", "punctuation.separator.asm.c"},
          {8, L"_Generic", "keyword.other.generic.c"},
          {8, L"int:", "storage.type.built_in.c"},
          {8, L"default", "keyword.control.case.c"},
          {8, L"t|:", "punctuation.separator.generic.c"},
          {8, L"(*", "punctuation.section.parens.begin.c"}}},
        // Case labels end at their own colon; the conditional operator keeps its own.
        {L"void f(int c) {\n"
         L"    switch (c) {\n"
         L"    case 'a': case A + 1:\n"
         L"        break;\n"
         L"    default:\n"
         L"        c = c ? 1 : 2;\n"
         L"    }\n"
         L"}",
         {{1, L"switch", "keyword.control.conditional.c"},
          {2, L"case", "keyword.control.case.c"},
          {2, L"'a'", "string.quoted.single.c"},
          {2, L"'|:", "punctuation.separator.case.c"},
          {2, L"+", "keyword.operator.arithmetic.c"},
          {2, L"1|:", "punctuation.separator.case.c"},
          {3, L"break", "keyword.control.flow.c"},
          {4, L"default", "keyword.control.case.c"},
          {4, L"t|:", "punctuation.separator.case.c"},
          {5, L"?", "keyword.operator.ternary.c"},
          {5, L":", "keyword.operator.ternary.c"},
          {7, L"}", "punctuation.section.block.end.c"}}},
        // Types, typedefs and attributes.
        {L"struct point { int x, y; };\n"
         L"typedef struct point point_t;\n"
         L"typedef void (*handler)(int code);\n"
         L"[[nodiscard]] size_t count(void) __attribute__((pure));\n"
         L"enum color { RED = 1, GREEN };\n"
         L"_Atomic unsigned long long z = NULL;",
         {{0, L"struct", "storage.type.struct.c"},
          {0, L"point", "entity.name.type.struct.c"},
          {0, L"x,", "meta.body.struct.c"},
          {1, L"point_t", "entity.name.type.typedef.c"},
          {2, L"handler", "entity.name.type.typedef.c"},
          {2, L"code", "variable.parameter.c"},
          {3, L"nodiscard", "entity.other.attribute_name.c"},
          {3, L"size_t", "support.type.stddef.c"},
          {3, L"count", "entity.name.function.c"},
          {3, L"__attribute__", "storage.modifier.attribute.c"},
          {3, L"pure", "entity.other.attribute_name.c"},
          {4, L"enum", "storage.type.enum.c"},
          {4, L"color", "entity.name.type.enum.c"},
          {4, L"RED", "variable.other.enummember.c"},
          {4, L"GREEN", "variable.other.enummember.c"},
          {4, L"1", "constant.numeric.integer.decimal.c"},
          {5, L"_Atomic", "storage.modifier.c"},
          {5, L"long long", "storage.type.built_in.c"},
          {5, L"NULL", "constant.language.c"}}},
    };
    // `source.c` is the rule to look up and also the scope of text that no inner rule claims,
    // which is what the probes for `x` in the first snippet and `p;` after `struct packet` expect.
    checkAll(L"source.c", snippets);
}

// Names are told apart by their surroundings. `Base<T>`, a base with template arguments, expects
// `entity.name.type.cpp`, while the plain `Other` beside it and the plain `Base` of the widget
// class expect `entity.other.inherited_class.cpp`. Likewise `chrono` is a scope qualifier in
// `std::chrono::steady_clock` but a namespace name in `using namespace std::chrono`, and
// `runtime_error(` counts as a function name where `exception& e` in a handler is a type.
TEST_F(ShippedGrammarsTest, Cpp) {
    // Markers matter where a text occurs twice in a line. `} |{}` on the Buffer constructor
    // matches at 59, the end of `size_{N}`, and moves on by 2 to column 61, the brace that opens
    // the body. `-> |std` matches at 26 and names column 29, while a bare `std` would stop at
    // column 6. In the raw string only `)sql"` may close, so neither the quotes around `x` nor the
    // `')'` on the next line end it; `q|;` then shows that the statement goes on normally behind
    // the suffix.
    const std::vector<Snippet> snippets = {
        // Namespaces, templates, classes with their bases and members.
        {L"namespace app::detail {\n"
         L"template <typename T, int N = 4>\n"
         L"class Buffer final : public Base<T>, private Other {\n"
         L"public:\n"
         L"    explicit Buffer(const T& value) : data_(value), size_{N} {}\n"
         L"    ~Buffer() override;\n"
         L"    T* get() const noexcept { return &data_; }\n"
         L"    bool operator==(const Buffer& other) const = default;\n"
         L"private:\n"
         L"    T data_;\n"
         L"};\n"
         L"}",
         {{0, L"namespace", "storage.type.namespace.cpp"},
          {0, L"app", "entity.name.namespace.cpp"},
          {1, L"template", "storage.type.template.cpp"},
          {1, L"typename", "storage.type.template.cpp"},
          {1, L"T,", "entity.name.type.template.cpp"},
          {1, L"N", "variable.parameter.template.cpp"},
          {1, L"4", "constant.numeric.integer.decimal.cpp"},
          {2, L"class", "storage.type.class.cpp"},
          {2, L"Buffer", "entity.name.type.class.cpp"},
          {2, L"final", "storage.modifier.cpp"},
          {2, L"public", "storage.modifier.access.cpp"},
          {2, L"Base", "entity.name.type.cpp"},
          {2, L"Other", "entity.other.inherited_class.cpp"},
          {3, L"public", "storage.modifier.access.cpp"},
          {4, L"explicit", "storage.modifier.cpp"},
          {4, L"Buffer", "entity.name.function.cpp"},
          {4, L"T&", "entity.name.type.cpp"},
          {4, L"value)", "variable.parameter.cpp"},
          {4, L"data_", "variable.other.member.cpp"},
          {4, L"size_", "variable.other.member.cpp"},
          {4, L"} |{}", "punctuation.section.block.begin.cpp"},
          {5, L"~Buffer", "entity.name.function.cpp"},
          {5, L"override", "storage.modifier.cpp"},
          {6, L"get", "entity.name.function.cpp"},
          {6, L"noexcept", "storage.modifier.cpp"},
          {6, L"return", "keyword.control.flow.cpp"},
          {7, L"operator", "keyword.other.operator.cpp"},
          {7, L"==", "entity.name.function.operator.cpp"},
          {7, L"default", "keyword.control.case.cpp"},
          {8, L"private", "storage.modifier.access.cpp"},
          {9, L"T", "entity.name.type.cpp"},
          {10, L"}", "punctuation.section.block.end.cpp"},
          {11, L"}", "punctuation.section.block.end.cpp"}}},
        // An export macro before the class name; a class name used as a type.
        {L"class CORVEL_EXPORT Widget : public Base {\n"
         L"public:\n"
         L"    void paint();\n"
         L"};\n"
         L"struct stat info;",
         {{0, L"CORVEL_EXPORT", "storage.modifier.export.cpp"},
          {0, L"Widget", "entity.name.type.class.cpp"},
          {0, L"Base", "entity.other.inherited_class.cpp"},
          {1, L"public", "storage.modifier.access.cpp"},
          {2, L"paint", "entity.name.function.cpp"},
          {4, L"stat", "entity.name.type.class.cpp"},
          {4, L"info", "source.cpp"}}},
        // Raw strings over lines, lambdas, template arguments, casts and literals.
        {L"auto text = R\"sql(SELECT \"x\" FROM t\n"
         L"WHERE a = ')';)sql\"_q;\n"
         L"auto f = [this, &count](int x) mutable -> int { return x + count++; };\n"
         L"auto v = std::vector<std::pair<int, int>>{};\n"
         L"auto n = static_cast<std::size_t>(10'000ull) + 1.5e3f + 0b1010 + 42ms + u8'c';",
         {{0, L"R\"", "string.quoted.double.raw.cpp"},
          {0, L"sql", "constant.other.raw_delimiter.cpp"},
          {0, L"SELECT", "string.quoted.double.raw.cpp"},
          {0, L"x\"", "string.quoted.double.raw.cpp"},
          {1, L"WHERE", "string.quoted.double.raw.cpp"},
          {1, L"')'", "string.quoted.double.raw.cpp"},
          {1, L"_q", "keyword.other.unit.suffix.string.cpp"},
          {1, L"q|;", "punctuation.terminator.statement.cpp"},
          {2, L"[", "punctuation.definition.capture.begin.lambda.cpp"},
          {2, L"this", "variable.parameter.capture.cpp"},
          {2, L"int x", "storage.type.built_in.cpp"},
          {2, L"x)", "variable.parameter.cpp"},
          {2, L"mutable", "storage.modifier.cpp"},
          {2, L"return", "keyword.control.flow.cpp"},
          {2, L"++", "keyword.operator.increment.cpp"},
          {2, L"count++", "meta.body.lambda.cpp"},
          {2, L"}", "punctuation.section.block.end.cpp"},
          {3, L"std", "entity.name.scope_resolution.cpp"},
          {3, L"::", "punctuation.separator.scope_resolution.cpp"},
          {3, L"vector", "entity.name.type.cpp"},
          {3, L"pair", "entity.name.type.cpp"},
          {3, L"int>", "storage.type.built_in.cpp"},
          {4, L"static_cast", "keyword.operator.cast.cpp"},
          {4, L"size_t", "support.type.stddef.cpp"},
          {4, L"10'000", "constant.numeric.integer.decimal.cpp"},
          {4, L"ull", "keyword.other.unit.suffix.integer.cpp"},
          {4, L"1.5e3", "constant.numeric.float.decimal.cpp"},
          {4, L"0b1010", "constant.numeric.integer.binary.cpp"},
          {4, L"ms", "keyword.other.unit.suffix.integer.cpp"},
          {4, L"u8", "storage.type.string.prefix.cpp"},
          {4, L"c'", "string.quoted.single.cpp"}}},
        // Directives and comments as in C.
        {L"#include <vector>\n#if 0\nint dead;\n#endif\n/// Documented.\nint live;",
         {{0, L"include", "keyword.control.directive.include.cpp"},
          {0, L"vector", "string.quoted.other.lt_gt.include.cpp"},
          {2, L"dead", "comment.block.preprocessor.if_branch.cpp"},
          {3, L"endif", "keyword.control.directive.conditional.cpp"},
          {4, L"Documented", "comment.line.double_slash.documentation.cpp"},
          {5, L"int", "storage.type.built_in.cpp"}}},
        // Statements, enums, aliases and a C linkage block.
        {L"int main() {\n"
         L"    for (const auto& [key, value] : table) {\n"
         L"        if (key == nullptr) throw std::runtime_error(\"bad\");\n"
         L"    }\n"
         L"    co_return;\n"
         L"}\n"
         L"enum class Color : std::uint8_t { Red = 1, Green };\n"
         L"using Map = std::map<int, Color>;\n"
         L"using namespace std::chrono;\n"
         L"extern \"C\" {\n"
         L"void exported(int code);\n"
         L"}",
         {{1, L"for", "keyword.control.loop.cpp"},
          {1, L"auto", "storage.type.built_in.cpp"},
          {1, L"key,", "meta.brackets.cpp"},
          {1, L"table", "meta.parens.cpp"},
          {2, L"nullptr", "constant.language.cpp"},
          {2, L"throw", "keyword.control.exception.cpp"},
          {2, L"runtime_error", "entity.name.function.cpp"},
          {4, L"co_return", "keyword.control.coroutine.cpp"},
          {6, L"enum", "storage.type.enum.cpp"},
          {6, L"class", "storage.type.enum.cpp"},
          {6, L"Color", "entity.name.type.enum.cpp"},
          {6, L"uint8_t", "support.type.stdint.cpp"},
          {6, L"Red", "variable.other.enummember.cpp"},
          {6, L"1", "constant.numeric.integer.decimal.cpp"},
          {7, L"using", "keyword.other.using.cpp"},
          {7, L"Map", "entity.name.type.alias.cpp"},
          {7, L"map", "entity.name.type.cpp"},
          {8, L"namespace", "storage.type.namespace.cpp"},
          {8, L"chrono", "entity.name.namespace.cpp"},
          {9, L"extern", "storage.modifier.cpp"},
          {9, L"\"C\"", "string.quoted.double.cpp"},
          {10, L"exported", "entity.name.function.cpp"},
          {10, L"code", "variable.parameter.cpp"}}},
        // Declarators: default arguments, unnamed and pack parameters, a type before
        // `operator`, trailing return types, aliases, assertions and handlers.
        {L"std::ostream& operator<<(std::ostream& out, const Queue&) = delete;\n"
         L"void on(Handler h, Priority level = Priority::Normal, int n = f(1, 2));\n"
         L"bool emit(Args&&... args);\n"
         L"static_assert(sizeof(Message) > 0, \"size\");\n"
         L"using Clock = std::chrono::steady_clock;\n"
         L"auto next() -> int;\n"
         L"void g() {\n"
         L"    auto h = [&seen](int x) -> void { try { x(); } catch (const std::exception& e) {} };\n"
         L"    using demo::operator\"\"_kb;\n"
         L"}",
         {{0, L"ostream", "entity.name.type.cpp"},
          {0, L"<<", "entity.name.function.operator.cpp"},
          {0, L"Queue", "entity.name.type.cpp"},
          {0, L"Queue|&", "storage.modifier.reference.cpp"},
          {1, L"level", "variable.parameter.cpp"},
          {1, L"Normal", "meta.parameter.default.cpp"},
          {1, L"f(", "entity.name.function.cpp"},
          {1, L"2", "constant.numeric.integer.decimal.cpp"},
          {1, L"2|)", "punctuation.section.arguments.end.cpp"},
          {2, L"Args", "entity.name.type.cpp"},
          {2, L"&&", "storage.modifier.reference.cpp"},
          {2, L"args", "variable.parameter.cpp"},
          {3, L"static_assert", "keyword.other.static_assert.cpp"},
          {3, L"(", "punctuation.section.arguments.begin.cpp"},
          {3, L"\"size", "string.quoted.double.cpp"},
          {3, L"\"|)", "punctuation.section.arguments.end.cpp"},
          {4, L"chrono", "entity.name.scope_resolution.cpp"},
          {4, L"steady_clock", "entity.name.type.cpp"},
          {5, L"->", "punctuation.separator.return_type.cpp"},
          {5, L"int", "storage.type.built_in.cpp"},
          {7, L"-> void", "punctuation.separator.return_type.cpp"},
          {7, L"catch", "keyword.control.exception.cpp"},
          {7, L"exception", "entity.name.type.cpp"},
          {7, L"e)", "variable.parameter.cpp"},
          {8, L"_kb", "entity.name.function.operator.cpp"},
          {9, L"}", "punctuation.section.block.end.cpp"}}},
        // Parentheses and brackets among member declarations; a qualified name after an
        // arrow is not a member.
        {L"class Base {\n"
         L"    alignas(16) char buf[64];\n"
         L"    void old() noexcept(false);\n"
         L"};\n"
         L"template <typename T>\n"
         L"concept Hashable = requires(T a) {\n"
         L"    { std::hash<T>{}(a) } -> std::convertible_to<std::size_t>;\n"
         L"};",
         {{1, L"(16", "punctuation.section.parens.begin.cpp"},
          {1, L"16", "constant.numeric.integer.decimal.cpp"},
          {1, L"[", "punctuation.section.brackets.begin.cpp"},
          {1, L"]", "punctuation.section.brackets.end.cpp"},
          {2, L"(false", "punctuation.section.parens.begin.cpp"},
          {2, L"false", "constant.language.cpp"},
          {3, L"}", "punctuation.section.block.end.cpp"},
          {6, L"-> |std", "entity.name.scope_resolution.cpp"},
          {6, L"convertible_to", "entity.name.type.cpp"}}},
        // Pointer and reference marks of declarations in a body; multiplication and
        // conjunction stay operators.
        {L"void f() {\n"
         L"    const char* text = name;\n"
         L"    Widget** out = nullptr;\n"
         L"    for (auto& [key, value] : table) {}\n"
         L"    int n = a * b & c;\n"
         L"    return sizeof(int) * 2;\n"
         L"}",
         {{1, L"char", "storage.type.built_in.cpp"},
          {1, L"*", "storage.modifier.pointer.cpp"},
          {2, L"Widget", "entity.name.type.cpp"},
          {2, L"**", "storage.modifier.pointer.cpp"},
          {3, L"auto", "storage.type.built_in.cpp"},
          {3, L"&", "storage.modifier.reference.cpp"},
          {3, L"key", "meta.brackets.cpp"},
          {4, L"*", "keyword.operator.arithmetic.cpp"},
          {4, L"&", "keyword.operator.bitwise.cpp"},
          {5, L"*", "keyword.operator.arithmetic.cpp"},
          {6, L"}", "punctuation.section.block.end.cpp"}}},
    };
    // The expectations differ from the C ones by more than the suffix: the name in `struct stat
    // info` is an `entity.name.type.class.cpp`, the one in `struct packet p` an
    // `entity.name.type.struct.c`. A scope changed in both grammars therefore has to be looked up
    // in both tests rather than copied across.
    checkAll(L"source.cpp", snippets);
}

// The strings snippet checks that each kind of string ends where it should. `'''multi` carries
// over to the next line and closes there, while `"unterminated` lacks its closing quote and has to
// end with its line: the `x` below it is back to `source.python`. Inside the f-string the `}}`
// after `width` closes two nested fields, whereas the `{{` that follows is an escaped brace, so
// `literal` is string text again and not an interpolation.
TEST_F(ShippedGrammarsTest, Python) {
    // `2 |*` in `merged = {**a, 'k': 2 * b}` matches at 20 and names column 22, the
    // multiplication; a bare `*` would name the unpacking stars at column 10. `]|:` on the
    // handler's line passes over the colons of the parameter annotations and reaches the one that
    // begins the body. `dict|[` and `dict[|K` name columns 27 and 28, the bracket and the first
    // argument, which expect different scopes although they touch.
    const std::vector<Snippet> snippets = {
        // Decorators, definitions with type hints, docstrings over lines.
        {L"@app.route(\"/items\", methods=[\"GET\"])\n"
         L"async def handler(self, item_id: int, *args, limit: Optional[int] = None, **kw) -> dict[str, Any]:\n"
         L"    \"\"\"Fetch an item.\n"
         L"\n"
         L"    Returns a dict.\"\"\"\n"
         L"    return {\"id\": item_id}",
         {{0, L"@", "punctuation.definition.decorator.python"},
          {0, L"app", "entity.name.function.decorator.python"},
          {0, L"route", "entity.name.function.decorator.python"},
          {0, L"/items", "string.quoted.double.python"},
          {0, L"methods", "variable.parameter.function_call.python"},
          {1, L"async", "storage.modifier.async.python"},
          {1, L"def", "storage.type.function.python"},
          {1, L"handler", "entity.name.function.python"},
          {1, L"self", "variable.parameter.function.language.special.self.python"},
          {1, L"item_id", "variable.parameter.function.python"},
          {1, L"int,", "support.type.python"},
          {1, L"*args", "keyword.operator.unpacking.parameter.python"},
          {1, L"args", "variable.parameter.function.python"},
          {1, L"Optional", "entity.name.type.python"},
          {1, L"None", "constant.language.python"},
          {1, L"**", "keyword.operator.unpacking.parameter.python"},
          {1, L"->", "punctuation.separator.annotation.result.python"},
          {1, L"dict[", "support.type.python"},
          {1, L"Any", "entity.name.type.python"},
          {1, L"]|:", "punctuation.section.function.begin.python"},
          {2, L"Fetch", "string.quoted.double.block.python"},
          {4, L"Returns", "string.quoted.double.block.python"},
          {5, L"return", "keyword.control.flow.python"},
          {5, L"\"id", "string.quoted.double.python"},
          {5, L"item_id", "meta.dictionary.python"}}},
        // f-strings with conversions, nested specifications and escaped braces; raw, byte
        // and formatted strings; a triple-quoted string over lines; an unterminated one.
        {L"name = f\"Hello {user.name!r:>{width}} {{literal}} {count + 1:05d}\"\n"
         L"path = rf\"C:\\new\\{folder}\"\n"
         L"raw = r'\\d+\\'' + b\"\\x00\\n\" + '%s and %(key)d' % args + \"{0} {name}\".format(1)\n"
         L"text = '''multi\n"
         L"line ''' + \"unterminated\n"
         L"x = 1",
         {{0, L"f\"", "storage.type.string.python"},
          {0, L"Hello", "string.interpolated.double.python"},
          {0, L"{user", "punctuation.section.interpolation.begin.python"},
          {0, L"user", "meta.interpolation.python"},
          {0, L"!r", "storage.type.format.conversion.python"},
          {0, L">", "constant.character.format.spec.python"},
          {0, L"width", "meta.interpolation.python"},
          {0, L"{{", "constant.character.escape.brace.python"},
          {0, L"literal", "string.interpolated.double.python"},
          {0, L"+ 1", "keyword.operator.arithmetic.python"},
          {0, L"05d", "constant.character.format.spec.python"},
          {1, L"rf", "storage.type.string.python"},
          {1, L"new", "string.interpolated.double.raw.python"},
          {1, L"folder", "meta.interpolation.python"},
          {2, L"\\d", "string.quoted.single.raw.python"},
          {2, L"\\'", "constant.character.escape.raw.python"},
          {2, L"\\x00", "constant.character.escape.python"},
          {2, L"%s", "constant.character.format.placeholder.python"},
          {2, L"%(key)d", "constant.character.format.placeholder.python"},
          {2, L"{0}", "constant.character.format.placeholder.python"},
          {2, L"format", "entity.name.function.call.python"},
          {3, L"multi", "string.quoted.single.block.python"},
          {4, L"line", "string.quoted.single.block.python"},
          {4, L"unterminated", "string.quoted.double.python"},
          {5, L"x", "source.python"},
          {5, L"1", "constant.numeric.dec.python"}}},
        // Classes, annotations, numbers, soft keywords and lambdas.
        {L"class Node(Base, metaclass=ABCMeta):\n"
         L"    count: int = 0\n"
         L"    def __init__(self) -> None:\n"
         L"        super().__init__()\n"
         L"        self.items = [0x_FF, 0o17, 0b1010, 1_000.5e-3, 3j, .5]\n"
         L"match command.split():\n"
         L"    case [action, *rest] if action in (\"go\", \"run\"):\n"
         L"        pass\n"
         L"    case _:\n"
         L"        lambda x, y=2: x @ y\n"
         L"type Pair[T] = tuple[T, T]",
         {{0, L"class", "storage.type.class.python"},
          {0, L"Node", "entity.name.type.class.python"},
          {0, L"Base", "entity.other.inherited_class.python"},
          {0, L"metaclass", "variable.parameter.function_call.python"},
          {0, L"ABCMeta", "entity.other.inherited_class.python"},
          {1, L"count", "meta.annotation.variable.python"},
          {1, L"int", "support.type.python"},
          {1, L"=", "keyword.operator.assignment.python"},
          {1, L"0", "constant.numeric.dec.python"},
          {2, L"__init__", "entity.name.function.python"},
          {2, L"None", "constant.language.python"},
          {3, L"super", "support.function.builtin.python"},
          {3, L"__init__", "entity.name.function.call.python"},
          {4, L"self", "variable.language.special.self.python"},
          {4, L"0x_FF", "constant.numeric.hex.python"},
          {4, L"0o17", "constant.numeric.oct.python"},
          {4, L"0b1010", "constant.numeric.bin.python"},
          {4, L"1_000.5e-3", "constant.numeric.float.python"},
          {4, L"3|j", "storage.type.imaginary.number.python"},
          {4, L".5", "constant.numeric.float.python"},
          {5, L"match", "keyword.control.flow.python"},
          {5, L"split", "entity.name.function.call.python"},
          {6, L"case", "keyword.control.flow.python"},
          {6, L"if", "keyword.control.flow.python"},
          {6, L"in", "keyword.operator.logical.python"},
          {7, L"pass", "keyword.control.flow.python"},
          {8, L"case", "keyword.control.flow.python"},
          {9, L"lambda", "storage.type.function.lambda.python"},
          {9, L"x,", "variable.parameter.function.python"},
          {9, L"2", "constant.numeric.dec.python"},
          {9, L"2|:", "punctuation.section.function.lambda.begin.python"},
          {9, L"@", "keyword.operator.arithmetic.python"},
          {10, L"type", "storage.type.type_alias.python"},
          {10, L"Pair", "entity.name.type.alias.python"},
          {10, L"tuple", "support.type.python"}}},
        // A type comment is one only right after its number sign.
        {L"x = []  # type: list[int]\ny = 1  # the type: none",
         {{0, L"type", "comment.line.type_hint.keyword.python"},
          {0, L"list", "comment.line.number_sign.python"},
          {1, L"type", "comment.line.number_sign.python"}}},
        // A statement joined by a backslash; operators that are words.
        {L"total = 1 + \\\n    2  # sum\nif x is not None and y:\n    print(\"ok\")",
         {{0, L"\\", "punctuation.separator.continuation.line.python"},
          {1, L"sum", "comment.line.number_sign.python"},
          {2, L"is", "keyword.operator.logical.python"},
          {2, L"not", "keyword.operator.logical.python"},
          {3, L"print", "support.function.builtin.python"}}},
        // Exceptions raised by calling their class; generic bases; a type alias's
        // parameters and the type it names.
        {L"raise ValueError(f\"bad {x!r}\") from None\n"
         L"class Job(Generic[T], Base):\n"
         L"    pass\n"
         L"type Pair[K, V: int] = dict[K, list[V]]  # note\n"
         L"x = Pair",
         {{0, L"ValueError", "support.type.exception.python"},
          {0, L"(", "punctuation.definition.arguments.begin.python"},
          {0, L"x!", "meta.interpolation.python"},
          {0, L"from", "keyword.control.import.python"},
          {1, L"Generic", "entity.other.inherited_class.python"},
          {1, L"T", "entity.name.type.python"},
          {1, L"Base", "entity.other.inherited_class.python"},
          {3, L"type", "storage.type.type_alias.python"},
          {3, L"K,", "entity.name.type.type_parameter.python"},
          {3, L"int", "support.type.python"},
          {3, L"dict", "support.type.python"},
          {3, L"dict|[", "punctuation.definition.arguments.begin.python"},
          {3, L"dict[|K", "entity.name.type.python"},
          {3, L"list[|V", "entity.name.type.python"},
          {3, L"note", "comment.line.number_sign.python"},
          {4, L"x", "source.python"},
          {4, L"Pair", "source.python"}}},
        // Stars that unpack, in items, targets and arguments on lines of their own; the
        // star of an exception group's handler.
        {L"first, *others = items\n"
         L"case [\"go\", *rest]:\n"
         L"call(\n"
         L"    *args,\n"
         L"    **kw)\n"
         L"merged = {**a, 'k': 2 * b}\n"
         L"except* ValueError:",
         {{0, L"*", "keyword.operator.unpacking.python"},
          {1, L"*", "keyword.operator.unpacking.python"},
          {3, L"*", "keyword.operator.unpacking.arguments.python"},
          {4, L"**", "keyword.operator.unpacking.arguments.python"},
          {5, L"**", "keyword.operator.unpacking.python"},
          {5, L"2 |*", "keyword.operator.arithmetic.python"},
          {6, L"except|*", "keyword.control.flow.python"},
          {6, L"ValueError", "support.type.exception.python"}}},
    };
    // `Pair` is an alias name only in its own `type` statement. In `x = Pair` on the next line it
    // expects the root scope `source.python`, so neither the type parameters nor the trailing
    // comment of that statement may leave a rule open.
    checkAll(L"source.python", snippets);
}

// Here-documents are the hardest state to carry over lines. `<<-EOF` stands on the line of the
// `if`, its text begins on the next one, and the `EOF` indented by a tab closes it, after which
// `fi` must be a keyword again. With the unquoted token `$USER` is a variable within the text;
// with the quoted `'END'` the `$HOME` expands to nothing special and keeps the scope of the quoted
// text.
TEST_F(ShippedGrammarsTest, Shell) {
    // `f` occurs in several roles on the loop's line, and a bare `f` would name the first letter
    // of `for`. `"$|f ` therefore reaches the plain variable after `echo`, and `${|f%` the one in
    // braces. The apostrophe of `it's` stands in a comment and must not open a string, which the
    // ordinary scopes on the following line confirm. `done_` begins with a keyword's letters but
    // has to be read whole, as a function's name.
    const std::vector<Snippet> snippets = {
        {L"#!/bin/sh\n"
         L"for f in *.txt; do echo \"$f ${f%.txt} $(basename \"$f\") `date`\"; done # it's\n"
         L"x=$((n + 1)); printf '%s\\n' $'a\\tb' \"a\\\"b\" 2>&1 >/dev/null",
         {{0, L"#!", "punctuation.definition.comment.shebang.shell"},
          {0, L"bin", "comment.line.shebang.shell"},
          {1, L"for", "keyword.control.loop.shell"},
          {1, L" |in ", "keyword.control.loop.shell"},
          {1, L"*", "keyword.operator.glob.shell"},
          {1, L"echo", "support.function.builtin.shell"},
          {1, L"\"$|f ", "variable.other.normal.shell"},
          {1, L"${|f%", "variable.other.bracket.shell"},
          {1, L"%", "keyword.operator.expansion.shell"},
          {1, L"$(", "punctuation.section.interpolation.shell"},
          {1, L"basename", "meta.interpolation.command.shell"},
          {1, L"date", "meta.interpolation.backtick.shell"},
          {1, L"done", "keyword.control.loop.shell"},
          {1, L"it's", "comment.line.number_sign.shell"},
          {2, L"x", "variable.other.assignment.shell"},
          {2, L"$((", "punctuation.section.arithmetic.begin.shell"},
          {2, L"n", "variable.other.arithmetic.shell"},
          {2, L"1", "constant.numeric.integer.shell"},
          {2, L"'%s", "punctuation.definition.string.shell"},
          {2, L"%s", "string.quoted.single.shell"},
          {2, L"\\t", "constant.character.escape.shell"},
          {2, L"a\\|\"", "constant.character.escape.shell"},
          {2, L"2>&1", "keyword.operator.redirect.shell"},
          {2, L">/", "keyword.operator.redirect.shell"}}},
        {L"greet() {\n"
         L"  if [[ -n $1 && $1 == *.c ]]; then cat <<-EOF\n"
         L"\tHello $USER\n"
         L"\tEOF\n"
         L"  fi\n"
         L"  case $1 in\n"
         L"    a|b) return 1 ;;\n"
         L"  esac\n"
         L"}\n"
         L"cat <<'END'\n"
         L"$HOME stays\n"
         L"END\n"
         L"function done_ { :; }",
         {{0, L"greet", "entity.name.function.shell"},
          {1, L"[[", "punctuation.definition.logical_expression.begin.shell"},
          {1, L"-n", "keyword.operator.test.shell"},
          {1, L"&&", "keyword.operator.logical.shell"},
          {1, L"==", "keyword.operator.comparison.shell"},
          {1, L"<<-", "keyword.operator.heredoc.shell"},
          {1, L"EOF", "keyword.control.heredoc_token.shell"},
          {2, L"Hello", "string.unquoted.heredoc.shell"},
          {2, L"USER", "variable.other.normal.shell"},
          {3, L"EOF", "keyword.control.heredoc_token.shell"},
          {4, L"fi", "keyword.control.conditional.shell"},
          {5, L"case", "keyword.control.conditional.case.shell"},
          {5, L"in", "keyword.control.conditional.case.shell"},
          {6, L"|a|b", "string.unquoted.case_pattern.shell"},
          {6, L"return", "keyword.control.flow.shell"},
          {6, L";;", "punctuation.terminator.case_clause.shell"},
          {7, L"esac", "keyword.control.conditional.case.shell"},
          {10, L"HOME", "string.unquoted.heredoc.quoted.shell"},
          {11, L"END", "keyword.control.heredoc_token.shell"},
          {12, L"function", "storage.type.function.shell"},
          {12, L"done_", "entity.name.function.shell"}}},
    };
    // The Markdown test expects `.shell` scopes for `echo` and `HOME` inside an `sh` fence, so
    // renaming either of these scopes means changing the probes there too.
    checkAll(L"source.shell", snippets);
}

// The fenced snippet depends on other grammars as well. Lines in the `python`, `sh` and `json`
// fences expect scopes of those languages, while the probed closing fences belong to Markdown
// again. An info word without a grammar, `unknown`, leaves its lines as
// `markup.raw.block.fenced.markdown`. These probes can therefore fail because of a change in one
// of the other three grammars, with the Markdown grammar itself untouched.
TEST_F(ShippedGrammarsTest, Markdown) {
    // With nested marks the innermost one decides: `both` within the bold text expects italic, and
    // `a*b` between backticks stays raw although it holds a star. `case` in `snake_case_name`
    // expects the root scope, as underscores inside a word start no emphasis. "` |#" on the first
    // line matches at 13 and names column 15, the closing mark of the heading; a bare `#` would
    // name the opening one at column 0. `'|x` in the Python fence matches at 16 and names column
    // 17, the string's content.
    const std::vector<Snippet> snippets = {
        {L"# Title `code` #\n"
         L"Text\n"
         L"====\n"
         L"A *it* and **bold _both_** and ~~gone~~ and \\* and `a*b*c`.\n"
         L"- [link](http://x.org \"T\") and ![alt](a.png) and [ref][id]\n"
         L"12. <https://x.org> <b>tag</b> <!-- note -->\n"
         L"> quoted [x](y)\n"
         L"| a | b |\n"
         L"|---|:-:|\n"
         L"***\n"
         L"[id]: http://x.org \"Title\"\n"
         L"snake_case_name and 2*3*4",
         {{0, L"#", "punctuation.definition.heading.markdown"},
          {0, L"Title", "markup.heading.markdown"},
          {0, L"code", "markup.raw.inline.markdown"},
          {0, L"` |#", "punctuation.definition.heading.markdown"},
          {2, L"=", "punctuation.definition.heading.setext.markdown"},
          {3, L"it", "markup.italic.markdown"},
          {3, L"bold", "markup.bold.markdown"},
          {3, L"both", "markup.italic.markdown"},
          {3, L"gone", "markup.strikethrough.markdown"},
          {3, L"\\*", "constant.character.escape.markdown"},
          {3, L"a*b", "markup.raw.inline.markdown"},
          {4, L"-", "markup.list.unnumbered.markdown"},
          {4, L"link", "string.other.link.title.markdown"},
          {4, L"http", "markup.underline.link.markdown"},
          {4, L"\"T\"", "string.other.link.description.title.markdown"},
          {4, L"alt", "string.other.link.description.markdown"},
          {4, L"a.png", "markup.underline.link.image.markdown"},
          {4, L"ref", "string.other.link.title.markdown"},
          {4, L"id", "constant.other.reference.link.markdown"},
          {5, L"12.", "markup.list.numbered.markdown"},
          {5, L"https", "markup.underline.link.markdown"},
          {5, L"b>", "entity.name.tag.markdown"},
          {5, L"note", "comment.block.html.markdown"},
          {6, L">", "punctuation.definition.quote.markdown"},
          {6, L"quoted", "markup.quote.markdown"},
          {6, L"x", "string.other.link.title.markdown"},
          {7, L"|", "punctuation.separator.table.markdown"},
          {8, L":-:", "punctuation.separator.table.markdown"},
          {9, L"*", "punctuation.definition.thematic_break.markdown"},
          {10, L"id", "constant.other.reference.link.markdown"},
          {10, L"http", "markup.underline.link.markdown"},
          {10, L"Title", "string.other.link.description.title.markdown"},
          {11, L"case", "text.markdown"}}},
        {L"```python\n"
         L"def f(): return 'x'\n"
         L"```\n"
         L"```sh\n"
         L"echo \"$HOME\"\n"
         L"```\n"
         L"~~~ json\n"
         L"{\"k\": 1}\n"
         L"~~~\n"
         L"```unknown\n"
         L"int x;\n"
         L"```\n"
         L"after",
         {{0, L"```", "punctuation.definition.raw.begin.markdown"},
          {0, L"python", "constant.other.language.markdown"},
          {1, L"def", "storage.type.function.python"},
          {1, L"'|x", "string.quoted.single.python"},
          {2, L"```", "punctuation.definition.raw.end.markdown"},
          {4, L"echo", "support.function.builtin.shell"},
          {4, L"HOME", "variable.other.normal.shell"},
          {7, L"k\"", "support.type.property_name.json"},
          {7, L"1", "constant.numeric.json"},
          {8, L"~~~", "punctuation.definition.raw.end.markdown"},
          {10, L"int", "markup.raw.block.fenced.markdown"},
          {12, L"after", "text.markdown"}}},
    };
    // The root scope here begins with `text.` and not `source.`. The probe for `after`, behind the
    // last fence, expects exactly this name, which shows that the fences before it left nothing
    // open.
    checkAll(L"text.markdown", snippets);
}

// Malformed input is checked beside valid input. A leading zero, a hexadecimal number, a bare word
// and a key in single quotes have to be marked as invalid, while both kinds of comment get comment
// scopes and no error. The `}` on the last line must still be the dictionary's own punctuation, so
// the errors before it may not upset the nesting.
TEST_F(ShippedGrammarsTest, Json) {
    const std::vector<Snippet> snippets = {
        {L"{\"key\\n\": \"v\\u00e9\\q\", \"n\": [-1.5e+3, 0, true, null],\n"
         L" \"bad\": 01, \"hex\": 0x1F, \"w\": maybe, 'x': 1 // note\n"
         L"} /* end */",
         {{0, L"{", "punctuation.definition.dictionary.json"},
          {0, L"key", "support.type.property_name.json"},
          {0, L"\\n", "constant.character.escape.json"},
          {0, L": |\"v", "string.quoted.double.json"},
          {0, L"\\u00e9", "constant.character.escape.json"},
          {0, L"\\q", "invalid.illegal.unrecognized_string_escape.json"},
          {0, L"-1.5e+3", "constant.numeric.json"},
          {0, L", |0", "constant.numeric.json"},
          {0, L"true", "constant.language.json"},
          {0, L"null", "constant.language.json"},
          {0, L"[", "punctuation.definition.array.json"},
          {0, L"],", "punctuation.definition.array.json"},
          {1, L"01", "invalid.illegal.expected_value.json"},
          {1, L"0x1F", "invalid.illegal.expected_value.json"},
          {1, L"maybe", "invalid.illegal.expected_value.json"},
          {1, L"'x'", "invalid.illegal.expected_dictionary_key.json"},
          {1, L"note", "comment.line.double_slash.json"},
          {2, L"}", "punctuation.definition.dictionary.json"},
          {2, L"end", "comment.block.json"}}},
    };
    checkAll(L"source.json", snippets);
}

// The README's example files end outside every rule their grammar opens.
TEST_F(ShippedGrammarsTest, ExamplesCloseEverything) {
    // Pairs each grammar with the example file written in its language. The check covers only what
    // is listed, so a further grammar needs a row here, and its name must be that of its root
    // scope, because closesEverything compares against it.
    const struct {
        const wchar_t* grammar;
        const wchar_t* file;
    } examples[] = {
        {L"source.c", L"example.c"},      {L"source.cpp", L"example.cpp"},   {L"source.python", L"example.py"},
        {L"source.shell", L"example.sh"}, {L"text.markdown", L"example.md"}, {L"source.json", L"example.json"},
    };
    // Failures are not fatal here either, so one file that ends inside an open rule does not keep
    // the others from being checked. The loop needs no label for the row at fault, as each message
    // after the rule lookup names its file and the lookup's own names the grammar.
    for (const auto& example : examples)
        EXPECT_TRUE(closesEverything(example.grammar, example.file));
}
