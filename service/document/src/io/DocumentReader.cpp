#include "DocumentReader.h"

#include "corvel/document/Document.h"
#include "corvel/document/DocumentIO.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/text/DecodeToUtf16.h"
#include "corvel/text/EncodingMark.h"
#include "corvel/text/Utf8Decoder.h"
#include "corvel/text/Utf8Text.h"
#include "zem/base/Error.h"
#include "zem/files/File.h"
#include "zem/log/LogManager.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace corvel {

namespace {

const uint32_t CHUNK = 0x100000;
// Units decoded at a time: few enough to stay in the cache until they are scanned.
const size_t BATCH = 8192;
const int64_t MIN_CAPACITY = 0x10000;
// Lines of no particular source: no source has id 0, and its lines were named "Unknown".
const uint32_t LOG_SOURCE_DOCUMENT = zem::LOG_UNKNOWN_SOURCE;

// The breaks of the whole file going by its first chunk, an eighth more, at most one a unit:
// the pages of the list past what the file needs are committed but never written, and given
// back at the end. CR LF files have as many CR as LF bytes, others mostly one kind; in UTF-16
// a break is one such byte too.
int32_t estimateBreaks(const uint8_t* bytes, size_t length, uint32_t size, int64_t capacity) {
    size_t crs = 0;
    size_t lfs = 0;
    for (size_t i = 0; i < length; ++i) {
        crs += bytes[i] == '\r';
        lfs += bytes[i] == '\n';
    }
    const double perByte = double(crs > lfs ? crs : lfs) / double(length ? length : 1);
    const double estimate = perByte * 1.125 * size + 1024;
    return static_cast<int32_t>(estimate < double(capacity) ? estimate : double(capacity));
}

// The chunk the file is read into, from the system and given back whole: the process heap
// would keep a megabyte committed after every load.
class ChunkBuffer {
public:
    explicit ChunkBuffer(size_t bytes)
        : m_bytes(static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))) {
        if (m_bytes == nullptr)
            throw std::bad_alloc();
    }
    ~ChunkBuffer() { VirtualFree(m_bytes, 0, MEM_RELEASE); }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    uint8_t* get() const { return m_bytes; }

private:
    uint8_t* m_bytes;
};

} // namespace

DocumentReader::DocumentReader(Document* document, DocumentManager* manager)
    : m_document(document), m_manager(manager) {}

// The document keeps its text: a reload that fails (a file grown too large, a read cut
// short) leaves on screen what the user had, instead of an empty document a save would
// write over the file.
bool DocumentReader::fail(uint32_t code) {
    zem::setError(code);
    return false;
}

bool DocumentReader::read(zem::File* file) {
    const uint32_t size = file->getSize();
    if (size == zem::File::INVALID_POSITION)
        return fail(zem::lastErrorCode() != 0 ? zem::lastErrorCode() : ERROR_READ_FAULT);
    if (size == 0) {
        m_document->resetForLoad();
        DocumentState& state = m_document->lockState();
        state.loadConfidence = 0;
        state.detectedCodePage = 0;
        state.detection = FormatDetection();
        state.lineEndingVote = LineEndingVote();
        m_document->unlockState();
        return true;
    }
    try {
        if (!readChunks(file, size))
            return false;
        // UTF-8 that does not decode whole, guessed or behind a mark, would come out with
        // U+FFFD in place of bytes the user never touched, and the next save would write
        // EF BF BD over them.
        const bool utf8 = m_codePage == CP_UTF8_PLAIN || m_codePage == CP_UTF8_MARK;
        if (utf8 && m_scanner.replacedBytes() && !rereadAsAnsi(file, size))
            return false;
        finish();
    } catch (const std::bad_alloc&) {
        m_text.reset();
        IntList().swap(m_scanner.lineEnds());
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    return true;
}

void DocumentReader::startText(const uint8_t* firstChunk, size_t length, uint32_t size) {
    const EncodingMark* mark = &findEncodingMark(m_readAsAnsi ? 0 : length, firstChunk);
    if (!m_readAsAnsi && mark->length == 0 && isUtf8Text(firstChunk, length))
        mark = &plainUtf8Mark();
    m_codePage = mark->codePage;
    m_skip = mark->length;
    int64_t capacity = int64_t(size) + size / 8;
    if (m_codePage == CP_UTF16_LE || m_codePage == CP_UTF16_BE)
        capacity /= 2;
    if (capacity < MIN_CAPACITY)
        capacity = MIN_CAPACITY;
    if (capacity > INT32_MAX / 2)
        throw std::bad_alloc();
    m_text = std::make_unique<GapBuffer>(static_cast<int32_t>(capacity));
    m_scanner.reserveLineEnds(estimateBreaks(firstChunk, length, size, capacity));
}

bool DocumentReader::readChunks(zem::File* file, uint32_t size) {
    const ChunkBuffer raw(size < CHUNK ? size : CHUNK);
    std::unique_ptr<wchar_t[]> units(new wchar_t[BATCH]);
    size_t carry = 0;
    uint32_t remaining = size;
    bool first = true;
    while (remaining > 0) {
        uint32_t length = remaining < CHUNK ? remaining : CHUNK;
        if (length + carry > CHUNK)
            length = static_cast<uint32_t>(CHUNK - carry);
        const uint32_t got = file->read(raw.get() + carry, length);
        if (got != length) {
            const uint32_t code = zem::lastErrorCode();
            return fail(code != 0 ? code : ERROR_READ_FAULT);
        }
        remaining -= length;
        size_t available = carry + length;
        size_t start = 0;
        if (first) {
            startText(raw.get(), available, size);
            start = m_skip;
            first = false;
        }
        const bool final = remaining == 0;
        const DWORD started = GetTickCount();
        start += decodeChunk(raw.get() + start, available - start, units.get(), final);
        m_appendTicks += GetTickCount() - started;
        carry = available - start;
        std::memmove(raw.get(), raw.get() + start, carry);
    }
    zem::logMessage(1, LOG_SOURCE_DOCUMENT, L"DocumentIO: Data read time: %d", static_cast<int>(m_appendTicks));
    return true;
}

// UTF-8 was a guess from the first chunk, or a mark said so; bytes that are no UTF-8 would
// come out as U+FFFD and be lost by the next save. The file is read again in the ANSI code
// page, which keeps every byte: a mark's bytes too, as text, so that a save writes them back.
bool DocumentReader::rereadAsAnsi(zem::File* file, uint32_t size) {
    if (file->seek(zem::FILE_SEEK_BEGIN, 0) != 0) {
        const uint32_t code = zem::lastErrorCode();
        return fail(code != 0 ? code : ERROR_READ_FAULT);
    }
    m_text.reset();
    m_scanner.restart();
    m_appendTicks = 0;
    m_readAsAnsi = true;
    return readChunks(file, size);
}

size_t DocumentReader::decodeChunk(const uint8_t* bytes, size_t count, wchar_t* units, bool final) {
    if (m_codePage == CP_UTF8_PLAIN || m_codePage == CP_UTF8_MARK) {
        // Straight from the bytes into the text: a UTF-8 byte gives at most one unit.
        m_scanner.begin(*m_text, count);
        const size_t consumed = m_scanner.putUtf8(bytes, count, final);
        m_scanner.end();
        return consumed;
    }
    size_t start = 0;
    while (start < count) {
        size_t byteCount = count - start;
        size_t unitCount = BATCH;
        decodeToUtf16(units, bytes + start, byteCount, m_codePage, unitCount, final);
        if (byteCount == 0 && unitCount == 0)
            break; // an incomplete tail waits for the next chunk
        start += byteCount;
        m_scanner.begin(*m_text, unitCount);
        for (size_t i = 0; i < unitCount; ++i)
            m_scanner.put(units[i]);
        m_scanner.end();
    }
    return start;
}

void DocumentReader::finish() {
    m_scanner.begin(*m_text, 0);
    m_scanner.flushPending();
    m_scanner.end();
    // The estimates of one unit per byte plus an eighth and of the breaks are seldom all
    // needed. The index takes the list of line ends as it is, the text's length last.
    m_text->releaseSpareRoom();
    IntList& lineEnds = m_scanner.lineEnds();
    if (lineEnds.size() == lineEnds.capacity())
        lineEnds.reallocate(IntList::roundUp(lineEnds.size() + 1));
    lineEnds.push(m_text->getLength());
    lineEnds.releaseSpare(0);
    // Only now, with the whole file read, does the old text go.
    m_document->resetForLoad();
    m_document->installLoadedText(std::move(m_text), lineEnds);
    FormatDetection detection;
    if (m_manager)
        m_manager->detectFormat(m_document, detection);
    DocumentState& state = m_document->lockState();
    state.loadConfidence = 1.0f;
    state.detectedCodePage = static_cast<int32_t>(m_codePage);
    state.detection = detection;
    state.lineEndingVote = voteLineEnding(m_scanner.crlfCount(), m_scanner.crCount(), m_scanner.lfCount());
    m_document->unlockState();
}

} // namespace corvel
