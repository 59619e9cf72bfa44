/*
 * Runs a target over many made inputs, or over one replayed file, and turns what goes wrong into
 * printed reports, saved input files and an exit code. The main thread makes an input, publishes
 * it in one shared global record and calls the target inside a catch-all. A second thread polls
 * that record and ends the process when an input crashes or outstays its limits. Exceptions and
 * changed round trips are counted and the run goes on, while a crash, an abort or a hang ends it
 * at once. The record's plain fields must be filled in before the second thread starts; what
 * changes later is atomic.
 */
#include "FuzzHarness.h"

#include "zem/base/Exception.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>
#include <windows.h>

namespace fuzz {
namespace {

// Zero iterations and an empty seed folder mean not given; parseOptions accepts them only together
// with a replay file.
struct Options {
    uint64_t iterations = 0;
    std::wstring seedFolder;
    std::wstring replay;
    std::wstring out = L".";
    uint64_t seed = 1;
    // Per input: the process's CPU time, which a loaded machine does not stretch the way
    // it stretches the wall clock, and a wall-clock time far beyond any slow input, for
    // an input that hangs waiting rather than spinning.
    unsigned timeLimit = 10000;  // milliseconds of CPU time
    unsigned wallLimit = 120000; // milliseconds
};

// What the watchdog and the crash paths read while the main thread runs an input.
struct Current {
    const char* name = "";
    std::wstring out;
    unsigned timeLimit = 0;
    unsigned wallLimit = 0;
    // Points at the caller's string rather than a copy, so that string must outlive the run of the
    // target. Null until the first input starts, and reportAndEnd then leaves the input out.
    std::atomic<const std::string*> input{nullptr};
    std::atomic<uint64_t> index{0};
    std::atomic<DWORD> started{0};
    std::atomic<bool> busy{false};
    // Set by the crash filter, then handled on the watchdog's own stack.
    std::atomic<DWORD> crashCode{0};
    std::atomic<void*> crashAddress{nullptr};
    HANDLE crashed = nullptr;
    HANDLE reported = nullptr;
};
Current g_current;

// The step through unsigned char stops a byte of 0x80 or more from being sign-extended: 0xE9
// becomes unit 0x00E9, not 0xFFE9.
std::wstring widen(const char* text) {
    std::wstring out;
    for (; *text; ++text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

// A Unix path from the shell names the same place on Wine's drive Z:.
std::wstring hostPath(const std::wstring& path) {
    if (!path.empty() && path[0] == L'/' && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return L"Z:" + path;
    return path;
}

// False means the file could not be opened. An empty file gives true and an empty string, which is
// a valid input.
bool readFile(const std::wstring& path, std::string& out) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    out.clear();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        out.append(buffer, got);
    CloseHandle(file);
    return true;
}

// A folder that cannot be listed gives an empty list, which runFuzzer reports as having no seeds.
// Files that cannot be opened are left out. The mutator picks seeds by position, so adding,
// removing or renaming a file changes which inputs a given run seed makes.
std::vector<std::string> readSeeds(const std::wstring& folder) {
    std::vector<std::string> seeds;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return seeds;
    std::vector<std::wstring> names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The listing order is the file system's: sorted, the run is the same everywhere.
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) {
        std::string bytes;
        if (readFile(folder + L"\\" + name, bytes))
            seeds.push_back(bytes);
    }
    return seeds;
}

// Makes the folder and the folders above it; one that is there already is fine.
void makeFolders(const std::wstring& folder) {
    for (size_t i = 0; i <= folder.size(); ++i) {
        // Each separator ends one parent folder, and the end of the string ends the last. For
        // C:\out\a the separator after the colon is skipped, then C:\out and C:\out\a are made.
        // Results are ignored because a folder that exists also makes the call fail; a real
        // failure shows when the file is opened.
        if (i == folder.size() || ((folder[i] == L'\\' || folder[i] == L'/') && i > 0 && folder[i - 1] != L':'))
            CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
    }
}

// Keeps an input that found a fault; the file name is printed for the test to take, and only
// once the whole input is in it: a replay of a file that was never written finds nothing.
void saveInput(const char* kind, uint64_t index, const std::string& input) {
    wchar_t name[512];
    // The name is built from target, kind and index, so repeating a run overwrites its earlier
    // files instead of adding to them. A replay runs as index 0.
    _snwprintf(name, 511, L"%ls\\%hs-%hs-%llu.bin", g_current.out.c_str(), g_current.name, kind,
               static_cast<unsigned long long>(index));
    // _snwprintf writes no terminator when the text is cut off.
    name[511] = 0;
    makeFolders(g_current.out);
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD error = 0;
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        DWORD written = 0;
        if (!WriteFile(file, input.data(), static_cast<DWORD>(input.size()), &written, nullptr))
            error = GetLastError();
        else if (written != input.size())
            error = ERROR_WRITE_FAULT;
        CloseHandle(file);
    }
    if (error)
        std::printf("  input could not be saved to %ls (error %lu)\n", name, static_cast<unsigned long>(error));
    else
        std::printf("  input saved to %ls\n", name);
}

// Does not return. It runs on the watchdog thread for crashes and hangs and on the aborting thread
// for an abort, so it reads only the shared record. The input is printed before it is saved, which
// leaves a trace even if saving fails.
void reportAndEnd(const char* kind, const std::string& detail, int exitCode) {
    const std::string* input = g_current.input.load();
    uint64_t index = g_current.index.load();
    std::printf("%s: %s at input %llu: %s\n", g_current.name, kind, static_cast<unsigned long long>(index),
                detail.c_str());
    if (input) {
        std::printf("  input: %s\n", printable(*input).c_str());
        saveInput(kind, index, *input);
    }
    // TerminateProcess skips the C runtime's shutdown, so buffered output would be lost without
    // this flush.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* pointers) {
    // Little stack may be left (an overflow): the watchdog thread writes the report.
    g_current.crashCode = pointers->ExceptionRecord->ExceptionCode;
    g_current.crashAddress = pointers->ExceptionRecord->ExceptionAddress;
    // The code and address are stored before the event is set, because the watchdog reads them as
    // soon as it wakes.
    SetEvent(g_current.crashed);
    // Holds the faulting thread still while the watchdog writes the report and ends the process,
    // for ten seconds at most.
    WaitForSingleObject(g_current.reported, 10000);
    return EXCEPTION_EXECUTE_HANDLER;
}

// abort() does not pass through the exception filter as an ordinary fault does, so it needs its
// own handler. It shares exit code 2 with crashes.
void onAbort(int) {
    reportAndEnd("crash", "abort", 2);
}

// The CPU time every thread of the process has used, in 100 ns units.
uint64_t processCpuTime() {
    FILETIME created;
    FILETIME ended;
    FILETIME kernel;
    FILETIME user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    auto units = [](const FILETIME& time) {
        // FILETIME is two 32-bit halves; they are joined so that the sums and differences carry
        // correctly.
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return units(kernel) + units(user);
}

// An input's CPU time counts from the first sample that saw it running: asking the system
// for the process's times at every input's start cost more than many inputs themselves.
DWORD WINAPI watch(void*) {
    // No input has this index, so the first one sampled sets a new CPU base.
    uint64_t seenIndex = ~0ull;
    uint64_t cpuSeen = 0;
    for (;;) {
        // The wait is also the polling pause: a crash wakes it at once, otherwise the limits are
        // checked about every 50 ms. An input that finishes between two samples is never measured.
        if (WaitForSingleObject(g_current.crashed, 50) == WAIT_OBJECT_0) {
            char detail[96];
            std::snprintf(detail, sizeof(detail), "exception 0x%08lX at %p",
                          static_cast<unsigned long>(g_current.crashCode.load()), g_current.crashAddress.load());
            reportAndEnd("crash", detail, 2);
        }
        if (!g_current.busy)
            continue;
        // The index and start are read before the clocks: an input that began meanwhile
        // then counts from a start before its own, never from one after the clock was read.
        const uint64_t index = g_current.index;
        const DWORD started = g_current.started;
        const uint64_t cpuNow = processCpuTime();
        // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFF00 and a
        // clock of 0x00000100 give 0x200, which is 512 ms.
        const DWORD wall = GetTickCount() - started;
        if (index != seenIndex) {
            seenIndex = index;
            cpuSeen = cpuNow;
        }
        // There are 10,000 units of 100 ns in a millisecond, so a difference of 105,000,000 units
        // is 10,500 ms, over the default limit of 10,000. A clock not past the base counts as no
        // time, which keeps the subtraction from wrapping.
        const uint64_t cpu = cpuNow > cpuSeen ? (cpuNow - cpuSeen) / 10000 : 0;
        // Busy and index are read again because the input may have ended while the clocks were
        // being read; a finished input must not be reported as a hang. A wall time in the upper
        // half of the range is taken as a negative difference and ignored.
        if (g_current.busy && g_current.index == index &&
            (cpu > g_current.timeLimit || (wall < 0x80000000u && wall > g_current.wallLimit))) {
            char detail[96];
            std::snprintf(detail, sizeof(detail), "still running after %llu ms of CPU time, %lu ms in all",
                          static_cast<unsigned long long>(cpu), static_cast<unsigned long>(wall));
            reportAndEnd("hang", detail, 3);
        }
    }
}

bool parseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that comes last without its value matches none of the named branches and falls
        // to the test for a leading "--", which refuses it.
        bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--time-limit" && hasValue)
            options.timeLimit = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--wall-limit" && hasValue)
            options.wallLimit = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--out" && hasValue)
            options.out = hostPath(widen(argv[++i]));
        else if (arg == "--replay" && hasValue)
            options.replay = hostPath(widen(argv[++i]));
        else if (arg.rfind("--", 0) == 0)
            return false;
        else
            positional.push_back(arg);
    }
    // A replay takes no positional arguments; otherwise exactly two are needed.
    if (!options.replay.empty())
        return positional.empty();
    if (positional.size() != 2)
        return false;
    options.iterations = std::strtoull(positional[0].c_str(), nullptr, 10);
    options.seedFolder = hostPath(widen(positional[1].c_str()));
    // strtoull gives 0 for text that is no number, so a mistyped count is refused here along with
    // a real 0.
    return options.iterations > 0;
}

std::string describe(const zem::Exception& e) {
    return std::string(typeid(e).name()) + ": " + printable(e.message());
}

struct Tally {
    uint64_t accepted = 0;
    uint64_t rejected = 0;
    uint64_t foreign = 0;
    uint64_t changed = 0;
    uint64_t faults() const { return foreign + changed; }
};

// Runs one input; a fault is reported (the first ten in full) and counted.
void runOne(const Target& target, uint64_t index, const std::string& input, Tally& tally) {
    // Busy is set last, so that the watchdog does not start timing before the input, index and
    // start time are in place.
    g_current.input = &input;
    g_current.index = index;
    g_current.started = GetTickCount();
    g_current.busy = true;
    std::string fault;
    const char* kind = "foreign";
    try {
        if (target.run(input) == ACCEPTED)
            ++tally.accepted;
        else
            ++tally.rejected;
    } catch (const Changed& e) {
        kind = "changed";
        fault = e.what;
    } catch (const zem::Exception& e) {
        fault = describe(e);
    } catch (const std::exception& e) {
        fault = std::string(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        fault = "an exception of unknown type";
    }
    g_current.busy = false;
    if (fault.empty())
        return;
    uint64_t& count = std::strcmp(kind, "changed") == 0 ? tally.changed : tally.foreign;
    // Every fault is counted, but from the eleventh of a kind on nothing is printed or saved. The
    // two kinds have separate counts, so many foreign exceptions do not hide the first changed
    // round trip.
    if (++count <= 10) {
        std::printf("%s: %s at input %llu: %s\n  input: %s\n", target.name,
                    kind[0] == 'c' ? "round trip changed" : "foreign exception", static_cast<unsigned long long>(index),
                    fault.c_str(), printable(input).c_str());
        saveInput(kind, index, input);
    }
}

} // namespace

// The low byte comes first: bytes 41 00 make the letter A, and 41 00 42 makes the same single
// unit.
std::wstring bytesAsUnits(const std::string& bytes) {
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return text;
}

std::wstring bytesAsLatin1(const std::string& bytes) {
    std::wstring text(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

// The limit counts input bytes, not output characters: an escaped byte takes four characters, so
// 200 bytes can print as 800. Quotes and backslashes are escaped too, so the closing quote and the
// escapes stay unambiguous. Dots after the closing quote mark a cut.
std::string printable(const std::string& bytes, size_t limit) {
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
        out += escaped;
    }
    out += bytes.size() > limit ? "\"..." : "\"";
    return out;
}

std::string printable(const std::wstring& text, size_t limit) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        wchar_t c = text[i];
        if (c >= 0x20 && c < 0x7F && c != L'"' && c != L'\\') {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[12];
        std::snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(c));
        out += escaped;
    }
    out += text.size() > limit ? "\"..." : "\"";
    return out;
}

// For abcX and abcY the result is: at unit 3 after "abc": "X" became "Y". If one text is the start
// of the other, the scan stops at the shorter one's end and that side prints as an empty string.
// At most 40 units of the common part are shown.
std::string difference(const std::wstring& before, const std::wstring& after) {
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    size_t from = at > 40 ? at - 40 : 0;
    return "at unit " + std::to_string(at) + " after " + printable(before.substr(from, at - from)) + ": " +
           printable(before.substr(at), 60) + " became " + printable(after.substr(at), 60);
}

// Exit codes: 0 for a run without faults, 1 for counted faults, 2 for a crash or abort, 3 for a
// hang, 64 for bad arguments, 66 for a replay file or seeds that cannot be read. A rejected input
// is not a fault.
int runFuzzer(int argc, char** argv, const Target& target) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::printf("usage: %s ITERATIONS SEED_FOLDER [--seed N] [--time-limit CPU_MS] [--wall-limit MS] "
                    "[--out FOLDER]\n"
                    "       %s --replay FILE\n",
                    target.name, target.name);
        return 64;
    }
    // The readers check that they run on the program's main thread: this one.
    zem::recordMainThread();
    g_current.name = target.name;
    g_current.out = options.out;
    g_current.timeLimit = options.timeLimit;
    g_current.wallLimit = options.wallLimit;
    // Both events are manual-reset and start unsignalled. They and the limits must exist before
    // the watchdog thread is created, since it uses them from its first pass.
    g_current.crashed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_current.reported = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetUnhandledExceptionFilter(&onCrash);
    std::signal(SIGABRT, &onAbort);
    // Closing the handle does not stop the thread; it runs until the process ends.
    CloseHandle(CreateThread(nullptr, 0, &watch, nullptr, 0, nullptr));

    Tally tally;
    if (!options.replay.empty()) {
        std::string input;
        if (!readFile(options.replay, input)) {
            std::printf("%s: cannot read %ls\n", target.name, options.replay.c_str());
            return 66;
        }
        runOne(target, 0, input, tally);
        std::printf("%s: replay %s\n", target.name,
                    tally.faults()   ? "failed"
                    : tally.accepted ? "accepted"
                                     : "rejected");
        return tally.faults() ? 1 : 0;
    }

    std::vector<std::string> seeds = readSeeds(options.seedFolder);
    if (seeds.empty()) {
        std::printf("%s: no seed files in %ls\n", target.name, options.seedFolder.c_str());
        return 66;
    }
    Mutator mutator(seeds, target.tokens, options.seed);
    std::string input;
    auto start = std::chrono::steady_clock::now();
    for (uint64_t n = 0; n < options.iterations; ++n) {
        // The input depends on the seed files, the tokens, the run seed and n, so the index in a
        // report identifies it when the same run is repeated.
        mutator.make(n, input);
        runOne(target, n, input, tally);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reaching this line proves that no crash or hang was reported, since either would have ended
    // the process.
    std::printf("%s: %llu inputs from %zu seeds (seed %llu) in %.1f s, %.0f inputs/s; %llu accepted, %llu "
                "rejected; %llu foreign exceptions, %llu changed round trips, no crash, no hang\n",
                target.name, static_cast<unsigned long long>(options.iterations), seeds.size(),
                static_cast<unsigned long long>(options.seed), seconds, options.iterations / seconds,
                static_cast<unsigned long long>(tally.accepted), static_cast<unsigned long long>(tally.rejected),
                static_cast<unsigned long long>(tally.foreign), static_cast<unsigned long long>(tally.changed));
    std::fflush(stdout);
    return tally.faults() ? 1 : 0;
}

} // namespace fuzz
