#include "corvel/config/ParallelWork.h"

#include "zem/thread/Thread.h"

#include <atomic>
#include <memory>
#include <vector>
#include <windows.h>

namespace corvel {

namespace {

struct Call {
    const std::function<void(size_t)>* function;
    size_t index;
};

void callGuarded(const std::function<void(size_t)>& function, size_t index) {
    Call call{&function, index};
    zem::runGuarded(
        [](void* data) {
            Call* call = static_cast<Call*>(data);
            (*call->function)(call->index);
        },
        &call);
}

} // namespace

// What the threads share; lives until every helper has been joined.
struct PipelineHelpers::Shared {
    size_t count = 0;
    const std::function<void(size_t)>* prepare = nullptr;
    const std::function<bool()>* stop = nullptr;
    std::atomic<size_t> next{0};
    std::unique_ptr<std::atomic<bool>[]> prepared;
    // Auto-reset: set after an item is prepared while the calling thread waits for one.
    // Set only then: an event set after every item was a server call per item under Wine.
    HANDLE progress = nullptr;
    std::atomic<bool> callerWaits{false};
    // Manual-reset: the items are known (or there are none); the helpers wait for it.
    HANDLE go = nullptr;
    bool ran = false;
    std::vector<std::unique_ptr<zem::Thread>> helpers;

    // A stop check that fails stops the work: nothing may escape while helpers run.
    bool stopped() const {
        try {
            return stop && *stop && (*stop)();
        } catch (...) {
            return true;
        }
    }

    // Takes the next item nobody has taken and prepares it; false when all are taken.
    bool prepareNext() {
        size_t index = next.fetch_add(1);
        if (index >= count)
            return false;
        callGuarded(*prepare, index);
        prepared[index].store(true);
        if (callerWaits.exchange(false))
            SetEvent(progress);
        return true;
    }

    // The calling thread: until item `index` is prepared, prepares others or waits. False
    // when the work was stopped first.
    bool awaitPrepared(size_t index) {
        while (!stopped()) {
            if (prepared[index].load())
                return true;
            if (prepareNext())
                continue;
            // Every item is taken: the one awaited is being prepared. The flag is raised
            // before the item is looked at again, so its helper either sees the flag and
            // sets the event, or stored the item before, which this look then sees.
            callerWaits.store(true);
            if (prepared[index].load()) {
                callerWaits.store(false);
                return true;
            }
            WaitForSingleObject(progress, INFINITE);
        }
        return false;
    }

    static void helperLoop(void* data) {
        Shared& shared = *static_cast<Shared*>(data);
        WaitForSingleObject(shared.go, INFINITE);
        while (!shared.stopped() && shared.prepareNext()) {
        }
    }
};

int32_t parallelThreadCount(int32_t most) {
    int32_t processors = 0;
    for (uintptr_t mask = static_cast<uintptr_t>(MTL::GetProcessAffinityMask()); mask; mask >>= 1)
        processors += static_cast<int32_t>(mask & 1);
    if (most < 1 || processors < 1)
        return 1;
    return processors < most ? processors : most;
}

PipelineHelpers::PipelineHelpers(int32_t threads) : m_shared(new Shared()) {
    Shared& shared = *m_shared;
    shared.progress = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    shared.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Without both events the calling thread prepares every item itself.
    if (!shared.progress || !shared.go)
        return;
    for (int32_t i = 1; i < threads; ++i) {
        shared.helpers.push_back(std::make_unique<zem::Thread>(L"Pipelined"));
        try {
            shared.helpers.back()->start(&Shared::helperLoop, &shared);
        } catch (...) {
            // Fewer helpers: the calling thread prepares what they would have.
            shared.helpers.pop_back();
            break;
        }
    }
}

PipelineHelpers::~PipelineHelpers() {
    Shared& shared = *m_shared;
    // Helpers still waiting find no item (count is 0 before run) and end.
    if (shared.go)
        SetEvent(shared.go);
    for (auto& thread : shared.helpers)
        thread->join();
    if (shared.progress)
        CloseHandle(shared.progress);
    if (shared.go)
        CloseHandle(shared.go);
}

void PipelineHelpers::run(size_t count, const std::function<void(size_t)>& prepare,
                          const std::function<void(size_t)>& finish, const std::function<bool()>& stop) {
    Shared& shared = *m_shared;
    if (count == 0)
        return;
    if (shared.ran) {
        // The helpers are gone: the work is done here, alone, in the same way.
        PipelineHelpers alone(1);
        alone.run(count, prepare, finish, stop);
        return;
    }
    shared.ran = true;
    shared.count = count;
    shared.prepare = &prepare;
    shared.stop = &stop;
    shared.prepared.reset(new std::atomic<bool>[count]);
    for (size_t i = 0; i < count; ++i)
        shared.prepared[i].store(false);
    if (shared.go)
        SetEvent(shared.go);
    for (size_t index = 0; index < count; ++index) {
        if (!shared.awaitPrepared(index))
            break;
        callGuarded(finish, index);
    }
    // The items already taken are prepared before the call returns.
    for (auto& thread : shared.helpers)
        thread->join();
    shared.helpers.clear();
}

void runPipelined(size_t count, int32_t threads, const std::function<void(size_t)>& prepare,
                  const std::function<void(size_t)>& finish, const std::function<bool()>& stop) {
    if (count == 0)
        return;
    // No helper beyond one per item after the caller's.
    size_t most = count < 0x7fffffff ? count : 0x7fffffff;
    PipelineHelpers helpers(threads > 0 && static_cast<size_t>(threads) > most ? static_cast<int32_t>(most) : threads);
    helpers.run(count, prepare, finish, stop);
}

} // namespace corvel
