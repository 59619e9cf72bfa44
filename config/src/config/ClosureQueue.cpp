/*
 * Passes closures between threads through a single slot guarded by two semaphores. push claims
 * m_free, fills the slot under the lock and releases m_filled; the takers claim m_filled, empty
 * the slot and release m_free. Closing only sets a flag, which push and tryTake check first.
 */
#include "corvel/config/ClosureQueue.h"

#include "corvel/config/Closure.h"

namespace corvel {

ClosureQueue::ClosureQueue() = default;

ClosureQueue::~ClosureQueue() = default;

int ClosureQueue::push(std::unique_ptr<Closure>& closure, bool wait, HANDLE giveUp) {
    if (isClosing())
        return CLOSING;
    if (!wait) {
        if (m_free.tryWait() != zem::WAIT_OK)
            return FULL;
    } else if (giveUp) {
        HANDLE handles[2] = {m_free.handle(), giveUp};
        int index = -1;
        if (zem::waitForAny(handles, 2, index) != zem::WAIT_OK || index != 0)
            return FULL;
    } else if (m_free.wait(-1) != zem::WAIT_OK) {
        return FULL;
    }
    {
        zem::CriticalSectionLock guard(m_lock);
        // Closing may have begun while this call waited, so the flag is read again. The claimed
        // m_free count goes back, and the closure stays with the caller.
        if (m_closing) {
            m_free.release();
            return CLOSING;
        }
        m_slot = std::move(closure);
        m_writeIndex = 0;
        ++m_count;
    }
    m_filled.release();
    return PUSHED;
}

std::unique_ptr<Closure> ClosureQueue::take() {
    std::unique_ptr<Closure> closure;
    {
        zem::CriticalSectionLock guard(m_lock);
        closure = std::move(m_slot);
        m_readIndex = 0;
        --m_count;
    }
    m_free.release();
    return closure;
}

bool ClosureQueue::tryTake(std::unique_ptr<Closure>& out) {
    out.reset();
    if (isClosing() || m_filled.tryWait() != zem::WAIT_OK)
        return false;
    out = take();
    return true;
}

// Unlike tryTake, this does not look at the closing flag, so a closure pushed before close() is
// still handed out.
bool ClosureQueue::waitTake(std::unique_ptr<Closure>& out) {
    out.reset();
    if (m_filled.wait(-1) != zem::WAIT_OK) {
        close();
        return false;
    }
    out = take();
    return true;
}

void ClosureQueue::close() {
    zem::CriticalSectionLock guard(m_lock);
    m_closing = true;
}

bool ClosureQueue::isClosing() {
    zem::CriticalSectionLock guard(m_lock);
    return m_closing;
}

bool ClosureQueue::isEmpty() {
    zem::CriticalSectionLock guard(m_lock);
    return m_count == 0;
}

} // namespace corvel
