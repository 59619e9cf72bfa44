// "Select Indent Level": selects, around each caret, the run of lines indented at least as
// deep as the caret's line, blank lines inside the run included and those at its edges
// left out. A blank caret line takes the deeper of its nearest non-blank neighbours.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace corvel {

class DocumentController;

class IndentLevelSelection {
public:
    // The first and last line of the run around line, or (-1, -1) when the document holds
    // only blank lines.
    static std::pair<int32_t, int32_t> runAround(const DocumentController& controller, int32_t line);

    static void select(DocumentController& controller);

private:
    static int32_t levelOf(const DocumentController& controller, int32_t line);
};

} // namespace corvel
