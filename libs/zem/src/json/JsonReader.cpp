/*
 * Turns JSON text, with optional extensions such as single-quoted strings, symbols, regular
 * expressions and loose commas, into a tree of Value objects. parseJson builds one JsonReader per
 * text; parseRoot loads the first token and then descends through parseValue, while advance
 * replaces the single look-ahead token they all share. parseValue and the container functions
 * start with their first token current and return with the token after their value current. The
 * scan functions only check and measure a token; its text is decoded later from the same units. A
 * syntax error leaves as an exception that carries a source range.
 */
#include "zem/json/JsonReader.h"

#include "jasmine/StringEscape.h"
#include "zem/base/Assert.h"
#include "zem/base/Format.h"
#include "zem/jasmine/SymbolChar.h"
#include "zem/text/StringUtil.h"
#include "zem/value/Values.h"

#include <cmath>
#include <memory>

namespace zem {

namespace {

// The values index the NAMES table in tokenName, so a kind added or moved here has to be added or
// moved at the same place there.
enum TokenKind {
    TOKEN_LEFT_BRACE = 0,
    TOKEN_RIGHT_BRACE = 1,
    TOKEN_LEFT_BRACKET = 2,
    TOKEN_RIGHT_BRACKET = 3,
    TOKEN_DOUBLE_QUOTED = 4,
    TOKEN_NUMBER = 5,
    TOKEN_TRUE = 6,
    TOKEN_FALSE = 7,
    TOKEN_NULL = 8,
    TOKEN_COMMA = 9,
    TOKEN_COLON = 10,
    TOKEN_END = 11,
    TOKEN_INVALID = 12,
    TOKEN_REGEXP = 13,
    TOKEN_SINGLE_QUOTED = 14,
    TOKEN_SYMBOL = 15,
};

const wchar_t* tokenName(int kind) {
    static const wchar_t* const NAMES[] = {L"{",
                                           L"}",
                                           L"[",
                                           L"]",
                                           L"string-double-quoted",
                                           L"number",
                                           L"true",
                                           L"false",
                                           L"null",
                                           L",",
                                           L":",
                                           L"eos",
                                           L"invalid",
                                           L"reg-exp",
                                           L"string-single-quoted",
                                           L"string-symbol"};
    // The bound comes from the table's own size, so a kind without a name yields a fallback text
    // instead of a read past the end.
    if (kind < 0 || kind >= static_cast<int>(sizeof(NAMES) / sizeof(NAMES[0])))
        return L"unknown";
    return NAMES[kind];
}

const wchar_t* const EXPECTED_KEY = L"string-double-quoted, string-single-quoted or string-symbol";

// A view into the caller's text, not a copy, so it is valid only as long as that text is. The
// quotes around a string count in its length, which is why the decoders step in one unit from each
// side.
struct Token {
    int kind = TOKEN_END;
    const wchar_t* start = nullptr;
    size_t length = 0;
};

// The kind of a token made of this one unit, or TOKEN_INVALID.
int punctuationKind(wchar_t c) {
    switch (c) {
    case L'{':
        return TOKEN_LEFT_BRACE;
    case L'}':
        return TOKEN_RIGHT_BRACE;
    case L'[':
        return TOKEN_LEFT_BRACKET;
    case L']':
        return TOKEN_RIGHT_BRACKET;
    case L',':
        return TOKEN_COMMA;
    case L':':
        return TOKEN_COLON;
    default:
        return TOKEN_INVALID;
    }
}

// Recursive descent with a one-token look-ahead. The recursion is bounded by
// JSON_MAX_DEPTH, so even a hostile text costs a hundred frames at most.
class JsonReader {
public:
    // The settings are copied but the text is only pointed to. No token is read yet: parseRoot has
    // to load the first one before m_token means anything.
    JsonReader(const JsonReaderSettings& settings, const wchar_t* text, size_t length)
        : m_settings(settings), m_begin(text), m_end(text + length), m_pos(text) {}

    std::unique_ptr<Value> parseRoot() {
        advance();
        if (m_token.kind != TOKEN_LEFT_BRACE && m_token.kind != TOKEN_LEFT_BRACKET)
            throw JsonBadRootElementTypeException(tokenBegin(), tokenEnd());
        std::unique_ptr<Value> root = parseValue(1);
        // parseValue has already read the token after the root's closing bracket. Blanks and
        // comments may follow the root, but [1] 2 stops here with the 2 as the reported range.
        if (m_token.kind != TOKEN_END)
            throw JsonUnexpectedDataAfterRoot(tokenBegin(), tokenEnd());
        return root;
    }

private:
    // ---- positions (computed only when something fails)

    SourcePosition positionOf(const wchar_t* p) const {
        // Counts from the beginning of the text on each call. Only a line feed starts a new line,
        // and columns count from zero: in a text of a brace, a line feed, two blanks and an x, the
        // x has offset 4 and lineStart is 2, so its column is 2.
        SourcePosition pos;
        pos.offset = static_cast<int32_t>(p - m_begin);
        const wchar_t* lineStart = m_begin;
        for (const wchar_t* q = m_begin; q < p; ++q) {
            if (*q == L'\n') {
                ++pos.line;
                lineStart = q + 1;
            }
        }
        pos.column = static_cast<int32_t>(p - lineStart);
        return pos;
    }
    SourcePosition tokenBegin() const { return positionOf(m_token.start); }
    SourcePosition tokenEnd() const { return positionOf(m_token.start + m_token.length); }

    [[noreturn]] void throwTerminated(const wchar_t* from) const {
        throw UnexpectedlyTerminatedException(positionOf(from), positionOf(m_end));
    }
    // Called with TOKEN_END current. That token starts at m_end, so both ends of the reported
    // range are the end of the text.
    [[noreturn]] void throwTerminatedInStructure() const { throwTerminated(m_token.start); }

    // ---- tokens

    void skipBlanksAndComments() {
        while (m_pos < m_end) {
            wchar_t c = *m_pos;
            if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
                ++m_pos;
                continue;
            }
            // A slash that opens no comment stays unread, since scanToken may take it as the start
            // of a regular expression.
            if (c != L'/' || m_pos + 1 >= m_end)
                return;
            if (m_pos[1] == L'/') {
                m_pos += 2;
                while (m_pos < m_end && *m_pos != L'\n' && *m_pos != L'\r')
                    ++m_pos;
                if (m_pos < m_end)
                    ++m_pos;
                continue;
            }
            if (m_pos[1] != L'*')
                return;
            // Both opening units are passed before the search, so the opening star cannot also
            // serve as the closing one.
            m_pos += 2;
            while (m_pos < m_end && !(*m_pos == L'*' && m_pos + 1 < m_end && m_pos[1] == L'/'))
                ++m_pos;
            // An unclosed block comment runs to the end of the text without an error of its own;
            // the parser then meets TOKEN_END.
            m_pos = m_pos < m_end ? m_pos + 2 : m_end;
        }
    }

    // Overwrites the look-ahead, so a caller that still needs the old token must decode or copy it
    // first. The start is taken after blanks are skipped, and the length is however far scanToken
    // moved m_pos.
    void advance() {
        skipBlanksAndComments();
        m_token.start = m_pos;
        m_token.kind = scanToken();
        m_token.length = static_cast<size_t>(m_pos - m_token.start);
    }

    // Moves past word when the text at m_pos starts with it.
    bool takeWord(const wchar_t* word, size_t length) {
        // The remaining length is compared first, so the loop cannot read past m_end. m_pos moves
        // only on a full match, which lets scanToken try the same units as a symbol afterwards.
        if (static_cast<size_t>(m_end - m_pos) < length)
            return false;
        for (size_t i = 0; i < length; ++i) {
            if (m_pos[i] != word[i])
                return false;
        }
        m_pos += length;
        return true;
    }

    // Reads one token at m_pos and leaves m_pos after it.
    int scanToken() {
        if (m_pos >= m_end)
            return TOKEN_END;
        wchar_t c = *m_pos;
        int punctuation = punctuationKind(c);
        if (punctuation != TOKEN_INVALID) {
            ++m_pos;
            return punctuation;
        }
        // Leaving this switch by a break means that no fixed form matched or that its extension is
        // off. The text is then tried as a symbol before it counts as invalid.
        switch (c) {
        case L'"':
            scanDoubleQuoted();
            return TOKEN_DOUBLE_QUOTED;
        case L'\'':
            if (!m_settings.allowSingleQuoted)
                break;
            scanSingleQuoted();
            return TOKEN_SINGLE_QUOTED;
        case L'/':
            if (!m_settings.allowRegExp)
                break;
            scanRegExp();
            return TOKEN_REGEXP;
        case L't':
            if (takeWord(L"true", 4))
                return TOKEN_TRUE;
            break;
        case L'f':
            if (takeWord(L"false", 5))
                return TOKEN_FALSE;
            break;
        case L'n':
            if (takeWord(L"null", 4))
                return TOKEN_NULL;
            break;
        default:
            if (c == L'-' || isDecimalDigit(c))
                return scanNumber();
            break;
        }
        if (m_settings.allowSymbols && isSymbolChar(c)) {
            scanSymbolRun();
            return TOKEN_SYMBOL;
        }
        // The offending unit is consumed, which gives the invalid token a length of one for the
        // error's range.
        ++m_pos;
        return TOKEN_INVALID;
    }

    void scanSymbolRun() {
        while (m_pos < m_end && isSymbolChar(*m_pos))
            ++m_pos;
    }

    void skipDigits(const wchar_t*& p) const {
        while (p < m_end && isDecimalDigit(*p))
            ++p;
    }

    // Matches on a local p and moves m_pos only once the outcome is known, because a failed match
    // may be read again as a symbol. On 1.5e-3, p passes the 1, then .5, then e-3; the point and
    // the exponent each need at least one digit after them.
    int scanNumber() {
        const wchar_t* start = m_pos;
        const wchar_t* p = m_pos;
        bool wellFormed = true;
        if (*p == L'-')
            ++p;
        // A leading zero stands alone: 01 gives the number token 0, and the 1 becomes a token of
        // its own.
        if (p < m_end && *p == L'0')
            ++p;
        else if (p < m_end && isDecimalDigit(*p))
            skipDigits(p);
        else
            wellFormed = false;
        if (wellFormed && p < m_end && *p == L'.') {
            ++p;
            wellFormed = p < m_end && isDecimalDigit(*p);
            skipDigits(p);
        }
        if (wellFormed && p < m_end && (*p == L'e' || *p == L'E')) {
            ++p;
            if (p < m_end && (*p == L'+' || *p == L'-'))
                ++p;
            wellFormed = p < m_end && isDecimalDigit(*p);
            skipDigits(p);
        }
        if (wellFormed) {
            m_pos = p;
            return TOKEN_NUMBER;
        }
        // A minus sign that begins no number is read again from its start as a symbol, whatever p
        // has passed by then.
        if (m_settings.allowSymbols && *start == L'-') {
            m_pos = start;
            scanSymbolRun();
            return TOKEN_SYMBOL;
        }
        // The invalid token covers what was matched before the failure: for 1.x it has length 2,
        // the digit and the point.
        m_pos = p > start ? p : start + 1;
        return TOKEN_INVALID;
    }

    // Needs a unit after the backslash, since it reads backslash[1] and reports two units.
    // scanDoubleQuoted tests for that before calling.
    [[noreturn]] void throwInvalidEscape(const wchar_t* backslash) const {
        std::wstring letter(1, backslash[1]);
        throw InvalidEscapeInStringException(format(L"Invalid escape sequence `%s` in a string.", letter.c_str()),
                                             positionOf(backslash), positionOf(backslash + 2));
    }

    // p may equal m_end but must not lie beyond it, or the difference would turn into a huge
    // unsigned number and pass the test.
    bool hexDigitsFollow(const wchar_t* p, size_t count) const {
        if (static_cast<size_t>(m_end - p) < count)
            return false;
        for (size_t i = 0; i < count; ++i) {
            if (!isHexDigit(p[i]))
                return false;
        }
        return true;
    }

    // Checks the string without building its text, stepping over each escape as a whole so that an
    // escaped quote does not end it. Units other than the quote and the backslash pass unchecked,
    // raw line feeds included.
    void scanDoubleQuoted() {
        const wchar_t* start = m_pos;
        const wchar_t* p = m_pos + 1;
        for (;;) {
            if (p >= m_end)
                throwTerminated(start);
            wchar_t c = *p;
            if (c == L'"') {
                m_pos = p + 1;
                return;
            }
            if (c != L'\\') {
                ++p;
                continue;
            }
            if (p + 1 >= m_end)
                throwTerminated(start);
            wchar_t letter = p[1];
            if (simpleEscapeUnit(letter) >= 0) {
                p += 2;
                continue;
            }
            // Zero digits means that the letter starts no known escape. A u escape spans 2 + 4 = 6
            // units and an x escape 2 + 2 = 4. Digits cut off by the end of the text are reported
            // as a bad escape, not as an unterminated string.
            size_t digits = letter == L'u' ? 4 : letter == L'x' ? 2 : 0;
            if (digits == 0 || !hexDigitsFollow(p + 2, digits))
                throwInvalidEscape(p);
            p += 2 + digits;
        }
    }

    // An apostrophe ends the string unless another follows directly; such a pair is content. A
    // backslash has no special meaning here.
    void scanSingleQuoted() {
        const wchar_t* start = m_pos;
        const wchar_t* p = m_pos + 1;
        for (;;) {
            if (p >= m_end)
                throwTerminated(start);
            if (*p != L'\'') {
                ++p;
                continue;
            }
            if (p + 1 < m_end && p[1] == L'\'') {
                p += 2;
                continue;
            }
            m_pos = p + 1;
            return;
        }
    }

    // A slash followed by a slash or a star was already skipped as a comment, so a pattern that
    // gets here is never empty and never begins with a star. The first unescaped slash ends it,
    // even between square brackets.
    void scanRegExp() {
        const wchar_t* start = m_pos;
        const wchar_t* p = m_pos + 1;
        for (;;) {
            if (p >= m_end)
                throwTerminated(start);
            if (*p == L'\\') {
                // The step is held at m_end, so a backslash as the last unit leads to the
                // termination error above.
                p = p + 2 <= m_end ? p + 2 : m_end;
                continue;
            }
            ++p;
            if (p[-1] == L'/')
                break;
        }
        m_pos = p;
        scanSymbolRun(); // the options
    }

    // ---- token texts

    // Only called on tokens the scanner validated.
    static std::wstring decodeDoubleQuoted(const Token& token) {
        return decodeDoubleQuotedText(token.start + 1, token.start + token.length - 1);
    }

    // The scanner lets an apostrophe inside the quotes through only as a pair, so the skip after
    // one cannot pass end: 'it''s' gives it's.
    static std::wstring decodeSingleQuoted(const Token& token) {
        std::wstring out;
        out.reserve(token.length);
        const wchar_t* p = token.start + 1;
        const wchar_t* end = token.start + token.length - 1;
        while (p < end) {
            wchar_t c = *p++;
            out += c;
            if (c == L'\'')
                ++p; // the second of a doubled apostrophe
        }
        return out;
    }

    // Leaves the look-ahead in place so that the caller can still report the key's position. A
    // number used as a key keeps its spelling, so 1 and 1.0 give different texts. The bare words
    // true, false and null are refused even when symbols are allowed.
    std::wstring keyText() const {
        switch (m_token.kind) {
        case TOKEN_DOUBLE_QUOTED:
            return decodeDoubleQuoted(m_token);
        case TOKEN_SINGLE_QUOTED:
            return decodeSingleQuoted(m_token);
        case TOKEN_SYMBOL:
            return std::wstring(m_token.start, m_token.length);
        case TOKEN_NUMBER:
            if (m_settings.allowSymbols)
                return std::wstring(m_token.start, m_token.length);
            break;
        case TOKEN_END:
            throwTerminatedInStructure();
        default:
            break;
        }
        throw UnexpectedTokenException(tokenName(m_token.kind), EXPECTED_KEY, tokenBegin(), tokenEnd());
    }

    std::unique_ptr<Value> numberValue() const {
        int integer = 0;
        if (parseInt(m_token.start, m_token.length, &integer))
            return std::make_unique<ScalarValue>(integer);
        double real = 0;
        if (parseDouble(m_token.start, m_token.length, &real) && std::isfinite(real))
            return std::make_unique<ScalarValue>(real);
        // The conversion also refuses numbers too small for a double; those are finite
        // and read as zero. Only the ones too large are an error.
        if (isBelowOne(m_token))
            return std::make_unique<ScalarValue>(*m_token.start == L'-' ? -0.0 : 0.0);
        throw JsonUnexpectedStateException(tokenBegin(), tokenEnd());
    }

    // For a well-formed number token: whether its magnitude is below 1, judged from the
    // position of its first significant digit and its exponent.
    static bool isBelowOne(const Token& token) {
        const wchar_t* p = token.start;
        const wchar_t* end = token.start + token.length;
        if (*p == L'-')
            ++p;
        long long order = 0; // decimal exponent of the first significant digit, before the 'e'
        bool significant = false;
        long long integerDigits = 0;
        for (; p < end && isDecimalDigit(*p); ++p) {
            if (*p != L'0' || significant) {
                significant = true;
                ++integerDigits;
            }
        }
        if (significant) {
            order = integerDigits - 1;
        } else if (p < end && *p == L'.') {
            order = -1;
            for (++p; p < end && *p == L'0'; ++p)
                --order;
            if (p >= end || !isDecimalDigit(*p))
                return true; // all zeros
        } else {
            // The integer part is zero and no fraction follows, as in 0e5, so the value is zero
            // whatever the exponent.
            return true;
        }
        while (p < end && *p != L'e' && *p != L'E')
            ++p;
        long long exponent = 0;
        if (p < end) {
            ++p;
            bool negative = p < end && *p == L'-';
            if (p < end && (*p == L'-' || *p == L'+'))
                ++p;
            for (; p < end; ++p) {
                // Once the exponent has nine digits the rest are dropped, so it stays at or below
                // 999999999 and cannot overflow.
                if (exponent < 100000000)
                    exponent = exponent * 10 + (*p - L'0');
            }
            if (negative)
                exponent = -exponent;
        }
        // The sum is the decimal place of the first significant digit. For 0.00012e2 the point and
        // three zeros give order -4, the exponent adds 2, and -2 means below 1. For 1e400 the sum
        // is 0 + 400, so the number is too large rather than too small.
        return order + exponent < 0;
    }

    // Finds the closing slash by the same rule as scanRegExp. The loop has no bound of its own and
    // relies on that scan having found one. Escapes stay in the pattern undecoded, and whatever
    // follows the slash is the options.
    std::unique_ptr<Value> regExpValue() const {
        const wchar_t* p = m_token.start + 1;
        const wchar_t* end = m_token.start + m_token.length;
        const wchar_t* patternEnd = p;
        while (*patternEnd != L'/')
            patternEnd += *patternEnd == L'\\' ? 2 : 1;
        return std::make_unique<RegExpValue>(std::wstring(p, patternEnd), std::wstring(patternEnd + 1, end));
    }

    // ---- values

    // Reads the value starting at the current token; leaves the token after it current.
    std::unique_ptr<Value> parseValue(int depth) {
        // Scalars count as a level too: the root has depth 1 and its elements depth 2. The
        // reported position is m_pos, just after the look-ahead token.
        if (depth > JSON_MAX_DEPTH) {
            SourcePosition here = positionOf(m_pos);
            throw JsonTooMuchNestingException(here, here);
        }
        std::unique_ptr<Value> value;
        switch (m_token.kind) {
        case TOKEN_LEFT_BRACE:
            // Containers return directly because they read the token after their closing bracket
            // themselves; the scalar cases break and share the advance below.
            return parseDictionary(depth);
        case TOKEN_LEFT_BRACKET:
            return parseList(depth);
        case TOKEN_DOUBLE_QUOTED:
            value = std::make_unique<StringValue>(decodeDoubleQuoted(m_token));
            break;
        case TOKEN_SINGLE_QUOTED:
            value = std::make_unique<StringValue>(decodeSingleQuoted(m_token));
            break;
        case TOKEN_SYMBOL:
            value =
                std::make_unique<StringValue>(std::wstring(m_token.start, m_token.length), StringValue::STYLE_SYMBOL);
            break;
        case TOKEN_NUMBER:
            value = numberValue();
            break;
        case TOKEN_TRUE:
        case TOKEN_FALSE:
            value = createBoolValue(m_token.kind == TOKEN_TRUE);
            break;
        case TOKEN_NULL:
            value = createNullValue();
            break;
        case TOKEN_REGEXP:
            value = regExpValue();
            break;
        case TOKEN_END:
            throwTerminatedInStructure();
        case TOKEN_INVALID:
            throw UnexpectedTokenException(L"", L"", tokenBegin(), tokenEnd());
        default: // "}", "]", "," or ":"
            throw ParserException(L"", tokenBegin(), tokenEnd());
        }
        advance();
        return value;
    }

    // After a separating comma: true when the container's closing token follows, which
    // is a trailing comma.
    bool closesAfterComma(int closingKind) {
        // Copied because advance overwrites m_token, and a refused trailing comma is reported at
        // its own position, not at the bracket after it.
        Token comma = m_token;
        advance();
        if (m_token.kind == TOKEN_END)
            throwTerminatedInStructure();
        if (m_token.kind != closingKind)
            return false;
        if (!m_settings.allowTrailingComma)
            throw JsonTrailingCommaException(positionOf(comma.start), positionOf(comma.start + comma.length));
        return true;
    }

    enum ItemEnd {
        ITEM_CLOSES,        // the container's closing token is current
        ITEM_NEXT,          // the next entry or element is current
        ITEM_COMMA_MISSING, // the next one stands right after it, and the settings want a comma
    };

    // After an entry or element: moves past the comma that separates it from the next.
    // The container says what a missing comma throws.
    ItemEnd endOfItem(int closingKind) {
        if (m_token.kind == TOKEN_COMMA)
            return closesAfterComma(closingKind) ? ITEM_CLOSES : ITEM_NEXT;
        if (m_token.kind == closingKind)
            return ITEM_CLOSES;
        if (m_token.kind == TOKEN_END)
            throwTerminatedInStructure();
        // With missing commas allowed, [1 2] goes on with the 2 as the next element. The token's
        // kind is not checked here; parseValue or keyText refuses one that cannot start an item.
        return m_settings.allowMissingComma ? ITEM_NEXT : ITEM_COMMA_MISSING;
    }

    std::unique_ptr<Value> parseDictionary(int depth) {
        std::unique_ptr<DictionaryValue> dict = std::make_unique<DictionaryValue>();
        advance();
        if (m_token.kind == TOKEN_END)
            throwTerminatedInStructure();
        if (m_token.kind == TOKEN_RIGHT_BRACE) {
            advance();
            return dict;
        }
        for (;;) {
            std::wstring key = keyText();
            // Tested before advance, while the key token is still current for the error's range.
            if (key.empty())
                throw JsonInvalidDictionaryKeyException(tokenBegin(), tokenEnd());
            advance();
            if (m_token.kind == TOKEN_END)
                throwTerminatedInStructure();
            if (m_token.kind != TOKEN_COLON)
                throw UnexpectedTokenException(tokenName(m_token.kind), L":", tokenBegin(), tokenEnd());
            advance();
            // The colon is already passed, so parseValue finds the value's first token current and
            // leaves the comma or brace for endOfItem.
            dict->set(key, parseValue(depth + 1), 0);

            ItemEnd end = endOfItem(TOKEN_RIGHT_BRACE);
            if (end == ITEM_CLOSES)
                break;
            if (end == ITEM_COMMA_MISSING)
                throw UnexpectedTokenException(tokenName(m_token.kind), L"}", tokenBegin(), tokenEnd());
        }
        advance(); // past "}"
        return dict;
    }

    // Entered with the opening bracket current. The end of the text needs no test of its own here:
    // parseValue throws when an element should start, and endOfItem throws after one.
    std::unique_ptr<Value> parseList(int depth) {
        std::unique_ptr<ListValue> list = std::make_unique<ListValue>();
        advance();
        if (m_token.kind == TOKEN_RIGHT_BRACKET) {
            advance();
            return list;
        }
        for (;;) {
            list->append(parseValue(depth + 1));
            ItemEnd end = endOfItem(TOKEN_RIGHT_BRACKET);
            if (end == ITEM_CLOSES)
                break;
            if (end == ITEM_COMMA_MISSING)
                throw JsonUnexpectedStateException(tokenBegin(), tokenEnd());
        }
        advance(); // past "]"
        return list;
    }

    const JsonReaderSettings m_settings;
    const wchar_t* const m_begin;
    const wchar_t* const m_end;
    const wchar_t* m_pos; // m_begin <= m_pos <= m_end
    Token m_token;        // the look-ahead
};

} // namespace

// Each call has its own reader, so nothing carries over between texts. The null test comes before
// the constructor computes text + length.
std::unique_ptr<Value> parseJson(const JsonReaderSettings& settings, const wchar_t* text, size_t length) {
    throwIfNull(text);
    return JsonReader(settings, text, length).parseRoot();
}

// data() is not null even for an empty string, so an empty text gets as far as parseRoot and fails
// there as a bad root element.
std::unique_ptr<Value> parseJson(const JsonReaderSettings& settings, const std::wstring& text) {
    return parseJson(settings, text.data(), text.size());
}

} // namespace zem
