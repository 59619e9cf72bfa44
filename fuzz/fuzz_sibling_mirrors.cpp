// The one-pass rewrite of a field's mirrors that are siblings against every mirror rewriting
// itself: the input's bytes make the choices of a snippet-like span tree (a field, plain and
// transformation mirrors of it beside each other or not, a second field holding some of them)
// and of the edits made in the field, so that a mutated input is a nearby tree or edit. Two
// documents go through the same steps, one each way; their text and every span's start and
// length must stay the same.
#include "FuzzHarness.h"

#include "../bench/BenchDocuments.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "parsercheck/MirrorRewriteComparison.h"

#include <memory>

namespace {

using corvel::DocumentController;

struct Editing {
    std::unique_ptr<corvel::GrammarRegistry> grammars;
    std::unique_ptr<corvel::DocumentManager> documents;
    std::unique_ptr<corvel::DocumentControllerManager> controllers;
    DocumentController* onePass = nullptr;
    DocumentController* plain = nullptr;
    Editing() {
        bench::attachDocumentDevices(L"corvel-fuzz-sibling-mirrors");
        grammars.reset(new corvel::GrammarRegistry());
        documents.reset(new corvel::DocumentManager(nullptr, grammars.get()));
        controllers.reset(new corvel::DocumentControllerManager(documents.get()));
        onePass = controllers->createUntitledDocument();
        plain = controllers->createUntitledDocument();
    }
};

Editing& editing() {
    static Editing made;
    return made;
}

fuzz::Verdict run(const std::string& input) {
    corvel::ByteChoices choices(input);
    const corvel::MirrorCase made = corvel::makeMirrorCase(choices);
    const std::string found = corvel::compareMirrorRewrites(made, editing().onePass, editing().plain);
    if (found.empty())
        return fuzz::ACCEPTED;
    throw fuzz::Changed{"the one-pass rewrite of sibling mirrors and each mirror alone differ:\n" + made.describe() +
                        found};
}

} // namespace

int main(int argc, char** argv) {
    // Tokens are bytes here: a zero picks the simplest choice, the others shift choices.
    fuzz::Target target{"fuzz_sibling_mirrors", {std::string(1, '\0'), "\x01", "\x02", "\x03", "\x7f", "\xff"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}
