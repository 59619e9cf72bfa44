// Finds where a thread spends its time, for choosing what to make faster: while it runs,
// another thread stops the sampled one (or, with ALL_THREADS, every other thread of the
// program, for work done on worker threads) about every millisecond and writes its instruction
// pointer and the return addresses of this program's code on its stack to a file, one sample a
// line. 32-bit code keeps no record of its frames, so there the stack's words that point just
// after a call into the program are taken (some of them stale); 64-bit code is unwound by its
// unwind tables, read from the modules' images directly (the platform's lookup takes the loader's
// lock, which the stopped thread may hold). Turned on by naming a file
// prefix in CORVEL_BENCH_SAMPLES; each sampled section writes <prefix>.<section>, and the
// addresses are resolved afterwards with addr2line. The figures
// of a sampled run are not to be compared.
#pragma once
#include <windows.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

class Sampler {
public:
#ifdef _WIN64
    static constexpr int DEPTH = 24;
#else
    static constexpr int DEPTH = 6;
#endif

    enum Scope { THIS_THREAD, ALL_THREADS };

    explicit Sampler(const char* section, Scope scope = THIS_THREAD) : m_scope(scope) {
        const char* prefix = std::getenv("CORVEL_BENCH_SAMPLES");
        if (!prefix || !*prefix)
            return;
        const std::string path = std::string(prefix) + "." + section;
        m_out = std::fopen(path.c_str(), "w");
        if (!m_out)
            return;
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(GetModuleHandleW(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dos) + dos->e_lfanew);
        m_codeStart = reinterpret_cast<uintptr_t>(dos) + nt->OptionalHeader.BaseOfCode;
        // addr2line reads the addresses the program was linked for.
        std::fprintf(m_out, "base %llx %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(dos)),
                     static_cast<unsigned long long>(nt->OptionalHeader.ImageBase));
        m_codeEnd = m_codeStart + nt->OptionalHeader.SizeOfCode;
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_target, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
#ifdef _WIN64
        readUnwindTables();
#endif
        m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, &Sampler::run, this, 0, nullptr);
    }
    ~Sampler() {
        if (!m_out)
            return;
        SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_stop);
        CloseHandle(m_target);
        std::fclose(m_out);
    }
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

private:
    static DWORD WINAPI run(void* self) {
        try {
            static_cast<Sampler*>(self)->loop();
        } catch (...) {
            std::fprintf(stderr, "sampler stopped by an exception\n");
        }
        return 0;
    }

    bool isReturnAddress(uintptr_t value) const {
        if (value < m_codeStart + 8 || value >= m_codeEnd)
            return false;
        const auto* code = reinterpret_cast<const unsigned char*>(value);
        return code[-5] == 0xE8 || (code[-2] == 0xFF && (code[-1] & 0x38) == 0x10) ||
               (code[-3] == 0xFF && (code[-2] & 0x38) == 0x10) || (code[-6] == 0xFF && (code[-5] & 0x38) == 0x10);
    }

#ifdef _WIN64
    struct Module {
        uintptr_t base;
        uintptr_t end;
        const RUNTIME_FUNCTION* functions;
        size_t count;
    };

    void readUnwindTables() {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
        if (snapshot == INVALID_HANDLE_VALUE)
            return;
        MODULEENTRY32W entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
            const auto base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
            const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
            const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
            const IMAGE_DATA_DIRECTORY& table = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
            if (table.VirtualAddress && table.Size)
                m_modules.push_back({base, base + entry.modBaseSize,
                                     reinterpret_cast<const RUNTIME_FUNCTION*>(base + table.VirtualAddress),
                                     table.Size / sizeof(RUNTIME_FUNCTION)});
        }
        CloseHandle(snapshot);
    }

    const RUNTIME_FUNCTION* functionAt(uintptr_t ip, uintptr_t& base) const {
        for (const Module& module : m_modules) {
            if (ip < module.base || ip >= module.end)
                continue;
            const DWORD rva = static_cast<DWORD>(ip - module.base);
            size_t low = 0, high = module.count;
            while (low < high) {
                const size_t middle = (low + high) / 2;
                if (module.functions[middle].EndAddress <= rva)
                    low = middle + 1;
                else
                    high = middle;
            }
            base = module.base;
            return low < module.count && module.functions[low].BeginAddress <= rva ? &module.functions[low]
                                                                                  : nullptr;
        }
        return nullptr;
    }

    // Walks the stopped thread's frames; a function without an entry is a leaf, its return
    // address on the top of the stack.
    void unwind(CONTEXT context, std::vector<uintptr_t>& frames) const {
        frames.clear();
        for (int depth = 0; depth < 64 && context.Rip && frames.size() < static_cast<size_t>(DEPTH); ++depth) {
            uintptr_t base = 0;
            const RUNTIME_FUNCTION* function = functionAt(context.Rip, base);
            if (function) {
                void* handlerData = nullptr;
                DWORD64 frame = 0;
                RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, const_cast<RUNTIME_FUNCTION*>(function),
                                 &context, &handlerData, &frame, nullptr);
            } else {
                if (!context.Rsp)
                    break;
                context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
                context.Rsp += 8;
            }
            if (context.Rip >= m_codeStart && context.Rip < m_codeEnd)
                frames.push_back(context.Rip);
        }
    }

    std::vector<Module> m_modules;
#endif

    static std::wstring moduleName(uintptr_t address) {
        HMODULE module = nullptr;
        wchar_t name[MAX_PATH] = L"?";
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(address), &module))
            GetModuleFileNameW(module, name, MAX_PATH);
        const wchar_t* slash = wcsrchr(name, L'\\');
        return slash ? slash + 1 : name;
    }

    void loop() {
        std::vector<uintptr_t> stack(4096);
        while (WaitForSingleObject(m_stop, 1) == WAIT_TIMEOUT) {
            if (m_scope == THIS_THREAD) {
                sample(m_target, stack);
                continue;
            }
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
            if (snapshot == INVALID_HANDLE_VALUE)
                continue;
            THREADENTRY32 entry = {};
            entry.dwSize = sizeof entry;
            for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
                if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId())
                    continue;
                HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
                if (!thread)
                    continue;
                sample(thread, stack);
                CloseHandle(thread);
            }
            CloseHandle(snapshot);
        }
    }

    void sample(HANDLE target, std::vector<uintptr_t>& stack) {
        if (SuspendThread(target) == static_cast<DWORD>(-1))
            return;
        CONTEXT context = {};
        uintptr_t ip = 0;
#ifdef _WIN64
        context.ContextFlags = CONTEXT_FULL;
        if (GetThreadContext(target, &context)) {
            ip = context.Rip;
            unwind(context, stack);
        }
        ResumeThread(target);
        const std::vector<uintptr_t>& frames = stack;
#else
        context.ContextFlags = CONTEXT_CONTROL;
        uintptr_t sp = 0;
        if (GetThreadContext(target, &context)) {
            ip = context.Eip;
            sp = context.Esp;
        }
        SIZE_T read = 0;
        if (sp)
            ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(sp), stack.data(),
                              stack.size() * sizeof(uintptr_t), &read);
        ResumeThread(target);
        std::vector<uintptr_t> frames;
        for (size_t i = 0; i < read / sizeof(uintptr_t) && frames.size() < static_cast<size_t>(DEPTH); ++i)
            if (isReturnAddress(stack[i]))
                frames.push_back(stack[i]);
#endif
        if (!ip)
            return;
        std::fprintf(m_out, "%llx", static_cast<unsigned long long>(ip));
        if (ip < m_codeStart || ip >= m_codeEnd)
            std::fprintf(m_out, " @%ls", moduleName(ip).c_str());
        for (uintptr_t frame : frames)
            std::fprintf(m_out, " %llx", static_cast<unsigned long long>(frame));
        std::fprintf(m_out, "\n");
    }

    Scope m_scope;
    FILE* m_out = nullptr;
    uintptr_t m_codeStart = 0;
    uintptr_t m_codeEnd = 0;
    HANDLE m_target = nullptr;
    HANDLE m_stop = nullptr;
    HANDLE m_thread = nullptr;
};

} // namespace bench
