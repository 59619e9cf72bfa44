// Loading and saving a large document against the plain platform work underneath.
// Writes a 100 MB UTF-8 file (5% non-ASCII characters of two to four bytes, CR LF lines of
// 0 to 160 characters) and reads it once to warm the cache. Then, best of seven rounds that
// alternate them, so that the machine's load falls on all alike: a raw decode (1 MiB
// ReadFile chunks through ICU's UTF-8 converter) into memory obtained for it, as a load must
// obtain the document's, against a DocumentIO load; and WideCharToMultiByte, WriteFile and
// FlushFileBuffers of the same text against a DocumentIO save (a save puts the new text on
// disk before it replaces the file: without the flush the baseline left out a fifth of a
// save's time, the part no encoder can make shorter). The same raw decode into a buffer it
// has written before is printed on a row of its own, not as a baseline: a load has no such
// buffer, and where first writes to fresh pages are dear (a virtual machine's) it hides most
// of the cost.
// Prints the times, their ratios and the private bytes a loaded document holds per UTF-16
// unit while it lives, beside the aims; and the process's CPU time for the raw decode and
// the load, which a machine with more work than processors stretches less than the clock;
// and the median over the rounds of each load against the raw decode just before it.
#include "BenchClock.h"
#include "BenchSampler.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentIO.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const size_t FILE_SIZE = 100u * 1024 * 1024;
const DWORD CHUNK = 0x100000;
const int ROUNDS = 7;

using bench::Clock;
using bench::Random;
using bench::secondsSince;

void appendNonAscii(std::string& text, Random& random) {
    static const char* const samples[] = {"\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    text += samples[random.below(5)];
}

std::string makeText(size_t size) {
    Random random;
    std::string text;
    text.reserve(size + 1024);
    while (text.size() < size) {
        const uint32_t length = random.below(161);
        for (uint32_t i = 0; i < length; ++i) {
            if (random.below(100) < 5)
                appendNonAscii(text, random);
            else
                text += static_cast<char>('a' + random.below(26));
        }
        text += "\r\n";
    }
    return text;
}

std::wstring tempFilePath(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH)
        return std::wstring();
    return std::wstring(folder) + name;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Reads the file in 1 MiB chunks through one ICU converter; returns the units produced.
long long rawDecode(const std::wstring& path, UChar* out, size_t capacity) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    std::vector<char> chunk(CHUNK);
    UChar* target = out;
    UChar* const targetLimit = out + capacity;
    DWORD got = 0;
    while (U_SUCCESS(status) && ReadFile(file, chunk.data(), CHUNK, &got, nullptr) && got > 0) {
        const char* source = chunk.data();
        ucnv_toUnicode(converter, &target, targetLimit, &source, source + got, nullptr, false, &status);
    }
    const char* none = chunk.data();
    ucnv_toUnicode(converter, &target, targetLimit, &none, none, nullptr, true, &status);
    ucnv_close(converter);
    CloseHandle(file);
    return U_FAILURE(status) ? -1 : target - out;
}

// The process's CPU time, all threads, in seconds: on a machine busier than its processors
// the wall clock also counts the time spent waiting for one.
double cpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return double(ticks(kernel) + ticks(user)) / 1e7;
}

// The baseline: into committed memory of its own, one unit per byte (the most UTF-8 gives),
// freed once the time is taken. Returns the units produced.
long long rawDecodeFresh(const std::wstring& path, double& seconds, double& cpu) {
    const size_t capacity = FILE_SIZE + 1024;
    const double cpuStart = cpuSeconds();
    const Clock::time_point start = Clock::now();
    UChar* out =
        static_cast<UChar*>(VirtualAlloc(nullptr, capacity * sizeof(UChar), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (out == nullptr)
        return -1;
    const long long units = rawDecode(path, out, capacity);
    seconds = secondsSince(start);
    cpu = cpuSeconds() - cpuStart;
    VirtualFree(out, 0, MEM_RELEASE);
    return units;
}

// Converts the text in 1 MiB pieces and writes each; returns the bytes written.
long long rawEncode(const std::wstring& path, const std::wstring& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    std::vector<char> bytes(3 * CHUNK + 16);
    long long total = 0;
    for (size_t offset = 0; offset < text.size(); offset += CHUNK) {
        const int count = static_cast<int>(std::min<size_t>(CHUNK, text.size() - offset));
        const int length = WideCharToMultiByte(CP_UTF8, 0, text.data() + offset, count, bytes.data(),
                                               static_cast<int>(bytes.size()), nullptr, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(length), &written, nullptr);
        total += written;
    }
    FlushFileBuffers(file);
    CloseHandle(file);
    return total;
}

// Committed private memory, summed over the address space (what the system charges for).
size_t privateBytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    const char* address = nullptr;
    while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

// One request to its end; true on success.
bool runRequest(corvel::DocumentIO& io, corvel::Document& document, const std::wstring& path, int32_t kind) {
    corvel::DocumentIORequest* request = io.doRequest(&document, path.c_str(), kind);
    if (request == nullptr)
        return false;
    request->done.wait(-1);
    const bool ok = !request->error;
    io.releaseRequest(request);
    return ok;
}

} // namespace

int main() {
    zem::recordMainThread();
    zem::FileDeviceWin32 native(nullptr, zem::FILEDEV_NATIVE);
    zem::fileAttachDevice(&native, L"__native", 256);
    const std::wstring path = tempFilePath(L"document_load_bench.txt");
    const std::wstring savedPath = tempFilePath(L"document_load_bench.saved.txt");
    const std::wstring rawSavedPath = tempFilePath(L"document_load_bench.raw.txt");
    {
        const std::string bytes = makeText(FILE_SIZE);
        if (path.empty() || !writeFile(path, bytes)) {
            std::printf("cannot write the test file\n");
            return 1;
        }
        std::printf("UTF-8 input: %.1f MB\n", bytes.size() / (1024.0 * 1024.0));
    }
    std::vector<UChar> warmOut(FILE_SIZE + 1024);
    rawDecode(path, warmOut.data(), warmOut.size()); // warms the file cache and the buffer

    corvel::DocumentIO io(nullptr);
    double rawSeconds = 1e9;
    double warmSeconds = 1e9;
    long long rawUnits = 0;
    double loadSeconds = 1e9;
    double rawCpu = 1e9;
    double loadCpu = 1e9;
    double bytesPerUnit = 0;
    // Each round's load against the raw decode just before it: on a machine busier than its
    // processors the best of each may come from rounds far apart, a pair seldom does.
    std::vector<double> clockRatios;
    std::vector<double> cpuRatios;
    std::unique_ptr<corvel::Document> document;
    for (int round = 0; round < ROUNDS; ++round) {
        Clock::time_point start = Clock::now();
        rawDecode(path, warmOut.data(), warmOut.size());
        warmSeconds = std::min(warmSeconds, secondsSince(start));
        double seconds = 0;
        double cpu = 0;
        rawUnits = rawDecodeFresh(path, seconds, cpu);
        if (rawUnits < 0) {
            std::printf("the raw decode failed\n");
            return 1;
        }
        rawSeconds = std::min(rawSeconds, seconds);
        rawCpu = std::min(rawCpu, cpu);
        const double roundRaw = seconds;
        const double roundRawCpu = cpu;

        // The empty document's own records are a fixed cost, not one per unit: counted
        // with them, the first one made would be charged the process heap's next step
        // of a megabyte.
        document.reset();
        document = std::make_unique<corvel::Document>(nullptr);
        const size_t before = privateBytes();
        const double cpuStart = cpuSeconds();
        start = Clock::now();
        {
            bench::Sampler samples(round == 0 ? "load" : "load-again", bench::Sampler::ALL_THREADS);
            if (!runRequest(io, *document, path, corvel::DocumentIORequest::LOAD)) {
                std::printf("the load failed\n");
                return 1;
            }
        }
        const double roundLoad = secondsSince(start);
        const double roundLoadCpu = cpuSeconds() - cpuStart;
        loadSeconds = std::min(loadSeconds, roundLoad);
        loadCpu = std::min(loadCpu, roundLoadCpu);
        clockRatios.push_back(roundLoad / roundRaw);
        cpuRatios.push_back(roundRawCpu > 0 ? roundLoadCpu / roundRawCpu : 0);
        // Measured with the document alive: what it holds, not what the load passed through.
        if (round == 0)
            bytesPerUnit = double(privateBytes() - before) / document->getLength();
    }
    std::vector<UChar>().swap(warmOut);
    const int32_t units = document->getLength();
    // The raw decode keeps every CR; the document holds one LF per break.
    std::printf("units: raw %lld, document %d in %d lines\n", rawUnits, units, document->getLineCount());
    std::printf("best of %d rounds; ratio = time / time of the baseline\n", ROUNDS);
    std::printf("  %-44s %7.3f s\n", "raw decode into fresh memory (ReadFile + ICU)", rawSeconds);
    std::printf("  %-44s %7.3f s   ratio %.2f (aim 1.25)\n", "DocumentIO load", loadSeconds, loadSeconds / rawSeconds);
    std::printf("  %-44s %7.3f s\n", "the raw decode's process CPU time", rawCpu);
    std::printf("  %-44s %7.3f s   ratio %.2f\n", "the load's process CPU time", loadCpu, loadCpu / rawCpu);
    std::printf("  %-44s %7.3f s   (no baseline: the load is %.2fx it)\n", "raw decode into a warm, reused buffer",
                warmSeconds, loadSeconds / warmSeconds);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("  %-44s %7.2f      (aim 1.25); CPU time %.2f\n", "median of the rounds' load / raw decode",
                median(clockRatios), median(cpuRatios));
    std::printf("  %-44s %7.2f      (aim 2.3)\n", "private bytes per UTF-16 unit, document alive", bytesPerUnit);

    const std::wstring text = document->getText(0, units);
    const struct {
        int32_t lineEnding;
        const char* what;
    } saves[] = {{corvel::LINE_ENDING_LF, "DocumentIO save, LF breaks"},
                 {corvel::LINE_ENDING_CRLF, "DocumentIO save, CR LF breaks"}};
    double rawSaveSeconds = 1e9;
    double saveSeconds[2] = {1e9, 1e9};
    for (int round = 0; round < ROUNDS; ++round) {
        Clock::time_point start = Clock::now();
        rawEncode(rawSavedPath, text);
        rawSaveSeconds = std::min(rawSaveSeconds, secondsSince(start));
        for (int kind = 0; kind < 2; ++kind) {
            document->lockState().lineEnding = saves[kind].lineEnding;
            document->unlockState();
            start = Clock::now();
            if (!runRequest(io, *document, savedPath, corvel::DocumentIORequest::SAVE)) {
                std::printf("the save failed\n");
                return 1;
            }
            saveSeconds[kind] = std::min(saveSeconds[kind], secondsSince(start));
        }
    }
    std::printf("  %-44s %7.3f s\n", "WideCharToMultiByte + WriteFile + flush", rawSaveSeconds);
    for (int kind = 0; kind < 2; ++kind)
        std::printf("  %-44s %7.3f s   ratio %.2f (aim 1.5)\n", saves[kind].what, saveSeconds[kind],
                    saveSeconds[kind] / rawSaveSeconds);
    document.reset();
    DeleteFileW(path.c_str());
    DeleteFileW(savedPath.c_str());
    DeleteFileW(rawSavedPath.c_str());
    zem::fileDetachDevice(L"__native");
    return 0;
}
