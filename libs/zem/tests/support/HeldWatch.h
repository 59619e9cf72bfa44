// An observer that holds the watch pool's thread on its first event until let go. Watches of
// one folder share the pool's read, so while it is held the system gathers the folder's
// changes with no read to put them in: a burst of them then overflows the next read, as a
// checkout or a build does to a watched project folder. The test opens the watch on it
// (through the pool or a device) and says how it is closed.
#pragma once
#include "zem/files/File.h"

#include <windows.h>

#include <functional>
#include <utility>

namespace zemtest {

class HeldWatch : public zem::DirObserver {
public:
    static constexpr DWORD WAIT_MS = 10000;

    HeldWatch()
        : m_gate(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~HeldWatch() {
        letGo();
        if (m_close)
            m_close();
        CloseHandle(m_gate);
        CloseHandle(m_entered);
    }
    HeldWatch(const HeldWatch&) = delete;
    HeldWatch& operator=(const HeldWatch&) = delete;

    // How the test's watch on this observer is closed: before the observer goes, whatever
    // way the test ends.
    void closeWith(std::function<void()> close) { m_close = std::move(close); }
    // True once a change reached the folder's watches and the pool's thread waits here.
    bool waitUntilHolding() { return WaitForSingleObject(m_entered, WAIT_MS) == WAIT_OBJECT_0; }
    void letGo() { SetEvent(m_gate); }

    void onEvent(zem::DirObserverHandle*, zem::FileChangeEvent*) override {
        SetEvent(m_entered);
        WaitForSingleObject(m_gate, WAIT_MS);
    }

private:
    HANDLE m_gate;
    HANDLE m_entered;
    std::function<void()> m_close;
};

} // namespace zemtest
