/*
 * Rotates queued status texts through one message button, with a spinner beside it, and shows a
 * default text when none are left. pushStatus queues an entry and returns its pointer, which the
 * caller later hands to popStatus. Each timer tick runs step, which drops a finished current
 * entry, shows the front one and moves it to the back. The queue owns the entries, m_current only
 * points into it, and m_idle tells whether the default text and its click apply.
 */
#include "corvel/widgets/ToolStripStatus.h"

#include "corvel/ui/afLayoutParams.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afSpinner.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr int STATUS_TEXT_FLAGS = 1;
constexpr int BUSY_RIGHT_PADDING = 10;

} // namespace

ToolStripStatus::ToolStripStatus(afView* owner)
    : afLayoutLinear(owner, HORIZONTAL), m_message(new ViewVirtualButton(owner)), m_busy(new afSpinner(owner)),
      m_extra(new afLayoutLinear(owner, HORIZONTAL)) {
    setGravity(GRAVITY_RIGHT | GRAVITY_TOP);
    m_message->setEdges(ViewVirtualButton::EDGE_TOP);
    m_message->setTextFlags(STATUS_TEXT_FLAGS);
    m_message->setPadding(4, 0, 4, 0);
    addChild(m_message, afLayoutParams::WRAP_CONTENT, afLayoutParams::FILL_PARENT);
    m_busy->setPadding(0, 0, BUSY_RIGHT_PADDING, 0);
    auto busyParams =
        std::make_unique<afLayoutParamsLinear>(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
    busyParams->gravity = GRAVITY_CENTER_VERTICAL;
    addChild(m_busy, std::move(busyParams));
    m_busy->setVisible(false);
    addChild(m_extra, afLayoutParams::WRAP_CONTENT, afLayoutParams::FILL_PARENT);
    m_timer.setInterval(STEP_INTERVAL);
    m_timer.setHandler(this, &ToolStripStatus::onTick);
}

ToolStripStatus::~ToolStripStatus() {
    m_timer.stop();
}

ToolStripStatus::Entry* ToolStripStatus::pushStatus(const std::wstring& text) {
    if (text.empty())
        return nullptr;
    m_queue.push_back(std::make_unique<Entry>(Entry{this, text, false}));
    // The entry keeps its address while its owning pointer moves about the queue, so the caller's
    // handle stays good until the entry is removed.
    Entry* entry = m_queue.back().get();
    // The first text is shown at once; with the timer running, a new one waits for a tick.
    if (m_queue.size() == 1 && !m_timer.isRunning()) {
        m_idle = false;
        if (step())
            m_timer.start();
    }
    return entry;
}

bool ToolStripStatus::isQueued(const Entry* entry) const {
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [entry](const std::unique_ptr<Entry>& queued) { return queued.get() == entry; });
}

void ToolStripStatus::removeEntry(Entry* entry) {
    // Cleared first, so that m_current isn't left pointing at a freed entry.
    if (m_current == entry)
        m_current = nullptr;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [entry](const std::unique_ptr<Entry>& queued) { return queued.get() == entry; }),
                  m_queue.end());
}

void ToolStripStatus::popStatus(Entry* entry) {
    // Only entries still queued here are ours to free: a second pop must not free twice.
    if (!entry || !isQueued(entry))
        return;
    if (entry == m_current) {
        // The text on show stays until the next step, which removes it; waiting entries go at once
        // below.
        entry->done = true;
        return;
    }
    removeEntry(entry);
}

bool ToolStripStatus::onTick(afTimer*) {
    return step();
}

bool ToolStripStatus::step() {
    if (m_current && m_current->done)
        removeEntry(m_current);
    // An empty queue ends the rotation: the default text comes back and the timer rests until the
    // next push.
    if (m_queue.empty()) {
        m_current = nullptr;
        m_busy->setVisible(false);
        m_idle = true;
        showDefault();
        m_timer.stop();
        return false;
    }
    std::unique_ptr<Entry> next = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    m_busy->setVisible(!next->done);
    m_message->setText(next->text);
    m_message->setTextFlags(STATUS_TEXT_FLAGS);
    m_message->setClick(nullptr, nullptr);
    if (next->done) {
        // Popped before it came round again: shown this once, then gone.
        if (m_current == next.get())
            m_current = nullptr;
        return true;
    }
    m_current = next.get();
    // With A and B queued, A is shown and the queue becomes B, A; the next step shows B and leaves
    // A, B.
    m_queue.push_back(std::move(next));
    return true;
}

void ToolStripStatus::showDefault() {
    m_message->setText(m_defaultText);
    bool clickable = m_defaultClick.isBound();
    m_message->setTextFlags(clickable ? ViewVirtualButton::TEXT_LINK : 0);
    if (clickable)
        m_message->setClick(this, &ToolStripStatus::onMessageClick);
    else
        m_message->setClick(nullptr, nullptr);
}

void ToolStripStatus::setDefaultText(const std::wstring& text) {
    // Kept in any case; while statuses run, step shows it once the queue is empty.
    m_defaultText = text;
    if (m_idle)
        showDefault();
}

void ToolStripStatus::setDefaultClick(void* user, DefaultClick::Function function) {
    m_defaultClick = DefaultClick(user, function);
    if (m_idle)
        showDefault();
}

void ToolStripStatus::onMessageClick(void* self, ViewVirtualButton*, afEvent*) {
    auto* strip = static_cast<ToolStripStatus*>(self);
    if (strip->m_idle && strip->m_defaultClick.isBound())
        strip->m_defaultClick(strip);
}

} // namespace corvel
