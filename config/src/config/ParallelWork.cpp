#include "corvel/config/ParallelWork.h"

#include "zem/thread/Thread.h"

#include <atomic>
#include <memory>
#include <vector>
#include <windows.h>

namespace corvel {

namespace {

// What the threads of one call share; lives on the calling thread's stack until every
// helper has been joined.
struct Shared {
    size_t count = 0;
    const std::function<void(size_t)>* prepare = nullptr;
    const std::function<bool()>* stop = nullptr;
    std::atomic<size_t> next{0};
    std::unique_ptr<std::atomic<bool>[]> prepared;
    HANDLE progress = nullptr; // auto-reset: set after each item prepared

    // A stop check that fails stops the work: nothing may escape while helpers run.
    bool stopped() const {
        try {
            return *stop && (*stop)();
        } catch (...) {
            return true;
        }
    }
};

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

// Takes the next item nobody has taken and prepares it; false when all are taken.
bool prepareNext(Shared& shared) {
    size_t index = shared.next.fetch_add(1);
    if (index >= shared.count)
        return false;
    callGuarded(*shared.prepare, index);
    shared.prepared[index].store(true);
    SetEvent(shared.progress);
    return true;
}

void helperLoop(void* data) {
    Shared& shared = *static_cast<Shared*>(data);
    while (!shared.stopped() && prepareNext(shared)) {
    }
}

} // namespace

int32_t parallelThreadCount(int32_t most) {
    int32_t processors = 0;
    for (uintptr_t mask = static_cast<uintptr_t>(MTL::GetProcessAffinityMask()); mask; mask >>= 1)
        processors += static_cast<int32_t>(mask & 1);
    if (most < 1 || processors < 1)
        return 1;
    return processors < most ? processors : most;
}

void runPipelined(size_t count, int32_t threads, const std::function<void(size_t)>& prepare,
                  const std::function<void(size_t)>& finish, const std::function<bool()>& stop) {
    if (count == 0)
        return;
    Shared shared;
    shared.count = count;
    shared.prepare = &prepare;
    shared.stop = &stop;
    shared.prepared.reset(new std::atomic<bool>[count]);
    for (size_t i = 0; i < count; ++i)
        shared.prepared[i].store(false);
    shared.progress = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Without the event the calling thread prepares every item itself.
    size_t helpers = shared.progress && threads > 1 ? static_cast<size_t>(threads - 1) : 0;
    if (helpers > count - 1)
        helpers = count - 1;
    std::vector<std::unique_ptr<zem::Thread>> started;
    for (size_t i = 0; i < helpers; ++i) {
        started.push_back(std::make_unique<zem::Thread>(L"Pipelined"));
        try {
            started.back()->start(&helperLoop, &shared);
        } catch (...) {
            // Fewer helpers: the calling thread prepares what they would have.
            started.pop_back();
            break;
        }
    }
    for (size_t index = 0; index < count; ++index) {
        bool ready = false;
        while (!shared.stopped()) {
            if ((ready = shared.prepared[index].load()))
                break;
            // Every item is taken: the one awaited is being prepared and will set the event.
            if (!prepareNext(shared))
                WaitForSingleObject(shared.progress, INFINITE);
        }
        if (!ready)
            break;
        callGuarded(finish, index);
    }
    for (auto& thread : started)
        thread->join();
    if (shared.progress)
        CloseHandle(shared.progress);
}

} // namespace corvel
