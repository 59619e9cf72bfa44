// What a line cache knows of one long line without laying it all out: the line cut into
// chunks of a few hundred characters, each chunk's width measured once, and from those
// the x where every chunk starts. An editor lays out only the chunks in view (a window of
// the line); the x of the window's start comes from here. Typing changes one chunk, which
// alone is measured again. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvel {

class LineTextSource;
class afUnicode;
class afUnicodeContext;

// The widths of the printable ASCII characters (0x20..0x7E) in each face a style can pick
// (its variant: bold, italic, underline), each character measured alone on first need: a
// run of them in one face is as wide as the sum of theirs.
class AsciiWidths {
public:
    AsciiWidths();
    ~AsciiWidths();
    AsciiWidths(const AsciiWidths&) = delete;
    AsciiWidths& operator=(const AsciiWidths&) = delete;

    // The widths in the face the style is drawn in; null where they do not add up (lines
    // wrap).
    const int* forStyle(uint16_t styleId, afUnicodeContext& context);
    // Fonts or styles changed.
    void clear();

private:
    static constexpr unsigned VARIANTS = 16;
    std::vector<int> m_widths[VARIANTS];
    std::unique_ptr<afUnicode> m_scratch;
};

// What measuring needs: the context lines are laid out in, a layout to measure in, and the
// widths of the printable ASCII characters (null: measure by layout).
struct LongLineMeasure {
    afUnicodeContext& context;
    afUnicode& scratch;
    AsciiWidths* ascii;
};

class LongLineIndex {
public:
    // A chunk's width depends on where it starts only through its tabs: it is measured for
    // the start's place between two tab stops (phase) and again when that changes. A chunk
    // whose widths are sums of its characters' needs no measuring again: after its first
    // tab it goes on from a tab stop whatever the phase, so its end lies `tail` past the
    // stop that follows its start's x plus `lead`.
    struct Chunk {
        int32_t length = 0;
        int32_t width = 0;
        int32_t phase = 0;
        int32_t lead = 0;
        int32_t tail = 0;
        bool hasTab = false;
        bool summed = false;
        bool measured = false;
    };

    // Cuts the line (of length units) into chunks of about chunkSize units, at places where
    // no character cluster is cut.
    LongLineIndex(LineTextSource& source, int32_t line, int32_t length, int32_t chunkSize);

    int32_t length() const { return m_length; }
    int32_t chunkCount() const { return static_cast<int32_t>(m_chunks.size()); }
    const Chunk& chunk(int32_t k) const { return m_chunks[k]; }
    // The line's indent (columns) and its blanks at the start, as the whole line has them.
    int32_t indent() const { return m_indent; }
    int32_t leadingBlanks() const { return m_leadingBlanks; }
    // Where the blanks at the line's end start (its length without them), read from the
    // line as far back as they go.
    int32_t trailingBlanksStart();

    // Line offset where chunk k starts (k = chunkCount(): the line's length).
    int32_t startOf(int32_t k);
    // x where chunk k starts (k = chunkCount(): the line's width), measuring what it must.
    int32_t xOf(int32_t k, LongLineMeasure& measure);
    int32_t width(LongLineMeasure& measure) { return xOf(chunkCount(), measure); }
    // The chunk holding the column (the last one for the line's end).
    int32_t chunkAtColumn(int32_t column);
    // The chunk under x (the first for x < 0, the last past the end).
    int32_t chunkAtX(int32_t x, LongLineMeasure& measure);

    // The line changed: units inserted at a column, or removed from it. The chunks that
    // hold the change are measured again when next needed.
    void inserted(int32_t column, int32_t count);
    void removed(int32_t column, int32_t count);

    // The line's source; the line index changes as lines above come and go.
    void setLine(int32_t line) { m_line = line; }
    int32_t line() const { return m_line; }

private:
    // The indent and the leading blanks, read from the line's start as far as they go.
    void readIndent();
    void measure(int32_t k, int32_t phase, LongLineMeasure& measure);
    bool measureFast(const afUnicode& text, LongLineMeasure& measure, Chunk& chunk) const;
    void splitLong(int32_t k);
    // Chunks of about the chunk size over the line's units [start, end).
    void cut(int32_t start, int32_t end, std::vector<Chunk>& out);
    void changedFrom(int32_t k);
    // Where a chunk may start near `at`: a place that cuts no cluster or surrogate pair.
    int32_t boundaryNear(int32_t at, int32_t limit);

    LineTextSource& m_source;
    int32_t m_line;
    int32_t m_length;
    int32_t m_chunkSize;
    int32_t m_indent = 0;
    int32_t m_leadingBlanks = 0;
    std::vector<Chunk> m_chunks;
    std::vector<int32_t> m_starts; // m_starts[k]: offset of chunk k; valid below m_startsValid
    std::vector<int32_t> m_xs;     // m_xs[k]: x of chunk k; valid below m_xsValid
    int32_t m_startsValid = 1;
    int32_t m_xsValid = 1;
    std::wstring m_text; // reused
};

} // namespace corvel
