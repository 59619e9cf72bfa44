/*
 * Delivers messages to listener objects through the queue of the main window, whose window
 * procedure it replaces. A post copies the payload into a pooled record and queues a registered
 * window message that carries the listener's instance and the record; the window procedure later
 * calls the listener and gives the record back. The instance, owned by the registry, stands
 * between queue and listener: its count of messages under way lets a listener go while some are
 * still queued. Other messages pass through the filters to the previous procedure. Adding and
 * removing listeners checks for the main thread, posting does not.
 */
#include "zem/thread/MessageRegistry.h"

#include "zem/base/Allocator.h"
#include "zem/base/Assert.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"
#include "zem/thread/Thread.h"

#include <algorithm>

namespace zem {
namespace {

struct PayloadRecord {
    uintptr_t words[3];
    uintptr_t flags; // bit 0: the record came from the pool
};
static_assert(sizeof(PayloadRecord) == 4 * sizeof(uintptr_t), "payload records are four words");

constexpr uint32_t FROM_POOL = 1;

} // namespace

struct MessageRegistry::Pool {
    TAllocator<sizeof(PayloadRecord), 128, 1> allocator;
    // Goes up and down with the records handed out, so a value above 0 means payloads not yet
    // returned.
    AtomicCounter inUse;
};

MessageRegistry* MessageRegistry::s_instance = nullptr;
MessageRegistry* MessageRegistry::s_lastBound = nullptr;

MessageRegistry::MessageRegistry() : m_pool(std::make_unique<Pool>()) {
    // The first registry built becomes the shared instance; a later one does not displace it while
    // it lives.
    if (!s_instance)
        s_instance = this;
    LogManager_Impl::instance().registerSource(L"MessageRegistry");
}

MessageRegistry::~MessageRegistry() {
    if (s_instance == this)
        s_instance = nullptr;
    if (s_lastBound == this)
        s_lastBound = nullptr;
    // Restored only while our procedure is still on top; otherwise writing the old one back would
    // cut out whatever was installed over it.
    if (m_window && m_previousProc && IsWindow(m_window) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_window, GWLP_WNDPROC)) == &MessageRegistry::windowProc)
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    // Also where another procedure was set over ours, which then still calls ours: it must
    // not find this registry once it is gone.
    if (m_window && IsWindow(m_window) && GetPropW(m_window, L"ZemMessageRegistry") == this)
        RemovePropW(m_window, L"ZemMessageRegistry");
    forgetListenerInstances();
}

void MessageRegistry::init(HWND mainWindow) {
    checkMainThread();
    ZEM_ASSERT_MSG(m_messageId == 0, L"0");
    ZEM_ASSERT(mainWindow);
    // Only one registry per process may own a window procedure.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(mainWindow, GWLP_WNDPROC)) == &MessageRegistry::windowProc)
        return;
    // Set before the procedure, because until m_window and s_lastBound are filled in, windowProc()
    // can find this registry only through the property.
    SetPropW(mainWindow, L"ZemMessageRegistry", this);
    // SetWindowLongPtrW returns 0 both on failure and for a previous value of 0; only the error
    // code, cleared here, tells them apart.
    SetLastError(0);
    LONG_PTR previous = SetWindowLongPtrW(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
    ZEM_ASSERT_MSG(previous != 0 || GetLastError() == 0, L"SetWindowLongW(GWL_WNDPROC) succeeds");
    m_previousProc = reinterpret_cast<WNDPROC>(previous);
    m_messageId = RegisterWindowMessageW(L"MessageRegistryID");
    ZEM_ASSERT(m_messageId != 0);
    m_window = mainWindow;
    s_lastBound = this;
}

MessageListenerInstance* MessageRegistry::addListener(MessageListener* listener) {
    checkMainThread();
    // After shutdown() a new listener gets no instance, and its posts then return false.
    if (!m_active)
        return nullptr;
    m_listener_instances.push_back(std::make_unique<MessageListenerInstance>());
    MessageListenerInstance* instance = m_listener_instances.back().get();
    instance->listener = listener;
    return instance;
}

void MessageRegistry::removeListener(MessageListener* listener) {
    checkMainThread();
    MessageListenerInstance* instance = listener ? listener->m_instance : nullptr;
    if (!instance || !m_active)
        return;
    // Messages still queued carry this pointer, so with a count above 0 the instance is only
    // marked; handle() frees it with the last message.
    instance->invalid = true;
    instance->listener = nullptr;
    if (instance->count.value() == 0)
        freeInstance(instance);
}

void MessageRegistry::freeInstance(MessageListenerInstance* instance) {
    auto it = std::find_if(
        m_listener_instances.begin(), m_listener_instances.end(),
        [instance](const std::unique_ptr<MessageListenerInstance>& held) { return held.get() == instance; });
    ZEM_ASSERT(it != m_listener_instances.end());
    m_listener_instances.erase(it);
}

bool MessageRegistry::postMessage(MessageListener* listener, const MessagePayload* payload) {
    if (!m_active || !m_window || !m_messageId || !listener || !listener->m_instance)
        return false;
    MessageListenerInstance* instance = listener->m_instance;
    PayloadRecord* record = nullptr;
    if (payload) {
        try {
            record = static_cast<PayloadRecord*>(m_pool->allocator.allocate());
        } catch (...) {
            return false;
        }
        m_pool->inUse.increment();
        std::copy(payload->words, payload->words + 3, record->words);
        record->flags = FROM_POOL;
    }
    // Counted before posting, since the window's thread may handle the message before PostMessageW
    // returns here.
    instance->count.increment();
    if (!PostMessageW(m_window, m_messageId, reinterpret_cast<WPARAM>(instance), reinterpret_cast<LPARAM>(record))) {
        // Nothing was queued, so the count and the record are given back here instead of in
        // handle().
        instance->count.decrement();
        releaseRecord(reinterpret_cast<LPARAM>(record));
        return false;
    }
    return true;
}

void MessageRegistry::releaseRecord(LPARAM lParam) {
    PayloadRecord* record = reinterpret_cast<PayloadRecord*>(lParam);
    if (!record || !(record->flags & FROM_POOL))
        return;
    m_pool->allocator.free(record);
    m_pool->inUse.decrement();
}

size_t MessageRegistry::payloadRecordsInUse() const { return static_cast<size_t>(m_pool->inUse.value()); }

void MessageRegistry::shutdown() {
    checkMainThread();
    // Turned off first: messages still queued hold pointers to the instances freed next, and
    // handle() does not touch them once m_active is false.
    m_active = false;
    forgetListenerInstances();
}

void MessageRegistry::forgetListenerInstances() {
    for (const std::unique_ptr<MessageListenerInstance>& instance : m_listener_instances) {
        // Listeners may outlive their instances; with m_instance null their posts return false and
        // their destructors skip the removal.
        if (instance->listener)
            instance->listener->m_instance = nullptr;
    }
    m_listener_instances.clear();
}

LRESULT CALLBACK MessageRegistry::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Every message of the window comes through here, and under Wine a property is read
    // from the server: the registry bound last is known without asking.
    MessageRegistry* self = s_lastBound && s_lastBound->m_window == hwnd
                                ? s_lastBound
                                : static_cast<MessageRegistry*>(GetPropW(hwnd, L"ZemMessageRegistry"));
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Exceptions cannot unwind through the system's frames.
    try {
        return self->handle(hwnd, msg, wParam, lParam);
    } catch (Exception& e) {
        std::wstring text = e.message();
        logMessage(LOG_ERROR, LOG_INTERNAL_SOURCE, L"MessageRegistry: %s\n", text.c_str());
    } catch (std::exception& e) {
        logMessage(LOG_ERROR, LOG_INTERNAL_SOURCE, L"MessageRegistry: %S\n", e.what());
    } catch (...) {
        logMessage(LOG_ERROR, LOG_INTERNAL_SOURCE, L"MessageRegistry: unknown exception\n");
    }
    return 0;
}

LRESULT MessageRegistry::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_active && m_messageId != 0 && msg == m_messageId) {
        MessageListenerInstance* instance = reinterpret_cast<MessageListenerInstance*>(wParam);
        PayloadRecord* record = reinterpret_cast<PayloadRecord*>(lParam);
        // The record goes back to the pool and the count drops even when the listener throws.
        struct Settle {
            MessageRegistry* self;
            MessageListenerInstance* instance;
            LPARAM lParam;
            ~Settle() {
                // The count drops only after onMessage() returns, so a listener destroyed inside
                // its own onMessage() is merely marked by removeListener() and its instance is
                // freed here.
                LONG left = instance->count.decrement();
                if (instance->invalid && left == 0)
                    self->freeInstance(instance);
                self->releaseRecord(lParam);
            }
        } settle{this, instance, lParam};
        if (!instance->invalid) {
            ZEM_ASSERT_MSG(instance->listener, L"m_invalid == false");
            instance->listener->onMessage(record ? reinterpret_cast<const MessagePayload*>(record->words) : nullptr);
        }
        return 0;
    }
    if (m_active && m_messageId != 0) {
        // Time and cursor position are filled with zeros, so filters can go only by the window,
        // the message and its parameters.
        MSG raw{hwnd, msg, wParam, lParam, 0, {0, 0}};
        // Asked in order; the first filter that returns true ends the message, and neither later
        // filters nor the previous procedure see it.
        for (MessageListener* filter : m_filters) {
            if (filter->filterMessage(raw))
                return 0;
        }
    }
    if (m_previousProc)
        return CallWindowProcW(m_previousProc, hwnd, msg, wParam, lParam);
    return 0;
}

MessageListener::MessageListener() {
    // The registry has to exist before the first listener is built.
    m_registry = MessageRegistry::instance();
    ZEM_ASSERT_MSG(m_registry != nullptr, L"s_instance != NULL");
    m_instance = m_registry->addListener(this);
}

MessageListener::~MessageListener() {
    // Destructors must not throw; a listener destroyed off the main thread is a bug we log.
    try {
        // The registry may be gone by now; comparing the pointers finds that out without touching
        // the old object.
        if (m_registry && m_instance && MessageRegistry::instance() == m_registry)
            m_registry->removeListener(this);
    } catch (Exception& e) {
        std::wstring text = e.message();
        logMessage(LOG_ERROR, LOG_INTERNAL_SOURCE, L"MessageListener: %s\n", text.c_str());
    }
    m_instance = nullptr;
}

bool MessageListener::post(const MessagePayload* payload) {
    return m_registry && MessageRegistry::instance() == m_registry && m_registry->postMessage(this, payload);
}

} // namespace zem
