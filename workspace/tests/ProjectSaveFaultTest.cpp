// Project files saved on a device that fails one step of each save: the file is the old
// one or the whole new one, no temporary file stays, the failure is logged and the project
// stays modified, to be saved again.
#include "WorkspaceDevices.h"
#include "corvel/jasmine/JasmineLoader.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "support/FaultDevice.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using corvel::Project;
using corvel::ProjectItem;
using zemtest::FaultDevice;
using zemtest::readThrough;

namespace {

// The part before the colon is the name SetUp attaches m_device under, so saving, loading and
// reading this path go through the fault device.
const wchar_t PATH[] = L"zprjfault:fault.cvProject";

// Matches the text anywhere within a line, so whatever the log puts before or after it does not
// matter.
bool logged(zemtest::LogCapture& log, const std::wstring& text) {
    for (const auto& line : log.lines()) {
        if (line.text.find(text) != std::wstring::npos)
            return true;
    }
    return false;
}

// Attaches the device by address for the length of one test. TearDown runs before the members are
// destroyed, so the name is detached while m_device still exists.
class ProjectSaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        workspacetest::WorkspaceDevices::ensure();
        ASSERT_TRUE(zem::fileAttachDevice(&m_device, L"zprjfault", 200));
    }
    void TearDown() override { zem::fileDetachDevice(L"zprjfault"); }

    FaultDevice m_device;
};

} // namespace

TEST_F(ProjectSaveFaultTest, EveryStepKeepsTheOldFileOrTheWholeNewOneAndTheProjectModified) {
    Project project(nullptr);
    auto made = std::make_unique<corvel::ProjectVirtualFolder>(&project);
    made->setName(L"Faults");
    corvel::ProjectVirtualFolder* root = made.get();
    project.setRoot(std::move(made));
    // With a fixed seed the generator gives the same sequence in every run, so a failing save
    // number can be reproduced.
    std::mt19937 random(39);
    // Stands for a file that does not exist yet: if the first saves fail, reading the path must
    // still give this text.
    std::string old = "<missing>";
    int failed = 0;
    for (int n = 0; n < 1000; ++n) {
        // A few more files each time, so that each save writes something new.
        for (uint32_t i = random() % 4; i > 0; --i) {
            std::unique_ptr<ProjectItem> file = project.createItem(ProjectItem::KIND_FILE, nullptr);
            file->setPath(L"C:\\work\\file" + std::to_wstring(random()) + L".txt");
            project.attachItem(std::move(file), root);
        }
        // A round may add no file (random() % 4 is 0), and a successful save clears the flag.
        // Without setting it here, the check after a failed save could find it already false.
        project.setModified(true);
        // Rounds take the steps in turn, starting again after STEP_COUNT of them. DISK_FULL gets a
        // position from 0 to 19999, the other steps 1 or 2.
        const auto step = static_cast<FaultDevice::Step>(n % FaultDevice::STEP_COUNT);
        const uint32_t at = step == FaultDevice::DISK_FULL ? random() % 20000 : 1 + random() % 2;
        m_device.arm(step, at);
        // Made anew for each save, so a message from an earlier failure cannot satisfy this
        // round's check.
        zemtest::LogCapture log;
        const bool saved = project.save(PATH);
        const std::wstring stepName = FaultDevice::stepName(step);
        SCOPED_TRACE(::testing::Message()
                     << "save " << n << ", " << std::string(stepName.begin(), stepName.end()) << " at " << at);
        // An armed fault need not be reached. If it did not fire the save must succeed, and if it
        // fired the save must report failure.
        EXPECT_EQ(!m_device.fired(), saved);
        if (saved) {
            // Moves on only after a successful save, so after a failed one the comparison below is
            // with the last good content.
            old = readThrough(PATH);
            corvel::JasmineValue written;
            ASSERT_TRUE(corvel::JasmineLoader::load(PATH, written));
            EXPECT_TRUE(written.find(L"root") == project.buildValue().find(L"root")) << "the whole new file";
            EXPECT_FALSE(project.isModified());
        } else {
            ++failed;
            EXPECT_TRUE(project.isModified()) << "saved again next time";
            EXPECT_TRUE(logged(log, L"JasmineLoader::save(): Cannot open file for writing."));
        }
        ASSERT_EQ(old, readThrough(PATH)) << "the file is the old one or the whole new one";
        ASSERT_TRUE(m_device.leftOver().empty()) << "no temporary file is left";
    }
    // More than half of the 1000 saves must fail, or the checks on failed saves would have run too
    // seldom to mean much.
    EXPECT_GT(failed, 500) << "the faults fired";
}
