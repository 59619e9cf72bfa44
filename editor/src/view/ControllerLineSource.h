// A controller's document as a line cache's source and a text context's style lookup:
// the line's text without its break, one style number per character from the parser's
// scope runs (resolved through the document's styler) and the theme background.
#pragma once
#include "corvel/editor/LineTextSource.h"
#include "corvel/ui/afUnicodeStyle.h"

#include <string>
#include <vector>

namespace corvel {

class DocumentController;
class DocumentStyler;

class ControllerLineSource : public LineTextSource, public afUnicodeStyleProvider {
public:
    explicit ControllerLineSource(DocumentController& controller);

    int32_t getLineCount() override;
    int32_t getTabWidth() override;
    void readLine(int32_t line, afUnicode& record) override;
    int32_t getLineLength(int32_t line) override;
    void readRange(int32_t line, int32_t start, int32_t count, afUnicode& record) override;
    void readText(int32_t line, int32_t start, int32_t count, std::wstring& text) override;
    // From the parser's scope runs, without reading the text: a long line's runs lie within
    // what the parser reads of it.
    void readStyleRuns(int32_t line, std::vector<StyleRun>& runs) override;
    uint32_t getStyleChanges() override;
    const afUnicodeStyle& styleFor(uint16_t styleId) override;

    // The colour past a line's text (packed).
    void setBackground(uint32_t packed) { m_background = packed; }
    DocumentController& controller() const { return m_controller; }

private:
    DocumentStyler* styler() const;

    DocumentController& m_controller;
    std::wstring m_text; // reused between lines
    uint32_t m_background = 0xFFFFFFFF;
    afUnicodeStyle m_plain{0xFFFFFFFF, 0xFF000000, 0, 8};
};

} // namespace corvel
