/*
 * Fills numbered placeholders such as {0} in a text with values. The constructor parses the source
 * once into a list of nodes, literal text or parameter references, and the result is built only
 * when it is asked for, by letting each node append to one string in order. That result is kept
 * until a parameter is set again. A parameter is a tagged value that holds an integer, a borrowed
 * pointer or its own copy of a string, and its type decides how it is written.
 */
#include "zem/text/StringTemplate.h"

#include "zem/base/Exception.h"
#include "zem/text/RegEx.h"
#include "zem/text/StringScanner.h"
#include "zem/text/StringUtil.h"

namespace zem {

namespace {

// Made once, on first use, and kept for the life of the process.
const RegEx* parameterPattern() {
    static const RegExPtr pattern = RegEx::create(L"[0-9]+", REGEX_CAPTURE_GROUP, 0);
    return pattern.get();
}

bool isTextType(int32_t type) {
    return type == StringTemplate::Parameter::TYPE_TEXT || type == StringTemplate::Parameter::TYPE_ASCII ||
           type == StringTemplate::Parameter::TYPE_TEXT_COPY || type == StringTemplate::Parameter::TYPE_ASCII_COPY;
}

} // namespace

StringTemplate::Parameter::Parameter(int value) : m_type(TYPE_INT) {
    m_value.integer = value;
}

StringTemplate::Parameter::Parameter(int32_t type, int value) : m_type(type) {
    // For the text types value is ignored and the pointer starts as null; the factories below fill
    // it in afterwards.
    if (isTextType(type))
        m_value.wide = nullptr;
    else
        m_value.integer = value;
}

StringTemplate::Parameter StringTemplate::Parameter::text(const wchar_t* text) {
    Parameter parameter(TYPE_TEXT, 0);
    // Only the pointer is kept, also in copies of the parameter, so the characters must stay valid
    // until the last getText() that reads them.
    parameter.m_value.wide = text;
    return parameter;
}

StringTemplate::Parameter StringTemplate::Parameter::ascii(const char* text) {
    Parameter parameter(TYPE_ASCII, 0);
    parameter.m_value.narrow = text;
    return parameter;
}

StringTemplate::Parameter StringTemplate::Parameter::textCopy(const wchar_t* text) {
    Parameter parameter(TYPE_TEXT_COPY, 0);
    if (text) {
        parameter.m_wideCopy = text;
        // Points into the parameter's own string, so the caller's buffer may go; a null text
        // leaves the pointer null and prints nothing.
        parameter.m_value.wide = parameter.m_wideCopy.c_str();
    }
    return parameter;
}

StringTemplate::Parameter StringTemplate::Parameter::asciiCopy(const char* text) {
    Parameter parameter(TYPE_ASCII_COPY, 0);
    if (text) {
        parameter.m_narrowCopy = text;
        parameter.m_value.narrow = parameter.m_narrowCopy.c_str();
    }
    return parameter;
}

StringTemplate::Parameter::Parameter(const Parameter& other) : m_type(TYPE_INT) {
    m_value.integer = 0;
    copyFrom(other);
}

StringTemplate::Parameter& StringTemplate::Parameter::operator=(const Parameter& other) {
    // Without this check a self-assignment would clear the strings in release() and then copy the
    // emptied value.
    if (this != &other) {
        release();
        copyFrom(other);
    }
    return *this;
}

StringTemplate::Parameter::~Parameter() {
    release();
}

void StringTemplate::Parameter::copyFrom(const Parameter& other) {
    m_type = other.m_type;
    m_value = other.m_value;
    m_wideCopy = other.m_wideCopy;
    m_narrowCopy = other.m_narrowCopy;
    // The copy's own text, not the other's, which may go first.
    if (m_type == TYPE_TEXT_COPY && m_value.wide)
        m_value.wide = m_wideCopy.c_str();
    else if (m_type == TYPE_ASCII_COPY && m_value.narrow)
        m_value.narrow = m_narrowCopy.c_str();
}

void StringTemplate::Parameter::release() {
    m_wideCopy.clear();
    m_narrowCopy.clear();
    m_type = TYPE_INT;
    m_value.integer = 0;
}

void StringTemplate::Parameter::appendTo(std::wstring& out) const {
    switch (m_type) {
    case TYPE_INT:
        formatInt(out, m_value.integer, 10);
        return;
    case TYPE_TEXT:
    case TYPE_TEXT_COPY:
        if (m_value.wide)
            out.append(m_value.wide);
        return;
    case TYPE_ASCII:
    case TYPE_ASCII_COPY:
        appendAscii(m_value.narrow, out);
        return;
    default:
        throw IllegalStateException(L"Unexpected state");
    }
}

void StringTemplateTextNode::append(const StringTemplate::Parameters&, std::wstring& out) const {
    out.append(m_text);
}

void StringTemplateParameterNode::append(const StringTemplate::Parameters& parameters, std::wstring& out) const {
    auto found = parameters.find(m_index);
    // A placeholder whose index has no parameter adds nothing to the text.
    if (found != parameters.end())
        found->second.appendTo(out);
}

StringTemplate::StringTemplate(const std::wstring& text) : m_source(text) {
    parse();
}

StringTemplate::~StringTemplate() = default;

void StringTemplate::setParameter(unsigned index, const Parameter& parameter) {
    m_parameters.insert_or_assign(index, parameter);
    // Clearing the text is what marks it stale for getText().
    m_text.clear();
}

const std::wstring& StringTemplate::getText() {
    // Empty doubles as not built yet, so a template whose result is empty runs its nodes again on
    // each call.
    if (m_text.empty()) {
        for (const std::unique_ptr<Node>& node : m_nodes)
            node->append(m_parameters, m_text);
    }
    return m_text;
}

void StringTemplate::flushText(std::wstring& pending) {
    if (pending.empty())
        return;
    m_nodes.emplace_back(new StringTemplateTextNode(pending));
    pending.clear();
}

void StringTemplate::parse() {
    // The scanner reads NUL-terminated text, so a NUL inside the source is carried over
    // as literal text between the runs it separates.
    std::wstring pending;
    const wchar_t* start = m_source.c_str();
    const wchar_t* end = start + m_source.size();
    for (;;) {
        const wchar_t* stop = start;
        while (stop < end && *stop)
            ++stop;
        parseSegment(start, static_cast<int>(stop - start), pending);
        if (stop >= end)
            break;
        pending.push_back(L'\0');
        start = stop + 1;
    }
    flushText(pending);
}

// For "a{12}b" the text "a" is flushed as a node at the brace, then "12" matches, "}" closes it
// and a node for parameter 12 follows; "b" remains in pending for the caller to flush.
void StringTemplate::parseSegment(const wchar_t* text, int length, std::wstring& pending) {
    if (length == 0)
        return;
    StringScanner scanner(text, length);
    while (!scanner.isEnd()) {
        wchar_t unit = scanner.getChar();
        if (unit != L'{') {
            pending.push_back(unit);
            continue;
        }
        int brace = scanner.previousPosition();
        if (scanner.isEnd() || scanner.peekChar() == L'{') {
            // "{{" and a final "{" are plain text.
            pending.push_back(L'{');
            // The second brace is consumed here as well, so it cannot open a placeholder: "{{0}"
            // comes out unchanged.
            if (!scanner.isEnd())
                pending.push_back(scanner.getChar());
            continue;
        }
        flushText(pending);
        unsigned index = 0;
        // The order matters, because each condition consumes input or depends on the one before.
        // An index too large for unsigned makes parseUInt() fail, and the placeholder stays as
        // text.
        if (scanner.scan(parameterPattern()) && parseUInt(scanner.getGroup(0), &index) && scanner.getChar() == L'}') {
            m_nodes.emplace_back(new StringTemplateParameterNode(index));
            continue;
        }
        // Not a placeholder: everything read since the brace stays as written.
        pending.append(text + brace, static_cast<size_t>(scanner.position() - brace));
    }
}

} // namespace zem
