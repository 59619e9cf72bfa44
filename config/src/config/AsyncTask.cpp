#include "corvel/config/AsyncTask.h"

#include "RunReported.h"
#include "corvel/config/Closure.h"
#include "zem/base/Exception.h"

namespace corvel {

AsyncTask::AsyncTask()
    : m_ended(CreateEventW(nullptr, TRUE, TRUE, nullptr), &CloseHandle),
      m_stopSignal(CreateEventW(nullptr, TRUE, FALSE, nullptr), &CloseHandle) {
    if (!m_ended || !m_stopSignal)
        throw zem::SystemException(L"cannot create event");
}

AsyncTask::~AsyncTask() {
    try {
        AsyncTask::stop();
    } catch (...) {
        // A destructor must not throw; the queues below still release what they hold.
    }
}

bool AsyncTask::isStopping() {
    zem::CriticalSectionLock guard(m_lock);
    return m_stopping;
}

bool AsyncTask::isStopping(bool& exiting) {
    zem::CriticalSectionLock guard(m_lock);
    exiting = m_exiting;
    return m_stopping;
}

void AsyncTask::start() {
    // Starting a thread costs milliseconds under Wine, more than a bundle load's own work:
    // a thread that is still there serves the next start.
    if (endRunKeepingThread())
        return;
    stop();
    drainInbox();
    while (m_ack.tryWait() == zem::WAIT_OK) {
        // an answer left by a thread that ended mid-request
    }
    m_thread = std::make_unique<zem::Thread>(L"AsyncTask");
    {
        zem::CriticalSectionLock guard(m_lock);
        m_stopping = false;
        m_exiting = false;
    }
    ResetEvent(m_stopSignal.get());
    ResetEvent(m_ended.get());
    try {
        m_thread->start(this);
    } catch (...) {
        SetEvent(m_ended.get());
        m_thread.reset();
        throw;
    }
}

void AsyncTask::stop() {
    if (!m_thread)
        return;
    endRun(true);
    m_thread->join();
    m_thread.reset();
    drainInbox();
}

bool AsyncTask::endRun(bool exiting) {
    {
        zem::CriticalSectionLock guard(m_lock);
        m_stopping = true;
        m_exiting = exiting;
    }
    SetEvent(m_stopSignal.get());
    // A closure handed over without waiting is taken first (the stop flag already set, it
    // goes uninvoked); its acknowledgement must not pass for the one awaited below.
    settleHandOff();
    // Acknowledged once the thread is back in its loop: the closure it ran has returned,
    // and what it queued for the main thread is in the outbox.
    std::unique_ptr<Closure> wakeUp; // nothing to run: only brings the thread round its loop
    return m_inbox.push(wakeUp, true, m_ended.get()) == ClosureQueue::PUSHED && awaitAcknowledge();
}

bool AsyncTask::endRunKeepingThread() {
    if (!m_thread || WaitForSingleObject(m_ended.get(), 0) == WAIT_OBJECT_0)
        return false;
    if (!endRun(false))
        return false; // the thread ended meanwhile: a new one is made
    drainInbox();
    ResetEvent(m_stopSignal.get());
    zem::CriticalSectionLock guard(m_lock);
    m_stopping = false;
    return true;
}

void AsyncTask::run() {
    struct SignalEnd {
        HANDLE event;
        ~SignalEnd() { SetEvent(event); }
    } signalEnd{m_ended.get()};
    for (;;) {
        std::unique_ptr<Closure> closure;
        if (!m_inbox.waitTake(closure))
            return; // abandoned: nothing will arrive any more
        if (m_inbox.isClosing())
            continue;
        bool exiting = false;
        if (isStopping(exiting)) {
            m_ack.release();
            if (exiting)
                return; // the closure goes uninvoked
            continue;   // a run ended: the thread waits for the next start's closures
        }
        m_ack.release();
        if (closure)
            runReported([&] { closure->invoke(); });
    }
}

bool AsyncTask::awaitAcknowledge() {
    HANDLE handles[2] = {m_ack.handle(), m_ended.get()};
    int index = -1;
    zem::waitForAny(handles, 2, index);
    return index == 0;
}

void AsyncTask::drainInbox() {
    std::unique_ptr<Closure> left;
    while (m_inbox.tryTake(left))
        left.reset(); // goes uninvoked
}

bool AsyncTask::postToTaskThread(std::unique_ptr<Closure> closure) {
    if (!handToTaskThread(std::move(closure)))
        return false;
    settleHandOff();
    return true;
}

bool AsyncTask::handToTaskThread(std::unique_ptr<Closure> closure) {
    if (!m_thread)
        return false;
    settleHandOff();
    if (m_inbox.push(closure, true, m_ended.get()) != ClosureQueue::PUSHED)
        return false;
    m_handOffUnsettled = true;
    return true;
}

void AsyncTask::settleHandOff() {
    if (!m_handOffUnsettled)
        return;
    m_handOffUnsettled = false;
    awaitAcknowledge();
}

bool AsyncTask::postToUiThread(std::unique_ptr<Closure> closure) {
    for (;;) {
        if (m_outbox.push(closure, true, m_stopSignal.get()) == ClosureQueue::PUSHED)
            break;
        if (isStopping())
            return false;
        Sleep(RETRY_MS); // a closing queue: only while the task is torn down
    }
    // The closure is queued; the message that wakes the main thread is retried until it
    // goes, or the task stops (the closure then runs with the next message).
    while (!zem::MessageListener::post(nullptr)) {
        Sleep(RETRY_MS);
        if (isStopping())
            break;
    }
    return true;
}

void AsyncTask::onMessage(const zem::MessagePayload* payload) {
    (void)payload;
    std::unique_ptr<Closure> closure;
    while (m_outbox.tryTake(closure)) {
        if (closure)
            closure->invoke();
    }
}

} // namespace corvel
