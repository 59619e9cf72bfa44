/*
 * Produces a span's text by running its source text through a regular expression and a format.
 * transformElement compiles both from the stored strings, so it must run after those strings
 * change, as the second constructor and read do. replaceText sends incoming text through textFor
 * and substitute before the base class stores it. write and read carry the strings, not the
 * compiled forms.
 */
#include "corvel/document/SpanTransformation.h"

#include "corvel/config/StreamFields.h"
#include "zem/base/Crc.h"
#include "zem/log/LogManager.h"

namespace corvel {

const uint32_t SpanTransformation::CLASS_TAG = zem::crc32String(L"SpanTransformation");

namespace {

// Spans read back from the undo journal are made by class tag. Registered with the first
// transformation made, not at start-up: the span classes' own tags are computed at
// start-up in an order no file controls.
void registerOnce() {
    // The initializer of a local static runs once, on the first call; the comma expression calls
    // registerClass and then yields true.
    static const bool registered = (SpanTransformation::registerClass(), true);
    (void)registered;
}

} // namespace

// Used by the factory in registerClass. Nothing is compiled yet, so transform yields no text until
// read has filled in the strings.
SpanTransformation::SpanTransformation() {
    registerOnce();
}

SpanTransformation::SpanTransformation(const std::wstring& format, const std::wstring& pattern,
                                       const std::wstring& options, const std::wstring& name)
    : Span(name), m_pattern(pattern), m_options(options), m_format(format) {
    registerOnce();
    transformElement();
}

void SpanTransformation::registerClass() {
    Span::registerClass(CLASS_TAG, [] { return std::unique_ptr<Span>(std::make_unique<SpanTransformation>()); });
}

// A pattern that fails to compile is logged and leaves m_regex null, which substitute treats as no
// match. The callers here ignore the result, so such a span still exists but gives empty text.
bool SpanTransformation::transformElement() {
    RegExOptions options = parseRegExOptions(m_options.c_str());
    m_regex = RegEx::create(m_pattern, options.bits, options.globalFlag);
    zem::RegExError error;
    if (!m_regex->isCompiled() || m_regex->getError(error)) {
        zem::logMessage(zem::LOG_INFO, zem::LOG_UNKNOWN_SOURCE, L"TransformElement: RegEx `%s` cannot be compiled.",
                        m_pattern.c_str());
        m_regex.reset();
    }
    m_program.reset(new FormatProgram(m_format));
    return m_regex && m_program;
}

// Returns false and leaves out as it was for empty text, a missing regex or no match; textFor
// depends on this to return an empty string.
bool SpanTransformation::transform(const std::wstring& text, std::wstring& out) const {
    return substitute(m_program.get(), out, text, m_regex.get());
}

std::wstring SpanTransformation::textFor(const std::wstring& source) const {
    // Nothing for a text the pattern does not match: a mirror such as `${1/^(\w+)$/, $1/}`
    // is written to show something only while its field fits the pattern.
    std::wstring result;
    transform(source, result);
    return result;
}

void SpanTransformation::replaceText(DocumentController* controller, int32_t length, const wchar_t* text) {
    const std::wstring result = textFor(std::wstring(text, static_cast<size_t>(length)));
    // The base class gets the length of the result, not of the source, as the two can differ.
    Span::replaceText(controller, static_cast<int32_t>(result.size()), result.c_str());
}

void SpanTransformation::write(Stream& stream, const SpanTable& table) const {
    Span::write(stream, table);
    writeText(stream, m_pattern);
    writeText(stream, m_options);
    writeText(stream, m_format);
}

bool SpanTransformation::read(Stream& stream, const SpanTable& table) {
    Fields fields;
    std::wstring pattern, options, format;
    if (!readSpanFields(stream, fields) || !readText(stream, pattern) || !readText(stream, options) ||
        !readText(stream, format))
        return false;
    // Reached only once every field has been read, so a short stream leaves the span unchanged.
    applySpanFields(fields);
    (void)table;
    m_pattern = pattern;
    m_options = options;
    m_format = format;
    transformElement();
    return true;
}

// Replaces the first match, or every match found when the regex is global, and copies the text
// between matches as it stands. With pattern "-" and format "+", "a-b-c" becomes "a+b+c" when
// global and "a+b-c" otherwise.
bool substitute(const FormatProgram* program, std::wstring& out, const std::wstring& text, const RegEx* regex) {
    if (text.empty() || !regex || !program)
        return false;
    std::unique_ptr<MatchResultsRegEx> match = zem::createMatchResultsRegEx();
    const wchar_t* start = text.c_str();
    const wchar_t* end = start + text.size();
    std::wstring result;
    size_t previousEnd = 0, at = 0;
    bool matched = false;
    do {
        // The search begins at start + at but is still given the whole text, and match offsets are
        // used as indexes into that text.
        RegEx::search(match.get(), regex, start, end, start + at, end);
        if (!match->isMatched())
            break;
        matched = true;
        size_t matchStart = static_cast<size_t>(match->getBegin(0)), matchEnd = static_cast<size_t>(match->getEnd(0));
        result.append(text, previousEnd, matchStart - previousEnd);
        zem::MatchGroupTexts groups;
        match->getGroupTexts(start, static_cast<int>(text.size()), groups);
        // Supplies group texts to the format. False means the group has no text in this match, and
        // a null out asks only whether it has one.
        program->execute(
            [&](int32_t group, std::wstring* out) {
                auto found = groups.find(static_cast<unsigned>(group));
                if (found == groups.end())
                    return false;
                if (out)
                    *out = found->second;
                return true;
            },
            result);
        previousEnd = matchEnd;
        // An empty match moves the search on by one character, or the loop would find it again
        // forever. previousEnd stays put, so the skipped character is copied by the next append.
        at = matchEnd + (matchEnd == matchStart ? 1 : 0);
    } while (regex->globalFlag() && at < text.size());
    if (!matched)
        return false;
    result.append(text, previousEnd, std::wstring::npos);
    // Written last, so a failed call never leaves a partial result in out.
    out = result;
    return true;
}

} // namespace corvel
