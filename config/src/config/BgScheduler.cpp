/*
 * Shares a set of worker threads among jobs, by priority and in time slices. An attached job is
 * either in m_pending, even while idle, or the current job of one worker. Calls such as queueJob
 * and scheduleJob change a job's state and append commands; pickNext later turns these into client
 * callbacks, decides whether the worker keeps its job, and attaches the next queued one. Where the
 * caller must wait for a running worker, signalWorker sends a request and waits for the answer.
 * Finished jobs, job messages and ended workers come back through post to onMessage. A job has to
 * be attached before the other calls have an effect on it.
 */
#include "corvel/config/BgScheduler.h"

#include "RunReported.h"
#include "corvel/config/BgClient.h"
#include "zem/log/LogManager.h"
#include "zem/thread/Thread.h"

#include <algorithm>
#include <cwchar>

namespace corvel {

namespace {

// A tick difference that survives the 49.7-day wrap of the millisecond counter.
int32_t ticksUntil(uint32_t deadline, uint32_t now) {
    // The unsigned subtraction wraps and the cast gives it a sign: deadline 5 with now 0xFFFFFFFB
    // gives 10, and a deadline already past gives a negative number.
    return static_cast<int32_t>(deadline - now);
}

} // namespace

BgScheduler::BgScheduler(const wchar_t* name) {
    std::wcsncpy(m_name, name ? name : L"", NAME_CAPACITY - 1);
    m_name[NAME_CAPACITY - 1] = 0;
    m_pending.reserve(16);
}

BgScheduler::~BgScheduler() {
    zem::CriticalSectionLock guard(m_lock);
    while (!m_workers.empty())
        removeWorker(m_workers.front().get());
}

uint32_t BgScheduler::defaultTick() {
    return GetTickCount();
}

// Accepts null. cancelJob clears m_scheduler, so later calls on a cancelled job do nothing until
// attachJob takes it again.
bool BgScheduler::owns(const BgJob* job) const {
    return job && job->m_scheduler == this && job->m_state != BgJob::STATE_DEAD;
}

// Lower priority values sit nearer the back (served first); among equal values the
// older entries sit nearer the back.
void BgScheduler::insertPending(BgJob* job, bool appendIfZero) {
    if (job->m_priority == 0 && appendIfZero) {
        m_pending.push_back(job);
        return;
    }
    // Walks from the back past entries of lower or equal value. With priorities 5, 3, 1 from front
    // to back, a new 3 lands between 5 and 3, so the older 3 is still served first.
    size_t at = m_pending.size();
    while (at > 0 && m_pending[at - 1]->m_priority <= job->m_priority)
        --at;
    m_pending.insert(m_pending.begin() + static_cast<ptrdiff_t>(at), job);
}

bool BgScheduler::removePending(BgJob* job) {
    auto it = std::find(m_pending.begin(), m_pending.end(), job);
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    return true;
}

// Caller holds m_lock. The balance is capped at the number of workers: with two workers, a third
// call does nothing unless the balance has dropped in between.
void BgScheduler::wakeOne() {
    if (m_signalBalance >= static_cast<int32_t>(m_workers.size()))
        return;
    ++m_signalBalance;
    // At its maximum the semaphore already holds more wake-ups than there are sleepers.
    ReleaseSemaphore(m_work.handle(), 1, nullptr);
}

// Caller holds m_lock exactly once. It is let go during the wait because the worker needs it to
// act on the request, so after the return the caller must expect job states and lists to have
// changed.
void BgScheduler::signalWorker(BgWorker* worker, int32_t request) {
    m_lock.leave();
    {
        // m_ack is shared by the workers, so only one request may be under way at a time, or one
        // caller could take the answer meant for another. The mutex is released before m_lock is
        // entered again, so no thread waits for m_lock while holding it.
        struct Hold {
            zem::LegacyMutex& mutex;
            explicit Hold(zem::LegacyMutex& m) : mutex(m) { mutex.lock(); }
            ~Hold() { mutex.unlock(); }
        } hold(m_controlMutex);
        // The request is stored before the semaphore is released, so the woken worker finds it.
        worker->m_request.store(request);
        ReleaseSemaphore(worker->m_own.handle(), 1, nullptr);
        // A worker that has ended never answers: it no longer holds anything.
        HANDLE handles[2] = {m_ack.handle(), worker->exitHandle()};
        int index = -1;
        if (!handles[1])
            m_ack.wait(-1);
        else if (zem::waitForAny(handles, 2, index) != zem::WAIT_OK || index != 0)
            m_ack.tryWait(); // an answer released on its way out must not serve the next request
    }
    m_lock.enter();
}

// Delivers the job's commands in order of arrival. Each is popped before its callback runs, so a
// command that the callback appends is handled in the same loop. DISCARD affects the data commands
// after it in this call only: DISCARD, QUEUED, DATA gives onJobQueued, then onJobDataDiscarded.
// The worker is null when cancelJob or removeJob drains the queue on the caller's thread.
void BgScheduler::processCommands(BgJob* job, BgWorker* worker) {
    bool discarding = false;
    BgClient* client = job->m_client;
    while (!job->m_commands.empty()) {
        BgJob::Command command = job->m_commands.front();
        job->m_commands.pop_front();
        switch (command.type) {
        case BgJob::Command::DATA:
            if (discarding)
                runReported([&] { client->onJobDataDiscarded(this, job, command.data); });
            else
                runReported([&] { client->onJobData(this, job, command.data); });
            break;
        case BgJob::Command::DISCARD:
            discarding = true;
            break;
        case BgJob::Command::DEQUEUED:
            runReported([&] { client->onJobDequeued(worker, job); });
            break;
        case BgJob::Command::QUEUED:
            runReported([&] { client->onJobQueued(worker, job); });
            break;
        }
    }
}

// The word order (kind, object, data) must match what onMessage unpacks.
bool BgScheduler::post(uint32_t kind, const void* object, const void* data) {
    zem::MessagePayload payload{{kind, reinterpret_cast<uintptr_t>(object), reinterpret_cast<uintptr_t>(data)}};
    return zem::MessageListener::post(&payload);
}

void BgScheduler::attachJob(BgJob* job) {
    zem::CriticalSectionLock guard(m_lock);
    if (!job || job->m_state == BgJob::STATE_DEAD || job->m_scheduler)
        return;
    job->m_scheduler = this;
    job->m_state = BgJob::STATE_IDLE;
    job->m_flags.fetch_and(~BgJob::FLAG_CANCEL);
    job->m_wakeHolds = 0;
    job->m_wakeOwed = false;
    // The job is listed while still idle; pickNext passes over it until its state becomes queued.
    insertPending(job, false);
}

void BgScheduler::queueJob(BgJob* job, bool reposition) {
    zem::CriticalSectionLock guard(m_lock);
    if (!owns(job))
        return;
    if (job->m_state == BgJob::STATE_IDLE) {
        job->m_state = BgJob::STATE_QUEUED;
        job->m_flags.fetch_and(~BgJob::FLAG_CANCEL);
        job->m_commands.push_back({BgJob::Command::QUEUED, nullptr});
        // Reinserting applies a priority changed since the last insertion and puts the job behind
        // waiting jobs of equal priority. A job held by a worker is not in the list; detach
        // inserts it later.
        if (reposition && !job->m_currentWorker && !m_pending.empty() && m_pending.front() != job && removePending(job))
            insertPending(job, false);
    }
    wakeOne();
}

void BgScheduler::scheduleJob(BgJob* job, void* data) {
    zem::CriticalSectionLock guard(m_lock);
    if (!owns(job))
        return;
    if (job->m_state == BgJob::STATE_QUEUED) {
        job->m_state = BgJob::STATE_IDLE;
        job->m_commands.push_back({BgJob::Command::DEQUEUED, nullptr});
        job->m_commands.push_back({BgJob::Command::DATA, data});
        // The worker running the job is not asked and waited for: the caller is typically
        // the editor ending an edit, whose document lock the running step may be waiting
        // for. The worker takes the commands before its next step and then lets go of the
        // job as the request would have made it, so the client still hears dequeued, data,
        // detached, attached, and the job starts a new slice.
        if (job->m_currentWorker)
            job->m_leaveWorker = true;
    } else {
        job->m_commands.push_back({BgJob::Command::DATA, data});
    }
    if (!job->m_currentWorker && removePending(job))
        insertPending(job, false);
    // A job that was queued on entry was made idle above, so it is queued again here. No QUEUED
    // command is added, so the client gets no onJobQueued for this call.
    if (job->m_state == BgJob::STATE_IDLE) {
        job->m_state = BgJob::STATE_QUEUED;
        job->m_flags.fetch_and(~BgJob::FLAG_CANCEL);
    }
    if (job->m_wakeHolds > 0 && zem::is_main_thread())
        job->m_wakeOwed = true;
    else
        wakeOne();
}

// Holds nest and delay only the wake-up, not the queuing: a worker that is already awake can still
// take the job. With two holds, scheduleJob calls on the main thread only set m_wakeOwed, and the
// second releaseWake makes one wakeOne for all of them.
void BgScheduler::holdWake(BgJob* job) {
    zem::CriticalSectionLock guard(m_lock);
    if (owns(job))
        ++job->m_wakeHolds;
}

void BgScheduler::releaseWake(BgJob* job) {
    zem::CriticalSectionLock guard(m_lock);
    if (!owns(job) || job->m_wakeHolds <= 0 || --job->m_wakeHolds > 0 || !job->m_wakeOwed)
        return;
    job->m_wakeOwed = false;
    wakeOne();
}

bool BgScheduler::dequeueJob(BgJob* job) {
    zem::CriticalSectionLock guard(m_lock);
    if (!owns(job) || job->m_state != BgJob::STATE_QUEUED)
        return false;
    job->m_state = BgJob::STATE_IDLE;
    job->m_commands.push_back({BgJob::Command::DEQUEUED, nullptr});
    // Unlike scheduleJob, this waits for the worker's answer, so the caller must not hold a lock
    // that the running step may need.
    if (job->m_currentWorker)
        signalWorker(job->m_currentWorker, BgWorker::REQUEST_REEXAMINE);
    return true;
}

void BgScheduler::cancelJob(BgJob* job) {
    zem::CriticalSectionLock guard(m_lock);
    if (!owns(job))
        return;
    job->m_flags.fetch_or(BgJob::FLAG_CANCEL);
    job->m_state = BgJob::STATE_IDLE;
    if (job->m_currentWorker) {
        // DISCARD goes to the front so that data still waiting is reported as discarded when the
        // worker drains the commands.
        job->m_commands.push_front({BgJob::Command::DISCARD, nullptr});
        signalWorker(job->m_currentWorker, BgWorker::REQUEST_REEXAMINE);
    }
    // Has to follow signalWorker: a worker that lets go of the job puts it back into m_pending
    // through detach, and the entry would otherwise outlive the cancellation.
    removePending(job);
    processCommands(job, nullptr);
    job->m_scheduler = nullptr;
    job->m_currentWorker = nullptr;
    job->m_lastWorker = nullptr;
    job->m_leaveWorker = false;
}

void BgScheduler::disposeJob(std::unique_ptr<BgJob> job) {
    if (!job)
        return;
    cancelJob(job.get());
    {
        zem::CriticalSectionLock guard(m_lock);
        if (job->m_messages.value() > 0) {
            job->m_state = BgJob::STATE_DEAD;
            // Messages on their way still name the job: onMessage deletes it after the last.
            job.release();
            return;
        }
    }
    job.reset(); // outside the lock: a job's destructor may take locks of its own
}

void BgScheduler::removeJob(BgJob* job) {
    zem::CriticalSectionLock guard(m_lock);
    if (!owns(job))
        return;
    job->m_commands.push_front({BgJob::Command::DISCARD, nullptr});
    if (job->m_currentWorker)
        signalWorker(job->m_currentWorker, BgWorker::REQUEST_REEXAMINE);
    processCommands(job, nullptr);
}

// Changes only the value. The job keeps its place in m_pending until it is next inserted, by
// detach, scheduleJob or a repositioning queueJob.
void BgScheduler::setJobPriority(BgJob* job, int32_t priority) {
    zem::CriticalSectionLock guard(m_lock);
    if (owns(job))
        job->m_priority = priority;
}

bool BgScheduler::postJobMessage(BgJob* job, BgWorker* worker, void* data) {
    (void)worker;
    if (!job || job->m_scheduler != this)
        return false;
    // Counted before posting, because onMessage may run and count down before post returns.
    // disposeJob relies on this count to know whether messages still name the job.
    job->m_messages.increment();
    if (post(MESSAGE_JOB, job, data))
        return true;
    job->m_messages.decrement();
    return false;
}

void BgScheduler::pickNext(BgWorker* worker) {
    if (BgJob* job = worker->m_current) {
        processCommands(job, worker);
        // Checked before isDone, so a job that was dequeued, cancelled or scheduled anew leaves
        // the worker without a finished message.
        if (job->m_state != BgJob::STATE_QUEUED || job->m_leaveWorker) {
            detach(worker);
        } else if (job->isDone()) {
            job->m_flags.fetch_and(~BgJob::FLAG_DONE);
            job->m_state = BgJob::STATE_IDLE;
            detach(worker);
            job->m_messages.increment();
            if (!post(MESSAGE_FINISHED, job, nullptr))
                job->m_messages.decrement();
        } else if (!m_pending.empty()) {
            // Reached only when other jobs are listed; otherwise the job keeps its worker past its
            // slice. The deadline is compared with the start of the step: with deadline 1000, a
            // step begun at 1000 keeps the job and one begun at 1001 gives it up.
            bool yield = false;
            runReported([&] { yield = job->m_client->shouldYield(worker, job); });
            if (yield || ticksUntil(job->m_deadline, worker->m_stepStart) < 0)
                detach(worker);
        }
    }
    if (worker->m_current)
        return;
    // Goes from the back, where the next job to serve sits, and skips idle entries. A job detached
    // just above can be picked again if no other is queued.
    for (size_t i = m_pending.size(); i-- > 0;) {
        BgJob* job = m_pending[i];
        if (job->m_state != BgJob::STATE_QUEUED)
            continue;
        // Erased before attach, whose callbacks may change m_pending; the index is not used
        // afterwards.
        m_pending.erase(m_pending.begin() + static_cast<ptrdiff_t>(i));
        attach(worker, job);
        return;
    }
}

void BgScheduler::attach(BgWorker* worker, BgJob* job) {
    worker->m_current = job;
    job->m_currentWorker = worker;
    // The slice is measured from now, not from the start of the worker's previous step.
    uint32_t now = m_tick();
    worker->m_stepStart = now;
    uint32_t slice = SLICE_MS + (job->m_priority == 0 ? uint32_t(PRIORITY_ZERO_EXTRA_MS) : 0u);
    // Time left over from the previous slice is added once and then cleared; detach computes it.
    job->m_deadline = now + slice + job->m_carried;
    job->m_carried = 0;
    BgClient* client = job->m_client;
    if (client != worker->m_lastClient) {
        worker->m_lastClient = client;
        auto key = std::make_pair(worker, client);
        auto it = m_contexts.find(key);
        // One context exists per pair of worker and client, made when the worker first gets a job
        // of that client. A null result is stored too, so creation is not tried again for the
        // pair.
        if (it == m_contexts.end()) {
            void* context = nullptr;
            runReported([&] { context = client->createWorkerContext(worker); });
            it = m_contexts.emplace(key, context).first;
        }
        worker->m_lastContext = it->second;
    }
    // Attachment is announced before the waiting commands, so the client hears of the worker
    // before it gets data on it.
    runReported([&] { client->onJobAttached(worker, job); });
    processCommands(job, worker);
}

void BgScheduler::detach(BgWorker* worker) {
    BgJob* job = worker->m_current;
    job->m_leaveWorker = false;
    // Measured to the start of the last step, not to now: deadline 1050 and step start 1030 carry
    // 20 ms into the next slice, while an overdue job carries 0.
    int32_t left = ticksUntil(job->m_deadline, worker->m_stepStart);
    job->m_carried = left > 0 ? static_cast<uint32_t>(left) : 0;
    // Called while job and worker still point at each other; the links are cleared only
    // afterwards.
    runReported([&] { job->m_client->onJobDetached(worker, job); });
    job->m_lastWorker = worker;
    job->m_currentWorker = nullptr;
    worker->m_current = nullptr;
    // A dead job is on its way out: it must not be picked again.
    if (job->m_state != BgJob::STATE_DEAD)
        insertPending(job, false);
}

void BgScheduler::workerEnding(BgWorker* worker, bool onItsOwn) {
    if (onItsOwn)
        post(MESSAGE_WORKER_ENDED, worker, nullptr);
    {
        zem::CriticalSectionLock guard(m_lock);
        // A job held by a leaving worker goes back to the list for the others.
        if (worker->m_current) {
            detach(worker);
            wakeOne();
        }
        for (auto it = m_contexts.begin(); it != m_contexts.end();) {
            if (it->first.first != worker) {
                ++it;
                continue;
            }
            BgClient* client = it->first.second;
            void* context = it->second;
            if (context)
                runReported([&] { client->destroyWorkerContext(worker, context); });
            // erase returns the next entry, so this path must not advance the iterator as well.
            it = m_contexts.erase(it);
        }
        worker->m_lastClient = nullptr;
        worker->m_lastContext = nullptr;
    }
    // Answers a request the worker took but had not yet acknowledged, so signalWorker stops
    // waiting. It has to come after the locked block: removeWorker joins while holding m_lock, and
    // a worker still needing that lock would never end.
    if (worker->m_requestTaken) {
        worker->m_requestTaken = false;
        ReleaseSemaphore(m_ack.handle(), 1, nullptr);
    }
}

int32_t BgScheduler::defaultWorkerCount(int32_t requested) {
    return defaultWorkerCount(requested, static_cast<uintptr_t>(MTL::GetProcessAffinityMask()));
}

int32_t BgScheduler::defaultWorkerCount(int32_t requested, uintptr_t affinityMask) {
    int32_t processors = 0;
    for (uintptr_t mask = affinityMask; mask; mask >>= 1)
        ++processors;
    // A request above the processor count falls through to the default: with 4 processors, asking
    // for 6 gives 3 workers, and so does asking for 0.
    if (requested > 0 && requested <= processors)
        return requested;
    if (processors <= 2)
        return 1;
    if (processors <= 5)
        return processors - 1;
    return 4;
}

void BgScheduler::setWorkerCount(int32_t count) {
    zem::checkMainThread();
    zem::CriticalSectionLock guard(m_lock);
    // Both loops read the size afresh on each pass, since removeWorker lets go of the lock while
    // it waits. Shrinking takes the oldest workers first.
    while (static_cast<int32_t>(m_workers.size()) < count)
        addWorker(0);
    while (static_cast<int32_t>(m_workers.size()) > count && !m_workers.empty())
        removeWorker(m_workers.front().get());
}

size_t BgScheduler::workerCount() {
    zem::CriticalSectionLock guard(m_lock);
    return m_workers.size();
}

void BgScheduler::lowerWorkerPriority() {
    zem::CriticalSectionLock guard(m_lock);
    // Remembered as well as applied, so that workers added later start with the same priority.
    m_workerPriority = THREAD_PRIORITY_BELOW_NORMAL;
    for (const std::unique_ptr<BgWorker>& worker : m_workers)
        worker->setPriority(m_workerPriority);
}

void BgScheduler::addWorker(int32_t group) {
    // Listed before launch, so findWorker knows the worker from the moment its thread runs; if
    // launch throws, the entry is taken out again.
    m_workers.push_back(std::make_unique<BgWorker>(this, group, m_name));
    BgWorker* worker = m_workers.back().get();
    worker->setPriority(m_workerPriority);
    try {
        worker->launch();
    } catch (...) {
        m_workers.pop_back();
        throw;
    }
    wakeOne();
}

std::vector<std::unique_ptr<BgWorker>>::iterator BgScheduler::findWorker(const BgWorker* worker) {
    return std::find_if(m_workers.begin(), m_workers.end(),
                        [worker](const std::unique_ptr<BgWorker>& held) { return held.get() == worker; });
}

// Caller holds the lock once.
void BgScheduler::removeWorker(BgWorker* worker) {
    worker->requestStop();
    signalWorker(worker, BgWorker::REQUEST_STOP);
    // Past its answer the worker takes no lock any more, so joining under it is safe.
    worker->join();
    m_workers.erase(findWorker(worker));
}

void BgScheduler::onMessage(const zem::MessagePayload* payload) {
    if (!payload)
        return;
    uint32_t kind = static_cast<uint32_t>(payload->words[0]);
    void* object = reinterpret_cast<void*>(payload->words[1]);
    void* data = reinterpret_cast<void*>(payload->words[2]);
    if (kind == MESSAGE_WORKER_ENDED) {
        BgWorker* worker = static_cast<BgWorker*>(object);
        zem::logMessage(zem::LOG_INFO, zem::LOG_UNKNOWN_SOURCE,
                        L"BgScheduler: The worker thread %p finished without a reason\n", object);
        int32_t group = 0;
        std::unique_ptr<BgWorker> ended;
        {
            zem::CriticalSectionLock guard(m_lock);
            // The message may arrive after removeWorker has destroyed the worker, so the pointer
            // is only compared here and not followed until it is found in the list.
            auto it = findWorker(worker);
            if (it == m_workers.end())
                return; // already removed
            ended = std::move(*it);
            m_workers.erase(it);
            group = worker->group();
        }
        // Joined outside the lock: the worker still takes it on its way out.
        ended->join();
        ended.reset();
        zem::CriticalSectionLock guard(m_lock);
        // A worker of group 0 is replaced only when no worker at all is left, one of another group
        // when its group has none left. With groups 0, 0 and 2, losing the 2 starts a new one,
        // while losing a 0 does not.
        bool groupLeft = std::any_of(m_workers.begin(), m_workers.end(), [&](const std::unique_ptr<BgWorker>& w) {
            return group != 0 ? w->group() == group : true;
        });
        if (!groupLeft)
            addWorker(group);
        return;
    }
    if (kind != MESSAGE_FINISHED && kind != MESSAGE_JOB)
        return;
    BgJob* job = static_cast<BgJob*>(object);
    // Pairs with the increment made before the message was posted, in postJobMessage or pickNext.
    LONG left = job->m_messages.decrement();
    int32_t state;
    {
        zem::CriticalSectionLock guard(m_lock);
        state = job->m_state;
    }
    if (state == BgJob::STATE_DEAD) {
        // The client still learns of data posted for a dead job; a finished message for such a job
        // is dropped silently.
        if (kind == MESSAGE_JOB)
            job->m_client->onJobMessageDropped(this, job, data);
        if (left == 0) {
            {
                zem::CriticalSectionLock guard(m_lock);
                removePending(job);
            }
            // Handed over by disposeJob: a dead job lives until the last message posted
            // about it has come back, a count no owning pointer could follow.
            delete job;
        }
        return;
    }
    // These callbacks run without m_lock held here, unlike those made from cancelJob or removeJob.
    if (kind == MESSAGE_FINISHED)
        job->m_client->onJobFinished(this, job);
    else
        job->m_client->onJobMessage(this, job, data);
}

} // namespace corvel
