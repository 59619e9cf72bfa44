// A tiny event queue with typed handlers, written to show the C++ grammar at work.
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Keeps lists of callbacks under string names and runs them with an event built from the caller's
// arguments. Registration appends to a name's list; emitting looks the name up and calls its
// handlers directly, before returning, so events themselves are never stored. The main function
// registers one handler and emits to it when given an argument, and otherwise throws and catches
// an exception of its own.
#define QUEUE_EXPORT __attribute__((visibility("default")))

namespace corvel::demo {

using Clock = std::chrono::steady_clock;

/// How urgent an event is.
enum class Priority : std::uint8_t { Low = 0, Normal = 1, High = 2 };

/**
 * A handler list keyed by event name.
 * @tparam Event the type every handler receives
 */
template <typename Event, typename Alloc = std::allocator<Event>>
class QUEUE_EXPORT Queue final : public std::enable_shared_from_this<Queue<Event>> {
public:
    using Handler = std::function<void(const Event&)>;

    explicit Queue(std::size_t capacity) : capacity_{capacity}, dropped_(0) {}
    ~Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    [[nodiscard]] constexpr std::size_t capacity() const noexcept { return capacity_; }

    // Handlers under one name keep their order of registration; the priority does not sort them,
    // it only decides in emit() whether they run.
    void on(const std::string& name, Handler handler, Priority priority = Priority::Normal) {
        handlers_[name].emplace_back(priority, std::move(handler));
    }

    template <typename... Args>
    bool emit(const std::string& name, Args&&... args) {
        // A lookup with find() leaves the map unchanged for an unknown name, where operator[]
        // would add an empty list.
        auto found = handlers_.find(name);
        if (found == handlers_.end())
            return false;
        // Built once, so every handler gets the same const object and the forwarded arguments are
        // consumed a single time.
        const Event event{std::forward<Args>(args)...};
        // A handler must not register another under the same name from here: growing the vector
        // would invalidate this iteration.
        for (auto& [priority, handler] : found->second) {
            if (priority >= Priority::Normal)
                handler(event);
        }
        // True means the name has been registered, even if its handlers were all Low and none ran.
        return true;
    }

    // Equality looks at capacity alone, so queues with different handlers can compare equal.
    bool operator==(const Queue& other) const { return capacity_ == other.capacity_; }
    friend std::ostream& operator<<(std::ostream& out, const Queue& q) { return out << q.capacity_; }

protected:
    virtual void overflow() { ++dropped_; }

private:
    std::map<std::string, std::vector<std::pair<Priority, Handler>>> handlers_;
    std::size_t capacity_;
    mutable int dropped_ = 0;
};

struct Message {
    std::string text;
    int code = 0;
};

constexpr long double operator""_kb(unsigned long long bytes) { return bytes * 1024.0L; }

static_assert(sizeof(Message) > 0, "a message has a size");

} // namespace corvel::demo

int main(int argc, char* argv[]) {
    using corvel::demo::Message, corvel::demo::operator""_kb;
    using namespace std::chrono_literals;
    auto queue = std::make_shared<corvel::demo::Queue<Message>>(16);
    int seen = 0;
    // The handler holds a reference to seen, so it must not run after main's local is gone.
    queue->on("greet", [&seen, queue](const Message& m) mutable -> void {
        ++seen;
        std::printf("%s (%d)\n", m.text.c_str(), m.code);
    });

    // Only )sql" ends this literal, so the quotes, the lone parenthesis and the line break are all
    // part of the text.
    const char* query = R"sql(SELECT "name" FROM users WHERE id = ')' -- not the end
        ORDER BY name;)sql";
    auto timeout = 250ms + 1.5s;
    auto size = 4_kb;
    const char8_t* accent = u8"\u00e9";
    (void)accent;
    std::puts(query);
    decltype(seen) copy = static_cast<int>(size) + reinterpret_cast<std::uintptr_t>(argv) % 2;
    const auto* raw = const_cast<const Message*>(static_cast<Message*>(nullptr));

    // The arguments initialize Message in member order: text from argv[1], code 42. With no
    // argument, && skips the emit.
    if (argc > 1 && queue->emit("greet", std::string(argv[1]), 0x2A)) {
        std::vector<int> digits{1'000, 0b1010, 017};
        // The literals are 1000, binary 10 and octal 15, so the total is 1025.
        auto total = 0;
        for (int d : digits) total += d;
        return total > copy ? 0 : 1;
    }
    try {
        throw std::runtime_error("no argument: \u00e9\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // The units combine to 1750 ms and raw is null, so this returns seen, which is 0 when nothing
    // was emitted.
    return raw == nullptr && timeout.count() > 0 ? seen : -1;
}
