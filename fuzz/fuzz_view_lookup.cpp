// The lookup of a window's view through the table of windows bound in this process, held to
// the plain lookup through the window's property it stands in for, and to the views the
// program holds: the input's bytes choose views made (top-level, or children of a view's
// window, which that view owns), plain windows made (top-level or children), plain windows
// taken over by views, windows destroyed (their children with them), top-level views deleted
// with their windows and the views they own, and lookups. After each step every handle made
// so far, live or destroyed (whose number a new window may take again), must be looked up
// alike three ways.
#include "FuzzHarness.h"
#include "InputBytes.h"

#include "support/TestWidgets.h"

#include "corvel/ui/afViewPlatform.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = fuzz::InputBytes;
using corvel::afViewPlatform;
using uitest::TestWidget;

constexpr size_t MOST_WINDOWS = 24;

struct Platform {
    Platform() { zem::recordMainThread(); }
    uitest::WithResources resources;
};

Platform& platform() {
    static Platform* made = new Platform(); // lives to the process's end
    return *made;
}

// What the lookup stands in for: the window's property, for windows of this process.
afViewPlatform* plainLookup(HWND hwnd) {
    auto* view = static_cast<afViewPlatform*>(GetPropW(hwnd, L"AFWIDGETPTR"));
    if (!view)
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return process == GetCurrentProcessId() ? view : nullptr;
}

// A view alive, and the view that owns it (null: the scene does, as the top-level views).
struct HeldView {
    TestWidget* view;
    TestWidget* owner;
};

struct Scene {
    std::vector<HeldView> views;
    std::vector<HWND> plain; // made without a view and not taken over
    std::vector<HWND> seen;  // every handle made, live or not

    ~Scene() {
        while (!views.empty())
            deleteView(views.front().view);
        for (HWND hwnd : plain) {
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        }
        uitest::drainMessages();
    }

    // Deletes the top-level view the view belongs to, and takes it and every view it owned out.
    void deleteView(TestWidget* view) {
        TestWidget* top = view;
        for (;;) {
            auto found =
                std::find_if(views.begin(), views.end(), [&](const HeldView& held) { return held.view == top; });
            if (found == views.end() || !found->owner)
                break;
            top = found->owner;
        }
        std::vector<TestWidget*> gone{top};
        for (size_t i = 0; i < gone.size(); ++i) {
            for (const HeldView& held : views) {
                if (held.owner == gone[i])
                    gone.push_back(held.view);
            }
        }
        views.erase(std::remove_if(views.begin(), views.end(),
                                   [&](const HeldView& held) {
                                       return std::find(gone.begin(), gone.end(), held.view) != gone.end();
                                   }),
                    views.end());
        delete top;
    }
    std::vector<HWND> live() const {
        std::vector<HWND> out;
        for (const HeldView& held : views) {
            if (held.view->getHandle())
                out.push_back(held.view->getHandle());
        }
        for (HWND hwnd : plain) {
            if (IsWindow(hwnd))
                out.push_back(hwnd);
        }
        return out;
    }
    // The view the program holds for the window, by the views' own handles.
    TestWidget* held(HWND hwnd) const {
        for (const HeldView& held : views) {
            if (held.view->getHandle() == hwnd)
                return held.view;
        }
        return nullptr;
    }
    void check(const char* after) const {
        for (HWND hwnd : seen) {
            afViewPlatform* looked = afViewPlatform::viewFromHandle(hwnd);
            afViewPlatform* plainly = plainLookup(hwnd);
            afViewPlatform* expected = held(hwnd);
            if (looked != plainly || looked != expected)
                throw fuzz::Changed{std::string("after ") + after + ": a window looked up as " +
                                    (looked ? "a view" : "none") + ", through its property as " +
                                    (plainly ? "a view" : "none") + (plainly == looked ? " (the same)" : " (another)") +
                                    ", held as " + (expected ? "a view" : "none") +
                                    (expected == looked ? " (the same)" : " (another)")};
        }
    }
    void saw(HWND hwnd) {
        if (hwnd && std::find(seen.begin(), seen.end(), hwnd) == seen.end())
            seen.push_back(hwnd);
    }
};

// A live window, chosen by the byte; null when none is.
HWND pick(const std::vector<HWND>& windows, unsigned byte) {
    return windows.empty() ? nullptr : windows[byte % windows.size()];
}

void makeView(Scene& scene, Bytes& bytes) {
    std::vector<HWND> parents;
    for (const HeldView& held : scene.views) {
        if (held.view->getHandle())
            parents.push_back(held.view->getHandle());
    }
    const unsigned choice = bytes.next();
    TestWidget* owner = (choice & 1) && !parents.empty() ? scene.held(pick(parents, choice >> 1)) : nullptr;
    auto* view = new TestWidget(owner, owner != nullptr);
    scene.views.push_back(HeldView{view, owner});
    view->create();
    scene.saw(view->getHandle());
}

void makePlain(Scene& scene, Bytes& bytes) {
    const unsigned choice = bytes.next();
    HWND parent = (choice & 1) ? pick(scene.live(), choice >> 1) : nullptr;
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr, nullptr,
                                nullptr);
    if (!hwnd)
        return;
    scene.plain.push_back(hwnd);
    scene.saw(hwnd);
}

void adopt(Scene& scene, Bytes& bytes) {
    std::vector<HWND> candidates;
    for (HWND hwnd : scene.plain) {
        if (IsWindow(hwnd))
            candidates.push_back(hwnd);
    }
    HWND hwnd = pick(candidates, bytes.next());
    if (!hwnd)
        return;
    scene.plain.erase(std::find(scene.plain.begin(), scene.plain.end(), hwnd));
    auto* view = new TestWidget(nullptr, false);
    scene.views.push_back(HeldView{view, nullptr});
    view->adoptHandle(hwnd);
}

fuzz::Verdict run(const std::string& input) {
    platform();
    Bytes bytes(input);
    Scene scene;
    for (int steps = 0; steps < 64 && !bytes.done(); ++steps) {
        const unsigned op = bytes.next() % 6;
        const char* what = "";
        if (op == 0 && scene.live().size() < MOST_WINDOWS) {
            makeView(scene, bytes);
            what = "a view made";
        } else if (op == 1 && scene.live().size() < MOST_WINDOWS) {
            makePlain(scene, bytes);
            what = "a plain window made";
        } else if (op == 2) {
            adopt(scene, bytes);
            what = "a plain window taken over";
        } else if (op == 3) {
            if (HWND hwnd = pick(scene.live(), bytes.next()))
                DestroyWindow(hwnd);
            what = "a window destroyed";
        } else if (op == 4) {
            if (!scene.views.empty())
                scene.deleteView(scene.views[bytes.next() % scene.views.size()].view);
            what = "a view deleted";
        } else {
            what = "a look";
        }
        scene.check(what);
    }
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_view_lookup", {std::string(1, '\0'), "\x01", "\x03", "\x04", "\x06"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}
