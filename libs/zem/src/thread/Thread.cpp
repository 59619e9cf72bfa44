/*
 * Runs code on Win32 threads and keeps what belongs to each: handle, name, priority and
 * thread-local slots. A Thread and the thread it starts share one ThreadImpl, so the record lasts
 * until both have let go. launch() creates the thread suspended, threadProc() publishes the record
 * under a TLS key, and findOrCreateSlot() reads it back to reach the calling thread's slots. The
 * body runs inside runGuarded(), which hands an escaping exception to the current
 * ThreadErrorHandler. LegacyThread adds a stop flag that run() has to poll, since nothing here
 * ends a thread by force.
 */
#include "zem/thread/Thread.h"

#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"
#include "zem/thread/TLS.h"

#include <map>
#include <process.h>

namespace zem {

// The map owns its slots through pointers, so a slot address handed out stays valid while others
// are added.
typedef std::map<const void*, std::unique_ptr<TLSAbstractSlot>> SlotMap;

struct ThreadImpl {
    Runnable* runnable = nullptr;
    Thread::Callback callback = nullptr;
    void* userData = nullptr;
    HANDLE handle = nullptr; // null when not started or joined
    DWORD id = 0;
    int priority = 0;
    unsigned stackSize = 0;
    unsigned sequence = 0;
    CriticalSection nameLock{4000};
    std::wstring name; // guarded by nameLock
    // Touched only by the running thread, and after it ended by the last owner.
    SlotMap slots;

    // Closing the handle does not end a thread that still runs. After join() the handle is null
    // and there is nothing to close.
    ~ThreadImpl() {
        if (handle)
            CloseHandle(handle);
    }
};

namespace {

DWORD g_mainThreadId = 0;

// The running zem::Thread's record; null on threads we did not start.
DWORD tlsKey() {
    // Allocated once, on the first call. If the allocation throws, the static stays uninitialised
    // and the next call tries again.
    static const DWORD key = [] {
        DWORD k = TlsAlloc();
        if (k == TLS_OUT_OF_INDEXES)
            throw SystemException(L"cannot allocate thread context key");
        return k;
    }();
    return key;
}

// Threads not started through zem::Thread keep their slots here until they end.
SlotMap& foreignSlots() {
    thread_local SlotMap slots;
    return slots;
}

// Numbers start at 1, as the counter is raised before it is returned.
unsigned nextSequence() {
    // Taken briefly by any thread that fails: a short spin before sleeping.
    static CriticalSection lock(4000);
    static unsigned counter = 0;
    CriticalSectionLock guard(lock);
    return ++counter;
}

CriticalSection& handlerLock() {
    // Taken briefly by any thread that fails: a short spin before sleeping.
    static CriticalSection lock(4000);
    return lock;
}

ThreadErrorHandler& defaultHandler() {
    static ThreadErrorHandler handler;
    return handler;
}

// Null selects defaultHandler(). The handler is not owned here, so it must stay alive for as long
// as it is set.
ThreadErrorHandler* g_handler = nullptr;

std::wstring widen(const char* text) {
    std::wstring out;
    if (!text)
        return out;
    // With length -1 the count includes the terminator: "ab" gives n = 3, and the last resize cuts
    // the text back to 2 characters.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) {
        // Fallback when the conversion fails: each byte becomes one character. The cast through
        // unsigned char prevents sign extension, so byte 0xE9 becomes 0x00E9 and not 0xFFE9.
        for (; *text; ++text)
            out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
        return out;
    }
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Heap box that carries a shared_ptr through the single void* argument of a thread.
struct Launch {
    std::shared_ptr<ThreadImpl> impl;
};

unsigned __stdcall threadProc(void* arg) {
    // The thread holds its own reference: its Thread object may be destroyed first.
    std::unique_ptr<Launch> launch(static_cast<Launch*>(arg));
    std::shared_ptr<ThreadImpl> impl = launch->impl;
    // The key holds a raw pointer, which the local impl keeps valid for the whole run.
    TlsSetValue(tlsKey(), impl.get());
    struct Body {
        static void run(void* p) {
            ThreadImpl* impl = static_cast<ThreadImpl*>(p);
            if (impl->runnable)
                impl->runnable->run();
            else if (impl->callback)
                impl->callback(impl->userData);
        }
    };
    runGuarded(&Body::run, impl.get());
    // Cleared before impl lets go. If that destroys the record, slot lookups made by the slots'
    // own destructors go to foreignSlots() and not to the map being torn down.
    TlsSetValue(tlsKey(), nullptr);
    return 0;
}

} // namespace

namespace detail {

TLSAbstractSlot* findOrCreateSlot(const void* key, TLSAbstractSlot* (*factory)()) {
    // TlsGetValue clears the thread's last error; callers read slots between a failing
    // system call and the code it left (the error record does exactly that).
    DWORD lastError = GetLastError();
    ThreadImpl* impl = static_cast<ThreadImpl*>(TlsGetValue(tlsKey()));
    SetLastError(lastError);
    // No lock is needed: each thread reaches its own map here. The factory runs the first time a
    // thread asks for a key.
    SlotMap& slots = impl ? impl->slots : foreignSlots();
    auto it = slots.find(key);
    if (it != slots.end())
        return it->second.get();
    TLSAbstractSlot* slot = factory();
    slots.emplace(key, std::unique_ptr<TLSAbstractSlot>(slot));
    return slot;
}

} // namespace detail

Thread::Thread() : m_impl(std::make_shared<ThreadImpl>()) {
    m_impl->sequence = nextSequence();
    // The default name is built from the number, such as "#7" for the seventh Thread.
    m_impl->name = L"#" + std::to_wstring(m_impl->sequence);
}

Thread::Thread(const std::wstring& name) : Thread() { m_impl->name = name; }

Thread::~Thread() = default;

bool Thread::isRunning() const {
    DWORD code = 0;
    // False before a start, after join() and once the thread has ended. threadProc() returns 0, so
    // its normal end cannot be mistaken for STILL_ACTIVE.
    return m_impl->handle && GetExitCodeThread(m_impl->handle, &code) && code == STILL_ACTIVE;
}

void Thread::start(Runnable* runnable) {
    if (isRunning())
        throw SystemException(L"thread already running");
    m_impl->runnable = runnable;
    m_impl->callback = nullptr;
    launch();
}

void Thread::start(Callback callback, void* userData) {
    if (isRunning())
        throw SystemException(L"thread already running");
    // threadProc() tries the runnable first, so one left from an earlier start would run in place
    // of this callback.
    m_impl->runnable = nullptr;
    m_impl->callback = callback;
    m_impl->userData = userData;
    launch();
}

void Thread::launch() {
    // An earlier run that ended without join() leaves its handle behind; it is closed before being
    // replaced.
    if (m_impl->handle) {
        CloseHandle(m_impl->handle);
        m_impl->handle = nullptr;
    }
    // Forces the key to exist now, so that a failed allocation throws to the caller and not on the
    // new thread, outside runGuarded().
    tlsKey();
    auto launch = std::make_unique<Launch>(Launch{m_impl});
    unsigned id = 0;
    uintptr_t h = _beginthreadex(nullptr, m_impl->stackSize, &threadProc, launch.get(), CREATE_SUSPENDED, &id);
    if (!h)
        throw SystemException(L"cannot create thread");
    launch.release(); // threadProc owns it now
    m_impl->handle = reinterpret_cast<HANDLE>(h);
    m_impl->id = id;
    // A failure is only noted until the thread has been resumed. Throwing at once would leave it
    // suspended for good, with its Launch never freed; so when the exception arrives, the thread
    // is already running.
    bool priorityFailed = m_impl->priority != 0 && !SetThreadPriority(m_impl->handle, m_impl->priority);
    // Started suspended so that the priority holds from its first instruction.
    ResumeThread(m_impl->handle);
    if (priorityFailed)
        throw SystemException(L"cannot set thread priority");
}

// Does nothing when the thread was not started or is already joined. A thread must not join
// itself, as it would wait for its own end.
void Thread::join() {
    if (!m_impl->handle)
        return;
    if (WaitForSingleObject(m_impl->handle, INFINITE) != WAIT_OBJECT_0)
        throw SystemException(L"cannot join thread");
    CloseHandle(m_impl->handle);
    m_impl->handle = nullptr;
}

void Thread::setPriority(int priority) {
    if (priority == m_impl->priority)
        return;
    m_impl->priority = priority;
    // Without a handle the value is just stored, and launch() applies it to the next thread.
    if (m_impl->handle && !SetThreadPriority(m_impl->handle, priority))
        throw SystemException(L"cannot set thread priority");
}

int Thread::priority() const { return m_impl->priority; }
// Takes effect at the next launch; 0 selects the executable's default size.
void Thread::setStackSize(unsigned bytes) { m_impl->stackSize = bytes; }

void Thread::setName(const std::wstring& name) {
    CriticalSectionLock guard(m_impl->nameLock);
    m_impl->name = name;
}

std::wstring Thread::name() const {
    CriticalSectionLock guard(m_impl->nameLock);
    return m_impl->name;
}

unsigned Thread::sequence() const { return m_impl->sequence; }
DWORD Thread::id() const { return m_impl->id; }

LegacyThread::LegacyThread() = default;
LegacyThread::LegacyThread(const std::wstring& name) : Thread(name) {}

LegacyThread::~LegacyThread() { stopAndJoin(); }

// The lock is released before join(), because run() takes it in stopRequested() and could not
// finish while it was held here.
void LegacyThread::stopAndJoin() {
    {
        CriticalSectionLock guard(m_lock);
        m_stop = true;
    }
    requestStop();
    join();
}

void LegacyThread::start() {
    // The flag is reset only when no run is active. Otherwise Thread::start() throws, and a reset
    // would have cancelled a stop already requested.
    if (!isRunning()) {
        CriticalSectionLock guard(m_lock);
        m_stop = false;
    }
    Thread::start(&LegacyThread::trampoline, this);
}

void LegacyThread::trampoline(void* self) {
    LegacyThread* thread = static_cast<LegacyThread*>(self);
    // Written on the running thread, so read it after join(). If run() throws, the previous result
    // stays.
    thread->m_result = thread->run();
}

bool LegacyThread::requestStop() {
    CriticalSectionLock guard(m_lock);
    m_stop = true;
    return true;
}

bool LegacyThread::stopRequested() {
    CriticalSectionLock guard(m_lock);
    return m_stop;
}

void ThreadErrorHandler::reportUnknownException() {
    logMessage(LOG_INFO, LOG_UNKNOWN_SOURCE, L"%s", L"unknown exception");
}

void ThreadErrorHandler::reportStdException(std::exception& e) {
    std::wstring text = widen(e.what());
    logMessage(LOG_INFO, LOG_UNKNOWN_SOURCE, L"%s", text.c_str());
}

void ThreadErrorHandler::reportException(Exception& e) {
    std::wstring text = e.message();
    logMessage(LOG_INFO, LOG_UNKNOWN_SOURCE, L"%s", text.c_str());
}

// Null brings back the default handler. Called from another thread, this waits for a report in
// progress, since runGuarded() holds the same lock while reporting.
void setThreadErrorHandler(ThreadErrorHandler* handler) {
    CriticalSectionLock guard(handlerLock());
    g_handler = handler;
}

ThreadErrorHandler& threadErrorHandler() { return g_handler ? *g_handler : defaultHandler(); }

// Exception comes first so that its own wide message is reported. The inner try blocks swallow
// whatever a handler throws, which would otherwise leave threadProc() and end the process.
void runGuarded(void (*body)(void*), void* userData) {
    try {
        body(userData);
    } catch (Exception& e) {
        try {
            CriticalSectionLock guard(handlerLock());
            threadErrorHandler().reportException(e);
        } catch (...) {
        }
    } catch (std::exception& e) {
        try {
            CriticalSectionLock guard(handlerLock());
            threadErrorHandler().reportStdException(e);
        } catch (...) {
        }
    } catch (...) {
        try {
            CriticalSectionLock guard(handlerLock());
            threadErrorHandler().reportUnknownException();
        } catch (...) {
        }
    }
}

void recordMainThread() { g_mainThreadId = GetCurrentThreadId(); }
void recordMainThread(DWORD id) { g_mainThreadId = id; }
// Until recordMainThread() has run, the stored id is 0, which no thread has, so the answer is
// false everywhere.
bool is_main_thread() { return GetCurrentThreadId() == g_mainThreadId; }

void checkMainThread() {
    if (!is_main_thread())
        throw IllegalStateException(L"Not a main thread.");
}

} // namespace zem

namespace MTL {
DWORD_PTR GetProcessAffinityMask() {
    DWORD_PTR processMask = 0, systemMask = 0;
    // The leading :: is needed, as the plain name would find this function itself. A failed query
    // is logged and gives 0.
    if (!::GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        zem::logMessage(zem::LOG_ERROR, zem::LOG_INTERNAL_SOURCE, L"MTL::GetProcessAffinityMask error %d\n",
                        static_cast<int>(GetLastError()));
        return 0;
    }
    return processMask;
}
} // namespace MTL
