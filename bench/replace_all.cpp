// Replace All through the search session of a document controller, as the Replace dialog
// runs it, against the plain work: the same replacements made in one pass over a copy of
// the text. Documents of 1 and 10 MB (UTF-16) of letter lines with a quote in about every
// sixth character, as in JSON; every quote is replaced, literally and by an expression,
// and the replacement undone. Prints the time, the matches and microseconds per match.
#include "BenchClock.h"
#include "BenchControllers.h"
#include "BenchDocuments.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentControllerSearchSession.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring quotedText(size_t units) {
    std::wstring text = bench::makeLetterLines(units, 80, 0);
    for (size_t i = 3; i < text.size(); i += 6) {
        if (text[i] != L'\n')
            text[i] = L'"';
    }
    return text;
}

void replaceAllRow(corvel::DocumentControllerManager& controllers, const std::wstring& text, bool regex) {
    corvel::DocumentController* controller = controllers.createUntitledDocument();
    controller->setText(text);
    controller->getDocument()->clearUndoHistory();
    corvel::DocumentControllerSearchSession* search = controller->getSearchSession();
    search->setFinder(L"\"", regex, true, false);
    search->setReplacer(L"'", false);

    bench::Clock::time_point start = bench::Clock::now();
    search->replaceAll();
    const double replaced = bench::secondsSince(start);
    start = bench::Clock::now();
    controller->undo();
    const double undone = bench::secondsSince(start);

    // The plain work: one pass over a copy, every quote replaced.
    start = bench::Clock::now();
    std::wstring copy = text;
    size_t matches = 0;
    for (wchar_t& c : copy) {
        if (c == L'"') {
            c = L'\'';
            ++matches;
        }
    }
    const double plain = bench::secondsSince(start);
    std::printf("  %-10s %8zu matches: replace all %7.3f s (%6.2f us a match), undo %7.3f s | one pass over a copy "
                "%7.4f s | ratio %7.0fx\n",
                regex ? "expression" : "literal", matches, replaced, replaced * 1e6 / static_cast<double>(matches),
                undone, plain, replaced / plain);
    controllers.destroyController(controller);
}

} // namespace

int main() {
    {
        bench::ControllerWorld world(L"corvel-replace-bench");
        corvel::DocumentControllerManager& controllers = world.controllers;
        for (size_t megabytes : {1u, 10u, 100u}) {
            const std::wstring text = quotedText(megabytes * 512u * 1024u);
            std::printf("%zu MB of letter lines with a quote in every sixth character\n", megabytes);
            replaceAllRow(controllers, text, false);
            replaceAllRow(controllers, text, true);
        }
    }
    return 0;
}
