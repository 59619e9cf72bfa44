// What the editor benchmarks share: pumping an editor's window until it has painted, and
// putting the caret at a line's start without timing it.
#pragma once
#include "BenchClock.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"

#include <windows.h>

namespace bench {

// Dispatches until the queue is empty and the window has nothing left to paint; `painted`,
// when given, takes the time the window last painted, if it did.
inline void pumpUntilPainted(HWND hwnd, Clock::time_point* painted = nullptr) {
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (painted && msg.message == WM_PAINT && msg.hwnd == hwnd)
                *painted = Clock::now();
        }
        if (!GetUpdateRect(hwnd, nullptr, FALSE))
            return;
        UpdateWindow(hwnd);
        if (painted)
            *painted = Clock::now();
    }
}

inline void placeCaret(corvel::DocumentController& controller, int32_t line) {
    corvel::EditBracket read(controller, corvel::DocumentController::EDIT_READ);
    const corvel::TextPosition at(line, 0);
    controller.getSelection()->select(at, at, 1, corvel::Selection::ID_START_OVER);
}

} // namespace bench
