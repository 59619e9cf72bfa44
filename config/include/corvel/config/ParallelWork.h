// Many independent items whose slow part may run anywhere but whose last step must run on
// one thread, in order: reading many small files that are then checked and taken in one
// by one. The calling thread and a few helper threads, made for the call, prepare the
// items; the calling thread finishes each in index order as soon as it is prepared, and
// prepares items itself while the next one is not ready. Helpers cost less than an item.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace corvel {

// The threads such work uses here, the calling one included: as many as this process has
// processors, at most `most`, at least one.
int32_t parallelThreadCount(int32_t most);

// prepare(i) runs once for every i below count, on any of `threads` threads (the calling
// one included); finish(i) runs on the calling thread in index order, after prepare(i)
// returned. Whatever either throws is caught and reported as a thread's failure is, and the
// item counts as done. stop, when set, is asked before each item: once it answers true (or
// fails) no item starts, and the call returns when the items already started are prepared.
void runPipelined(size_t count, int32_t threads, const std::function<void(size_t)>& prepare,
                  const std::function<void(size_t)>& finish,
                  const std::function<bool()>& stop = std::function<bool()>());

// The helpers of one runPipelined call, started before its items are known: a thread takes
// milliseconds to start under Wine, and the caller's own work meanwhile (finding the items)
// hides that. Helpers never given work end with the object.
class PipelineHelpers {
public:
    // Starts threads - 1 helpers (fewer when the system refuses one), which wait for run().
    explicit PipelineHelpers(int32_t threads);
    // Joins the helpers; when run() was never called they end without taking an item.
    ~PipelineHelpers();
    PipelineHelpers(const PipelineHelpers&) = delete;
    PipelineHelpers& operator=(const PipelineHelpers&) = delete;

    // runPipelined on the helpers started; once per object (a second call prepares every
    // item on the calling thread alone).
    void run(size_t count, const std::function<void(size_t)>& prepare, const std::function<void(size_t)>& finish,
             const std::function<bool()>& stop = std::function<bool()>());

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

} // namespace corvel
