// Counting semaphores with explicit result codes, and LegacyMutex: a lock of one without
// owner. Holders that need nesting keep their own counter.
#pragma once
#include <windows.h>

namespace zem {

enum WaitResult { WAIT_OK = 0, WAIT_BUSY = 1, WAIT_TIMED_OUT = 2, WAIT_ABANDONED_RESULT = 3 };

class Semaphore_Impl {
public:
    Semaphore_Impl() = default;
    virtual ~Semaphore_Impl();
    Semaphore_Impl(const Semaphore_Impl&) = delete;
    Semaphore_Impl& operator=(const Semaphore_Impl&) = delete;

    void create(LONG initial, LONG maximum);
    void release();
    // A negative time-out waits for ever. 0 signalled, 2 timed out, 3 abandoned.
    int wait(int timeoutMs);
    // 0 taken, 1 not available, 3 abandoned.
    int tryWait();
    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};

class Semaphore : public Semaphore_Impl {
public:
    Semaphore(LONG initial, LONG maximum) { create(initial, maximum); }
};

// A lock of one without owner: any thread may release it, and a thread that takes it twice
// waits for ever. Taking and releasing it when no other thread wants it touch one word and
// no kernel object: the semaphore is waited on only by threads that find it taken, and a
// release hands the lock straight to one of them, as releasing a semaphore of one would.
class LegacyMutex : private Semaphore_Impl {
public:
    LegacyMutex() { create(0, MAXLONG); }
    void lock() { tryLock(-1); }
    // Releasing a free mutex is an assertion failure.
    void unlock();
    // The wait's result: 0 (WAIT_OK) when acquired within the time-out, 2 timed out;
    // so `tryLock(5) != 0` means "busy, skip this step". A negative time-out waits for ever.
    // A try ends about when its time-out does, even while the mutex stays taken: a thread
    // may hold the mutex while it waits for the trying one.
    int tryLock(int timeoutMs);

private:
    static constexpr LONG HELD = 1;
    // Above the held bit: threads waiting on the semaphore that no release was sent to yet.
    static constexpr LONG WAITER = 2;

    volatile LONG m_state = 0;
};

// Waits without time-out for the first of up to 64 handles. 0 with the index of the
// signalled handle, 3 with the index of an abandoned one, 2 on time-out, 1 on failure;
// outIndex is -1 unless an index is reported.
int waitForAny(const HANDLE* handles, int count, int& outIndex);

} // namespace zem
