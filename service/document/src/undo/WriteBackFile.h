// An open file whose small writes gather in memory before they reach it. The undo journal
// writes a few header, payload and padding bytes at a time, several records a keystroke;
// each such write on the temporary file past its RAM part is a system call. Here they land
// in one window of the file kept in memory, which goes out in one write when a write falls
// outside it, when it is full, on flush and on truncate. Reads see the window over what the
// file holds, so the file reads as if every write had gone through at once.
#pragma once
#include "zem/files/File.h"

#include <cstdint>
#include <vector>

namespace corvel {

class WriteBackFile : public zem::File {
public:
    static constexpr uint32_t DEFAULT_WINDOW = 0x10000;

    // inner is not owned; it must stand at its start. window: the most bytes kept back.
    explicit WriteBackFile(zem::File* inner, uint32_t window = DEFAULT_WINDOW);
    WriteBackFile(const WriteBackFile&) = delete;
    WriteBackFile& operator=(const WriteBackFile&) = delete;

    zem::File* inner() const { return m_inner; }
    // Bytes written here that the inner file does not hold yet.
    uint32_t heldBack() const { return static_cast<uint32_t>(m_window.size()); }

    bool isOpen() const override { return m_inner->isOpen(); }
    const wchar_t* getPath() const override { return m_inner->getPath(); }
    uint32_t getSize() override;
    uint32_t tell() override { return m_position; }
    bool truncate() override;
    uint32_t read(void* buffer, uint32_t count) override;
    // A write that needs the window written out first and cannot do it writes nothing; the
    // window is kept, so nothing written before is lost.
    uint32_t write(const void* buffer, uint32_t count) override;
    uint32_t seek(int origin, int32_t offset) override;
    bool flush() override;
    zem::FileDevice* getDevice() const override { return m_inner->getDevice(); }

private:
    uint32_t windowEnd() const { return m_windowStart + static_cast<uint32_t>(m_window.size()); }
    // Writes the window to the inner file and empties it; on failure keeps it whole.
    bool writeOut();
    uint32_t readInner(uint32_t at, uint8_t* buffer, uint32_t count);
    uint32_t writeInner(uint32_t at, const uint8_t* buffer, uint32_t count);

    zem::File* m_inner;
    uint32_t m_capacity;
    // Bytes [m_windowStart, windowEnd()) of the file as written here; the inner file holds
    // the rest. The window never starts past the inner file's end, so the file has no hole.
    std::vector<uint8_t> m_window;
    uint32_t m_windowStart = 0;
    uint32_t m_innerSize = 0;
    uint32_t m_position = 0;
};

} // namespace corvel
