/*
 * Builds a tree of Value objects from Jasmine tokens by recursive descent. The parseJasmine
 * overloads wrap a text or reader in a lexer and a token stream, while parseJasmineTokens first
 * records the tokens in a store and parses from there. parseValue expects the first token of a
 * value to be current and leaves its last token current; the container loops then step on with
 * advancePastItem. A regular expression without options is the exception: it has already moved one
 * token further, which m_lookedAhead records. Syntax errors are thrown as JasmineSyntaxException.
 */
#include "zem/jasmine/JasmineParser.h"

#include "jasmine/StringEscape.h"
#include "zem/jasmine/JasmineStringReader.h"
#include "zem/text/StringUtil.h"
#include "zem/text/TextReader.h"
#include "zem/value/Values.h"

#include <cmath>
#include <memory>
#include <utility>

namespace zem {

namespace {

typedef std::unique_ptr<Value> ValuePtr;

// Drops the quote at each end; a token of this kind has both, because the lexer throws on an
// unterminated string.
std::wstring decodeDoubleQuoted(const JasmineToken& token) {
    return decodeDoubleQuotedText(token.text + 1, token.text + token.length() - 1);
}

// A backslash or an apostrophe followed by an apostrophe is one apostrophe; a backslash
// before anything else stays, together with that unit (the lexer paired them the same way).
std::wstring decodeSingleQuoted(const JasmineToken& token) {
    const wchar_t* p = token.text + 1;
    const wchar_t* end = token.text + token.length() - 1;
    std::wstring out;
    out.reserve(static_cast<size_t>(end - p));
    // Between the quotes, it''s becomes it's, a\'b becomes a'b and \d stays \d. Two backslashes
    // stay two, as the pair is consumed together.
    while (p < end) {
        wchar_t c = *p++;
        if ((c == L'\\' || c == L'\'') && p < end) {
            wchar_t next = *p++;
            if (next != L'\'')
                out.push_back(c);
            out.push_back(next);
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Holds only for units on the same line, since line is left alone; locate uses it to step over a
// one-unit delimiter.
SourcePosition shifted(SourcePosition position, int32_t units) {
    position.column += units;
    position.offset += units;
    return position;
}

// What the lexer token stream invalidates on advance is the text; positions and indices
// are copied out first.
struct TokenMark {
    int32_t index;
    SourcePosition begin;
    SourcePosition end;

    explicit TokenMark(const JasmineToken& token) : index(token.index), begin(token.begin), end(token.end) {}
};

enum ContentRule {
    CONTENT_WHOLE,     // null, booleans, numbers: content is the token
    CONTENT_DELIMITED, // quoted strings, lists, dictionaries: inside the delimiters
    CONTENT_REGEXP,    // after the opening slash, through the end
    CONTENT_NONE,      // symbols: left zero
};

// Records the span from the first to the last token and the content span within it. "ab" at offset
// 5 spans 5 to 9 with content 6 to 8; /ab/i at offset 10 spans 10 to 15 with content 11 to 15,
// closing slash and options included.
void locate(Value& value, const TokenMark& first, const TokenMark& last, ContentRule rule) {
    SourceLocation& location = value.location();
    location.hasLocation = true;
    location.beginToken = first.index;
    location.endToken = last.index;
    location.begin = first.begin;
    location.end = last.end;
    switch (rule) {
    case CONTENT_WHOLE:
        location.contentBegin = first.begin;
        location.contentEnd = last.end;
        break;
    case CONTENT_DELIMITED:
        location.contentBegin = shifted(first.begin, 1);
        location.contentEnd = shifted(last.end, -1);
        break;
    case CONTENT_REGEXP:
        location.contentBegin = shifted(first.begin, 1);
        location.contentEnd = last.end;
        break;
    case CONTENT_NONE:
        break;
    }
}

class Parser {
public:
    explicit Parser(JasmineTokenStream& stream) : m_stream(stream) {}

    ValuePtr parseDocument() {
        // A store stream stands before its first token until advanced, and current() asserts
        // there. Parsing returns after one value without reading on to the end of the stream.
        m_stream.advance(true);
        return parseValue(0);
    }

private:
    const JasmineToken& current() const { return m_stream.current(); }

    [[noreturn]] void failAt(const std::wstring& detail, const JasmineToken& token) const {
        throw JasmineSyntaxException(detail, token.begin, token.end);
    }

    [[noreturn]] void failFound(const std::wstring& expected, const JasmineToken& token) const {
        failAt(L"Expected " + expected + L" but `" + jasmineTokenKindName(token.kind) + L"` found.", token);
    }

    // Moves to the first token after the value just read. A regular expression may have
    // looked one token ahead for its options already; that token is then the next one.
    void advancePastValue() {
        if (!m_lookedAhead) {
            m_stream.advance(true);
            return;
        }
        // List and dictionary loops pass here after each item, so the flag is down again before
        // their closing token is handled.
        m_lookedAhead = false;
        if (isJasmineTrivia(current().kind))
            m_stream.advance(true);
    }

    ValuePtr parseValue(int depth) {
        const JasmineToken& token = current();
        TokenMark mark(token);
        ValuePtr value;
        ContentRule rule = CONTENT_WHOLE;
        switch (token.kind) {
        case JASMINE_TOKEN_LBRACE:
            // depth counts the open containers, so the outermost one is at 1.
            return parseDictionary(depth + 1);
        case JASMINE_TOKEN_LBRACKET:
            return parseList(depth + 1);
        case JASMINE_TOKEN_REGEXP:
            return parseRegExp();
        case JASMINE_TOKEN_DOUBLE_QUOTED:
            value = std::make_unique<StringValue>(decodeDoubleQuoted(token), StringValue::STYLE_DOUBLE_QUOTED);
            rule = CONTENT_DELIMITED;
            break;
        case JASMINE_TOKEN_SINGLE_QUOTED:
            value = std::make_unique<StringValue>(decodeSingleQuoted(token), StringValue::STYLE_SINGLE_QUOTED);
            rule = CONTENT_DELIMITED;
            break;
        case JASMINE_TOKEN_SYMBOL:
            value = std::make_unique<StringValue>(std::wstring(token.text, token.length()), StringValue::STYLE_SYMBOL);
            rule = CONTENT_NONE;
            break;
        case JASMINE_TOKEN_NUMBER:
            value = parseNumber(token);
            break;
        case JASMINE_TOKEN_TRUE:
        case JASMINE_TOKEN_FALSE:
            value = createBoolValue(token.kind == JASMINE_TOKEN_TRUE);
            break;
        case JASMINE_TOKEN_NULL:
            value = createNullValue();
            break;
        default:
            failFound(L"value token", token);
        }
        locate(*value, mark, mark, rule);
        return value;
    }

    // Tries int first and turns to double for what parseInt declines. A literal beyond the range
    // of double, such as 1e400, has no finite value and is reported as a syntax error.
    ValuePtr parseNumber(const JasmineToken& token) {
        size_t length = static_cast<size_t>(token.length());
        int integer = 0;
        if (parseInt(token.text, length, &integer))
            return std::make_unique<ScalarValue>(integer);
        double real = 0;
        if (parseDouble(token.text, length, &real) && std::isfinite(real))
            return std::make_unique<ScalarValue>(real);
        failAt(std::wstring(L"Invalid token `") + jasmineTokenKindName(JASMINE_TOKEN_NUMBER) + L"`.", token);
    }

    ValuePtr parseRegExp() {
        const JasmineToken& token = current();
        // Mark and pattern are copied before the advance: the lexer stream refills one token
        // object, so token would then describe the next token.
        TokenMark first(token);
        // The pattern is kept as written between the slashes, escapes and all.
        std::wstring pattern(token.text + 1, static_cast<size_t>(token.length() - 2));
        // Trivia is not skipped, so a symbol counts as options only if it touches the closing
        // slash: /ab/i has them, /ab/ i does not.
        const JasmineToken& next = m_stream.advance(false);
        std::wstring options;
        TokenMark last = first;
        if (next.kind == JASMINE_TOKEN_SYMBOL) {
            options.assign(next.text, static_cast<size_t>(next.length()));
            last = TokenMark(next);
        } else {
            m_lookedAhead = true;
        }
        ValuePtr value = createRegExpValue(pattern, options);
        locate(*value, first, last, CONTENT_REGEXP);
        return value;
    }

    // Moves past the opening token of a list or dictionary at this depth; returns its mark.
    TokenMark enterContainer(int depth) {
        TokenMark open(current());
        // Bounds the recursion through parseValue; exactly JASMINE_MAX_DEPTH nested containers are
        // still accepted.
        if (depth > JASMINE_MAX_DEPTH)
            failAt(L"The structure is too deep.", current());
        m_stream.advance(true);
        return open;
    }

    // Moves past the element or entry value just read and the comma after it, if any.
    void advancePastItem() {
        advancePastValue();
        if (current().kind == JASMINE_TOKEN_COMMA)
            m_stream.advance(true);
    }

    // Commas are optional and one may trail: [1 2] and [1, 2,] both give two elements. A comma
    // with no element before it is refused by parseValue, and so is the end of the stream, which
    // keeps the loop from running on.
    ValuePtr parseList(int depth) {
        TokenMark open = enterContainer(depth);
        std::unique_ptr<ListValue> list = createListValue();
        while (current().kind != JASMINE_TOKEN_RBRACKET) {
            list->append(parseValue(depth));
            advancePastItem();
        }
        // The closing bracket stays current; an enclosing container steps over it as the last
        // token of this value.
        locate(*list, open, TokenMark(current()), CONTENT_DELIMITED);
        return list;
    }

    // The words true, false and null have token kinds of their own, so they are refused as keys
    // unless quoted.
    std::wstring readKey() const {
        const JasmineToken& token = current();
        switch (token.kind) {
        case JASMINE_TOKEN_DOUBLE_QUOTED:
            return decodeDoubleQuoted(token);
        case JASMINE_TOKEN_SINGLE_QUOTED:
            return decodeSingleQuoted(token);
        case JASMINE_TOKEN_SYMBOL:
        case JASMINE_TOKEN_NUMBER: // the key 42 is the text "42"
            return std::wstring(token.text, static_cast<size_t>(token.length()));
        case JASMINE_TOKEN_EOS:
            failAt(L"Unexpectedly terminated while reading dictionary key.", token);
        default:
            failFound(L"`string`, `number` or a `symbol`", token);
        }
    }

    ValuePtr parseDictionary(int depth) {
        TokenMark open = enterContainer(depth);
        std::unique_ptr<DictionaryValue> dictionary = createDictionaryValue();
        while (current().kind != JASMINE_TOKEN_RBRACE) {
            // Key text and mark are copied before the advance to the colon, which may overwrite
            // the current token.
            std::wstring key = readKey();
            TokenMark keyMark(current());
            const JasmineToken& colon = m_stream.advance(true);
            if (colon.kind != JASMINE_TOKEN_COLON)
                failAt(std::wstring(L"Expected `") + jasmineTokenKindName(JASMINE_TOKEN_COLON) + L"` but `" +
                           jasmineTokenKindName(colon.kind) + L"` found.",
                       colon);
            m_stream.advance(true);
            ValuePtr value = parseValue(depth);
            // Set before the move below, which leaves value empty.
            value->location().keyBegin = keyMark.begin;
            value->location().keyEnd = keyMark.end;
            // A repeated key replaces the earlier value in the earlier place.
            dictionary->set(key, std::move(value), keyMark.index);
            advancePastItem();
        }
        locate(*dictionary, open, TokenMark(current()), CONTENT_DELIMITED);
        return dictionary;
    }

    JasmineTokenStream& m_stream;
    // The current token already follows the last value read (a regular expression looked
    // at it for options it did not have).
    bool m_lookedAhead = false;
};

} // namespace

std::unique_ptr<Value> parseJasmine(JasmineTokenStream& stream) {
    return Parser(stream).parseDocument();
}

std::unique_ptr<Value> parseJasmine(TextReader& reader) {
    JasmineLexer lexer(reader);
    JasmineLexerTokenStream stream(lexer);
    return parseJasmine(stream);
}

std::unique_ptr<Value> parseJasmine(const std::wstring& text) {
    JasmineStringReader reader(text);
    return parseJasmine(reader);
}

// Reads the input up to the end token before parsing, so a lexical error behind the first value is
// thrown as well. The store keeps whitespace, comments and the end token too; if the lexer throws,
// it holds the tokens read so far.
std::unique_ptr<Value> parseJasmineTokens(JasmineTokenStore& store, TextReader& reader) {
    store.clear();
    JasmineLexer lexer(reader);
    JasmineToken token;
    // The end token has to be stored: the store stream stays on its last token, and the parser
    // tells by that token's kind that input has run out.
    do {
        lexer.nextToken(token);
        store.addToken(token);
    } while (token.kind != JASMINE_TOKEN_EOS);
    JasmineStoreTokenStream stream(store);
    return parseJasmine(stream);
}

std::unique_ptr<Value> parseJasmineTokens(JasmineTokenStore& store, const std::wstring& text) {
    JasmineStringReader reader(text);
    return parseJasmineTokens(store, reader);
}

} // namespace zem
