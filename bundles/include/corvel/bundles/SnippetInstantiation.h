// Building a parsed snippet into a document: text becomes spans with their text,
// numbered fields become the masters or mirrors of their placeholder groups, variables
// are looked up, transformations become transforming mirrors.
#pragma once
#include "corvel/bundles/SnippetNode.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvel {

class DocumentController;
class Span;

struct SnippetEnvironment {
    DocumentController* controller = nullptr;
    int32_t tabWidth = 4;
    bool softTabs = false;
    int32_t lineIndentWidth = 0; // columns of the insertion line's indentation
    // The insertion at the primary selection range: its fields are the masters.
    bool primary = true;
    std::map<uint32_t, std::wstring> variables; // by the symbol id of the variable's name
    // The numbers of the fields being built around the node being built, outermost first.
    std::vector<int32_t> openFields;
    // By field number, the fields whose mirrors that field's text holds, at any depth, as far
    // as they are built.
    std::map<int32_t, std::set<int32_t>> copies;

    // columns of indentation as tabs of tabWidth and spaces, or spaces only.
    std::wstring makeIndent(int32_t columns) const;
    // Every line's leading white space written again in this environment's style; the
    // lines after the first get the insertion line's indentation in front.
    std::wstring reindent(const std::wstring& text) const;
    // Whether a mirror of the field, built inside the open fields, would copy one of them into
    // itself: the field is one of them, or its text holds a mirror of one, directly or
    // through the mirrors of other fields.
    bool mirrorLoops(int32_t field) const;
};

// The symbol id variables are looked up by: CRC-32 of the name's lower-case ASCII text.
uint32_t snippetVariableId(const std::wstring& name);

// Builds node's children under parent; false when any child failed.
bool instantiateSnippet(const SnippetActiveNode& node, Span* parent, SnippetEnvironment& environment);

} // namespace corvel
