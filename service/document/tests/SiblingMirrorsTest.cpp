#include "parsercheck/MirrorRewriteComparison.h"
#include "support/ControllerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

// The mirrors of a field that are siblings are rewritten in one pass that skips each
// mirror's own replaceText; here every case is made in two documents, one rewritten that
// way and the other mirror by mirror, and they must agree.
class SiblingMirrorsTest : public documenttest::ControllerFixture {
protected:
    void SetUp() override {
        documenttest::ControllerFixture::SetUp();
        plain = controllers->createUntitledDocument();
    }

    corvel::DocumentController* plain = nullptr;
};

// Caught: the one pass gave every mirror the field's text, where a transformation's own
// replaceText shows the text transformed.
TEST_F(SiblingMirrorsTest, OnePassRewriteAgreesWithEachMirrorAlone) {
    const uint64_t seed = 20261218;
    const int cases = 400;
    int failed = 0;
    int n = 0;
    for (; n < cases && failed < 3; ++n) {
        corvel::SeededChoices choices(seed * 1000003u + static_cast<uint64_t>(n));
        const corvel::MirrorCase made = corvel::makeMirrorCase(choices);
        const std::string found = corvel::compareMirrorRewrites(made, controller, plain);
        if (found.empty())
            continue;
        ++failed;
        ADD_FAILURE() << "case " << n << ": " << made.describe() << found;
    }
    std::printf("[          ] %d generated cases\n", n);
}

} // namespace
