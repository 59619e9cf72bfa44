/*
 * Runs a closure as a background job and lets it post a result closure back through the scheduler.
 * The job holds its worker only while processJob invokes the closure, and posting fails without
 * one.
 */
#include "corvel/document/ClosureBgJob.h"

#include "corvel/config/BgScheduler.h"

namespace corvel {

bool ClosureBgJob::postToMainThread(std::unique_ptr<Closure> result) {
    BgScheduler* target = scheduler();
    // On failure the unique_ptr still owns the closure and deletes it on return.
    if (!target || !m_worker || !target->postJobMessage(this, m_worker, result.get()))
        return false;
    result.release(); // the message's now: onJobMessage or onJobMessageDropped ends it
    return true;
}

void ClosureBgClient::processJob(BgWorker* worker, BgJob* job) {
    ClosureBgJob* closureJob = dynamic_cast<ClosureBgJob*>(job);
    if (closureJob && closureJob->m_closure) {
        closureJob->m_worker = worker;
        struct Clear {
            ClosureBgJob* job;
            // A destructor clears the worker even if invoke() throws.
            ~Clear() { job->m_worker = nullptr; }
        } clear{closureJob};
        closureJob->m_closure->invoke();
    }
    job->setDone();
}

void ClosureBgClient::onJobMessage(BgScheduler*, BgJob*, void* data) {
    std::unique_ptr<Closure> closure(static_cast<Closure*>(data));
    if (closure)
        closure->invoke();
}

void ClosureBgClient::onJobMessageDropped(BgScheduler*, BgJob*, void* data) {
    std::unique_ptr<Closure> dropped(static_cast<Closure*>(data));
}

} // namespace corvel
