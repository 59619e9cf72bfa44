#include "zem/files/FileDeviceWin32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One system write as the test scripts it: the bytes it takes at most, and whether it works.
struct Step {
    uint32_t takes;
    bool works;
};

struct WriteCase {
    const char* what;
    std::vector<Step> steps;
    uint32_t expectedTaken;
    size_t expectedCalls;
};

// Caught: a disk filling up took part of a write without an error; the one call made stopped
// there, so a save failed with "Write fault." and never said the disk was full, which the
// system tells only when asked for the rest.
TEST(WriteWholeTest, AsksForTheRestUntilEveryByteIsTakenOrAWriteFails) {
    const WriteCase cases[] = {
        {"all at once", {{100, true}}, 100, 1},
        {"a short write, then the rest", {{30, true}, {100, true}}, 100, 2},
        {"a short write, then a failure that says why", {{30, true}, {0, false}}, 30, 2},
        {"a failure at once", {{0, false}}, 0, 1},
        {"a write that takes nothing ends it", {{40, true}, {0, true}, {100, true}}, 40, 2},
    };
    const std::string data(100, 'x');
    for (const WriteCase& c : cases) {
        size_t calls = 0;
        std::string written;
        const uint32_t taken = zem::writeWhole(
            data.data(), static_cast<uint32_t>(data.size()), [&](const uint8_t* bytes, uint32_t size, uint32_t& got) {
                const Step step = calls < c.steps.size() ? c.steps[calls] : Step{0, false};
                ++calls;
                got = step.works ? (step.takes < size ? step.takes : size) : 0;
                written.append(reinterpret_cast<const char*>(bytes), got);
                return step.works;
            });
        EXPECT_EQ(c.expectedTaken, taken) << c.what;
        EXPECT_EQ(c.expectedCalls, calls) << c.what;
        EXPECT_EQ(data.substr(0, taken), written) << c.what;
    }
}

} // namespace
