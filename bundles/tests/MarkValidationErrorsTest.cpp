/*
 * Checks how markValidationErrors turns a list of errors into line markers and a selection in an
 * open document. Each test fills `errors`, passes it with the fixture's controller, and reads the
 * markers or the selection back. Only errors given a range through setRange have an effect on the
 * document; the others are left out.
 */
#include "corvel/bundles/markValidationErrors.h"

#include "corvel/bundles/BundleEntryError.h"
#include "corvel/config/ValidationErrorList.h"
#include "zem/base/Exception.h"

#include "../../service/document/tests/support/ControllerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using corvel::BundleEntryError;
using corvel::LineMarker;

class MarkValidationErrorsTest : public documenttest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        setText(L"zero\none line\ntwo\nthree");
    }

    static std::unique_ptr<BundleEntryError> positioned(uint32_t severity, const std::wstring& message,
                                                        zem::SourcePosition start, zem::SourcePosition end) {
        std::unique_ptr<BundleEntryError> error = std::make_unique<BundleEntryError>(severity, message);
        error->setRange(start, end);
        return error;
    }
    // The controller gives null for a line without markers, which becomes an empty list here, so
    // callers can compare sizes directly.
    std::vector<LineMarker> markersOf(int32_t line) const {
        const std::vector<LineMarker>* markers = controller->getLineMarkers(line);
        return markers ? *markers : std::vector<LineMarker>();
    }

    corvel::ValidationErrorList errors;
};

// `texts` and `values` run in parallel and need the same length, since marksAs reads both by one
// index.
struct MarkerCase {
    int32_t line;
    std::vector<std::wstring> texts; // in the order added
    std::vector<int32_t> values;
};

::testing::AssertionResult marksAs(const std::vector<LineMarker>& markers, const MarkerCase& c) {
    if (markers.size() != c.texts.size())
        return ::testing::AssertionFailure()
               << "line " << c.line << ": " << markers.size() << " markers, expected " << c.texts.size();
    for (size_t i = 0; i < markers.size(); ++i) {
        if (markers[i].kind != corvel::VALIDATION_MARKER_KIND || markers[i].text != c.texts[i] ||
            markers[i].value != c.values[i])
            return ::testing::AssertionFailure() << "line " << c.line << " marker " << i << ": value "
                                                 << markers[i].value << ", kind " << markers[i].kind;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(MarkValidationErrorsTest, MarksEachPositionedErrorOnItsStartLineBySeverity) {
    // The marker's value is the severity plus one: 0, 1 and 2 become 1, 2 and 3.
    errors.add(positioned(2, L"first error", {1, 4, 9}, {1, 8, 13}));
    errors.add(std::make_unique<BundleEntryError>(2, L"not positioned", L"user:somewhere"));
    errors.add(positioned(0, L"a notice", {3, 0, 18}, {3, 2, 20}));
    errors.add(positioned(1, L"a warning", {1, 0, 5}, {1, 1, 6}));
    errors.add(positioned(7, L"above error", {0, 1, 1}, {2, 1, 15}));
    corvel::markValidationErrors(&errors, controller);

    const MarkerCase cases[] = {
        {0, {L"above error"}, {3}},
        {1, {L"first error", L"a warning"}, {3, 2}},
        {2, {}, {}},
        {3, {L"a notice"}, {1}},
    };
    for (const MarkerCase& c : cases)
        EXPECT_TRUE(marksAs(markersOf(c.line), c));
}

TEST_F(MarkValidationErrorsTest, SelectsTheFirstPositionedErrorFromItsEndToItsStart) {
    errors.add(std::make_unique<BundleEntryError>(2, L"not positioned"));
    // First means first in the list: the next error lies higher up in the text and is still not
    // chosen.
    errors.add(positioned(2, L"first", {1, 4, 9}, {2, 1, 15}));
    errors.add(positioned(2, L"second", {0, 0, 0}, {0, 2, 2}));
    corvel::markValidationErrors(&errors, controller);
    // The anchor is at the end of the range and the caret at its start, so the caret lands where
    // the error begins.
    EXPECT_EQ(2, selection()->getAnchor().line);
    EXPECT_EQ(1, selection()->getAnchor().offset);
    EXPECT_EQ(1, selection()->getCaret().line);
    EXPECT_EQ(4, selection()->getCaret().offset);
}

TEST_F(MarkValidationErrorsTest, LeavesTheSelectionWithoutPositionedErrors) {
    // Puts the caret at offset 2, away from the start, so that a selection reset to 0 would be
    // noticed.
    selectOffsets(2, 2);
    errors.add(std::make_unique<BundleEntryError>(2, L"not positioned"));
    corvel::markValidationErrors(&errors, controller);
    EXPECT_EQ(2, caret());
    EXPECT_EQ(nullptr, controller->getLineMarkers(0));
}

TEST_F(MarkValidationErrorsTest, RefusesNullArguments) {
    EXPECT_THROW(corvel::markValidationErrors(nullptr, controller), zem::NullPointerException);
    EXPECT_THROW(corvel::markValidationErrors(&errors, nullptr), zem::NullPointerException);
}
