// What the main window asks of the application above it: the shell library cannot see
// the program's managers (files, projects, updates), so the window calls up through
// this interface and the application object implements it.
#pragma once

namespace corvel {

class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // A command line handed over by a second start, as sent without its NUL.
    virtual void handleCommandLine(const wchar_t* text) = 0;
    // The update check; manual when the user asked for it.
    virtual void checkForUpdates(bool manual) = 0;
    // Every open document view follows the window into or out of distraction-free mode.
    virtual void setDocumentsDistractionFree(bool on) = 0;
    // Gives the keyboard to the document the user works in; false when the host has none
    // to show, and the window then picks the document tabs' shown one.
    virtual bool focusCurrentDocument() { return false; }
    // The sidebar is being shown: the host puts back the pages it always offers there that
    // the user closed (the project list).
    virtual void restoreSidebarPages() {}
};

} // namespace corvel
