#include "corvel/bundles/SnippetInstantiation.h"

#include "corvel/document/DocumentController.h"
#include "corvel/document/Span.h"
#include "corvel/document/SpanContext.h"
#include "corvel/document/SpanTransformation.h"
#include "zem/base/Crc.h"

#include <algorithm>
#include <memory>

namespace corvel {

namespace {

bool isIndentUnit(wchar_t c) {
    return c <= 32 && c != L'\r' && c != L'\n';
}

Span* attachEmpty(std::unique_ptr<Span> span, Span* parent) {
    return Span::attachWithText(nullptr, std::move(span), parent, -1, nullptr);
}

void attachText(SnippetEnvironment& environment, Span* parent, const std::wstring& text) {
    Span::attachWithText(environment.controller,
                         std::make_unique<Span>(std::wstring(), static_cast<int32_t>(text.size())), parent, -1,
                         text.c_str());
}

bool instantiateActive(const SnippetActiveNode& node, Span* parent, SnippetEnvironment& environment) {
    SpanContext* context = parent->getContext();
    if (node.isVariable) {
        auto found = environment.variables.find(snippetVariableId(node.name));
        std::wstring value = found == environment.variables.end() ? std::wstring() : found->second;
        if (!value.empty() && node.hasTransformation)
            value = SpanTransformation(node.format, node.regex, node.options).textFor(value);
        if (value.empty())
            attachEmpty(std::make_unique<Span>(), parent);
        else
            attachText(environment, parent, value);
        return true;
    }
    if (node.getKind() == SnippetNode::MIRROR) {
        std::unique_ptr<Span> made;
        if (node.hasTransformation)
            made = std::make_unique<SpanTransformation>(node.format, node.regex, node.options, node.name);
        else
            made = std::make_unique<Span>(node.name);
        Span* mirror = attachEmpty(std::move(made), parent);
        // A mirror inside its own field, or inside a field that the mirrored field's text
        // copies (`${1:a$2} ${2:b$1}`), would copy the field into itself, which changes the
        // field, which is copied again: the text grew with copies of copies, and with two
        // selections the spans lost their places. The mirror that would close the loop stays
        // empty instead; those before it keep their fields.
        if (context && node.number >= 0 && !environment.mirrorLoops(node.number)) {
            context->addMirror(node.number, mirror);
            for (int32_t field : environment.openFields) {
                if (field >= 0)
                    environment.copies[field].insert(node.number);
            }
        }
        return true;
    }
    Span* field = attachEmpty(std::make_unique<Span>(node.name), parent);
    if (context && node.number >= 0) {
        if (environment.primary)
            context->setMaster(node.number, field);
        else
            context->addMirror(node.number, field);
    }
    environment.openFields.push_back(node.number);
    const bool built = instantiateSnippet(node, field, environment);
    environment.openFields.pop_back();
    return built;
}

} // namespace

uint32_t snippetVariableId(const std::wstring& name) {
    return zem::crc32StringNoCase(name.c_str());
}

bool SnippetEnvironment::mirrorLoops(int32_t field) const {
    std::vector<int32_t> reached{field};
    for (size_t next = 0; next < reached.size(); ++next) {
        if (std::find(openFields.begin(), openFields.end(), reached[next]) != openFields.end())
            return true;
        const auto found = copies.find(reached[next]);
        if (found == copies.end())
            continue;
        for (int32_t copied : found->second) {
            if (std::find(reached.begin(), reached.end(), copied) == reached.end())
                reached.push_back(copied);
        }
    }
    return false;
}

std::wstring SnippetEnvironment::makeIndent(int32_t columns) const {
    if (columns <= 0)
        return std::wstring();
    if (softTabs || tabWidth <= 0)
        return std::wstring(static_cast<size_t>(columns), L' ');
    return std::wstring(static_cast<size_t>(columns / tabWidth), L'\t') +
           std::wstring(static_cast<size_t>(columns % tabWidth), L' ');
}

std::wstring SnippetEnvironment::reindent(const std::wstring& text) const {
    std::wstring out;
    size_t at = 0;
    bool first = true;
    while (at <= text.size()) {
        size_t end = text.find(L'\n', at);
        size_t lineEnd = end == std::wstring::npos ? text.size() : end + 1;
        int32_t columns = 0;
        size_t body = at;
        for (; body < lineEnd && isIndentUnit(text[body]); ++body)
            columns = text[body] == L'\t' && tabWidth > 0 ? (columns / tabWidth + 1) * tabWidth : columns + 1;
        // The line's indentation and the snippet's own add up in columns: written one after
        // the other, a tab after a line's odd spaces reached only the next tab stop, and a
        // loop's body on a line indented by a tab and two spaces stood two columns in, not four.
        out += makeIndent(first ? columns : lineIndentWidth + columns);
        out.append(text, body, lineEnd - body);
        first = false;
        if (end == std::wstring::npos)
            break;
        at = lineEnd;
    }
    return out;
}

bool instantiateSnippet(const SnippetActiveNode& node, Span* parent, SnippetEnvironment& environment) {
    bool result = true;
    for (const std::unique_ptr<SnippetNode>& child : node.children) {
        if (child->getKind() == SnippetNode::TEXT) {
            std::wstring text = environment.reindent(static_cast<const SnippetTextNode&>(*child).getText());
            if (!text.empty())
                attachText(environment, parent, text);
            continue;
        }
        result = instantiateActive(static_cast<const SnippetActiveNode&>(*child), parent, environment) && result;
    }
    return result;
}

} // namespace corvel
