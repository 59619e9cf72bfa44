// The editor keeps its client's size for an update rather than asking the window system
// each time; whatever changes the client (a resize of the host or of the editor, a bar
// that comes or goes, a border, a font, a preset, minimizing, edits inside one update) the
// kept size must be the window's, and the editor must show and scroll as one that asks
// every time.
#include "support/ClientTwins.h"
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

class ClientSizeTest : public edtest::EditorFixture {};

// Each change of the client alone, from a view whose bars show, with the text that makes
// them show or go.
TEST_F(ClientSizeTest, EachChangeOfTheClientKeepsTheWindowsSize) {
    edtest::ClientTwins twins(*controllers, 420, 260);
    twins.edits().setText(letterLines(40, 50));
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"host grown", [&] { twins.resizeHost(700, 500); }},
        {"host shrunk", [&] { twins.resizeHost(200, 120); }},
        {"editor placed inside", [&] { twins.placeEditor(10, 5, 300, 200); }},
        {"editor moved, same size", [&] { twins.placeEditor(30, 20, 300, 200); }},
        {"frame changed", [&] { twins.frameChanged(); }},
        {"border on", [&] { twins.toggleBorder(false); }},
        {"edge on", [&] { twins.toggleBorder(true); }},
        {"border and edge off", [&] {
             twins.toggleBorder(false);
             twins.toggleBorder(true);
         }},
        {"wrapped, numbered", [&] { twins.applyPreset(true, true, false, 60); }},
        {"unwrapped, no numbers", [&] { twins.applyPreset(false, false, false, 80); }},
        {"a larger font", [&] { twins.setFontSize(2 * uitest::MONO_POINTS); }},
        {"the font back", [&] { twins.setFontSize(uitest::MONO_POINTS); }},
        {"distraction-free", [&] { twins.setDistractionFree(true); }},
        {"distraction-free off", [&] { twins.setDistractionFree(false); }},
        {"minimized while lines came", [&] { twins.minimizeAndRestore(0, std::wstring(30, L'\n')); }},
        {"bars gone with the text", [&] { twins.edits().remove(0, 1 << 20); }},
        {"bars back with the text", [&] { twins.edits().insert(0, letterLines(50, 90)); }},
        {"edits around a resize in one update",
         [&] { twins.editAroundResize(100, std::wstring(20, L'\n'), 380, 240, 2000, SB_PAGEDOWN); }},
        {"a resize that brings the bars back in one update",
         [&] { twins.editAroundResize(0, letterLines(30, 80), 500, 300, 0, SB_LINEDOWN); }},
    };
    for (const auto& c : cases) {
        c.run();
        ASSERT_EQ("", twins.compare()) << c.what;
    }
}

TEST_F(ClientSizeTest, GeneratedChangesOfTheClientKeepTheWindowsSize) {
    edtest::ClientTwins twins(*controllers, 420, 260);
    std::mt19937 random(2026);
    for (int round = 0; round < 8; ++round) {
        twins.edits().setText(letterLines(static_cast<int>(random() % 60), static_cast<int>(random() % 70)));
        for (int step = 0; step < 14; ++step) {
            const std::string what = twins.step([&] { return static_cast<unsigned>(random() % 256); });
            const std::string differs = twins.compare();
            ASSERT_EQ("", differs) << "round " << round << ", step " << step << ": " << what;
        }
    }
}

} // namespace
