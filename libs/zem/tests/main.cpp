// The entry of every test program: the main thread is recorded first, as the program entry
// does. Programs built with CORVEL_TEST_MAIN_OLE also start OLE and register the common
// controls, as the framework's start-up does, so that clipboard and drag-and-drop tests run
// on an OLE thread and the native controls exist.
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#ifdef CORVEL_TEST_MAIN_OLE
#include <ole2.h>

#include <commctrl.h>
#endif

int main(int argc, char** argv) {
    zem::recordMainThread();
#ifdef CORVEL_TEST_MAIN_OLE
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef CORVEL_TEST_MAIN_OLE
    OleUninitialize();
#endif
    return result;
}
