// Lines held in memory as a line cache's source, over the made monospaced face (12 x 20
// pixel cells), with a context the cache lays lines out in.
#pragma once
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LineTextSource.h"
#include "support/TextFixture.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace edtest {

class TextLines : public corvel::LineTextSource {
public:
    int32_t getLineCount() override { return static_cast<int32_t>(lines.size()); }
    int32_t getTabWidth() override { return 4; }
    void readLine(int32_t line, corvel::afUnicode& record) override {
        ++reads;
        record.setText(lines[line]);
        record.cells().assign(lines[line].size(), corvel::afUnicodeStyleCell());
        style(0, record);
    }
    int32_t getLineLength(int32_t line) override { return static_cast<int32_t>(lines[line].size()); }
    void readRange(int32_t line, int32_t start, int32_t count, corvel::afUnicode& record) override {
        const std::wstring& text = lines[line];
        const size_t from = std::min(text.size(), static_cast<size_t>(std::max(0, start)));
        record.setText(text.substr(from, static_cast<size_t>(std::max(0, count))));
        record.cells().assign(record.text().size(), corvel::afUnicodeStyleCell());
        style(static_cast<int32_t>(from), record);
    }

    std::vector<std::wstring> lines;
    // Style runs of every line: (first column, style), sorted; none: all style 0.
    std::vector<std::pair<int32_t, uint16_t>> runs;
    int reads = 0;

private:
    void style(int32_t from, corvel::afUnicode& record) const {
        std::vector<corvel::afUnicodeStyleCell>& cells = record.cells();
        for (size_t i = 0; i < cells.size(); ++i) {
            const int32_t column = from + static_cast<int32_t>(i);
            auto after = std::upper_bound(runs.begin(), runs.end(), std::make_pair(column, uint16_t(0xFFFF)));
            cells[i].styleId = after == runs.begin() ? 0 : std::prev(after)->second;
        }
    }
};

class CacheFixture : public uitest::TextFixture {
protected:
    void SetUp() override {
        uitest::TextFixture::SetUp();
        cache.reset(new corvel::LineCache(*context));
    }
    // Binds lines to the cache; wrapColumns > 0 wraps at that many cells.
    void bind(const std::vector<std::wstring>& lines, int wrapColumns = 0) {
        text.lines = lines;
        context->setWrap(wrapColumns > 0, wrapColumns * uitest::MONO_CELL);
        cache->setSource(&text);
    }

    TextLines text;
    std::unique_ptr<corvel::LineCache> cache;
};

} // namespace edtest
