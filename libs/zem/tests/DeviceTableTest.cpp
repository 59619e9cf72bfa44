/*
 * Exercises the device table: how a path is parsed into device, parameter and local part, which
 * attached devices are asked and in what order, and which error is left behind. Fake devices stand
 * in for real storage; each answers from a set of names and records its requests, so a test can
 * compare the exact sequence of calls. The fixture remembers the names it attached, because the
 * table is shared by the whole process and leftovers would reach the next test. The last part
 * replaces the fake with one that blocks inside a call, to show that operations run in parallel
 * and that a detach waits for them.
 */
#include "support/LogCapture.h"
#include "zem/base/Crc.h"
#include "zem/base/Error.h"
#include "zem/files/FileIFC.h"
#include "zem/files/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

using namespace zem;

namespace {

// A device that serves from a set of names and records what it was asked.
class FakeDevice : public FileDevice {
public:
    // The id comes from the shared table object, so every fake that is built also moves the id
    // sequence on.
    explicit FakeDevice(const wchar_t* tag, uint32_t flags = 0) : m_tag(tag) {
        m_info.flags = flags;
        m_info.separator = L'/';
        m_info.deviceId = FileIFC::instance().nextDeviceId();
    }

    std::wstring m_tag;
    FileDeviceInfo m_info;
    std::set<std::wstring> existing;          // local paths that exist
    std::vector<std::wstring> calls;          // "op:local[:param]"
    uint32_t failCode = ERROR_FILE_NOT_FOUND; // 0: declines without saying why

    // Builds one line from tag, operation, local path and, if present, the parameter in brackets:
    // a query for "zfake[nb]:a.txt" on the device tagged z gives "z.attr:a.txt[nb]".
    void record(const wchar_t* op, const FileRequest& r) {
        std::wstring line = m_tag + L"." + op + L":" + r.localPath;
        if (r.deviceParam[0])
            line += std::wstring(L"[") + r.deviceParam + L"]";
        calls.push_back(line);
        // The list per device shows what one fake was asked; this shared one keeps the order
        // across several fakes, which the priority tests compare.
        allCalls().push_back(line);
    }
    // One list for all fakes, made on first use. It outlives each test, so TearDown empties it,
    // and tests clear it themselves between two phases.
    static std::vector<std::wstring>& allCalls() {
        static std::vector<std::wstring> calls;
        return calls;
    }
    // Returns false in both cases so that callers can write "return fail(r)". With failCode 0 it
    // leaves the current error alone, which imitates a device that declines without a reason.
    bool fail(const FileRequest& r) {
        if (failCode)
            setError(failCode)->add(r.fullPath);
        return false;
    }
    bool has(const FileRequest& r) const { return existing.count(r.localPath) != 0; }

    bool isValid() const override { return true; }
    const FileDeviceInfo& getInfo() override { return m_info; }
    // Reading needs an existing name and WRITE_NEW a free one; every other mode succeeds and adds
    // the name to the set. A later open of the same path therefore sees the file as existing.
    bool openFile(FileRequest& r, File*& out) override {
        record(L"open", r);
        out = nullptr;
        // This refusal has its own code and ignores failCode, since the name is taken rather than
        // missing.
        if (r.mode == FILE_MODE_WRITE_NEW && has(r)) {
            setError(ERROR_FILE_EXISTS)->add(r.fullPath);
            return false;
        }
        if (r.mode == FILE_MODE_READ && !has(r))
            return fail(r);
        existing.insert(r.localPath);
        // The device owns the new file object until closeFile deletes it; the counter raised next
        // is lowered there too, so a balanced test ends at zero.
        out = new FakeFile(this, r.fullPath);
        InterlockedIncrement(&m_info.ref_count);
        return true;
    }
    bool openDirectory(FileRequest& r, Directory*& out) override {
        record(L"dir", r);
        out = nullptr;
        return fail(r);
    }
    bool openWatchHandle(FileRequest& r, DirObserver*, bool, DirObserverHandle*&) override {
        record(L"watch", r);
        return fail(r);
    }
    // Succeeds for names in the set and puts the device's tag in the name field, so the caller can
    // tell which of several devices answered. The out pointer may be null when only existence
    // matters.
    bool getAttributes(FileRequest& r, FileInfo* out) override {
        record(L"attr", r);
        if (!has(r))
            return fail(r);
        if (out) {
            *out = FileInfo();
            out->flags = FileInfo::VALID;
            out->setName(m_tag.c_str());
        }
        return true;
    }
    bool deleteFile(FileRequest& r) override {
        record(L"delete", r);
        // erase returns the number of names removed, so zero means that the name was not there and
        // the delete fails.
        if (!existing.erase(r.localPath))
            return fail(r);
        return true;
    }
    bool removeDirectory(FileRequest& r) override {
        record(L"rmdir", r);
        return fail(r);
    }
    // Succeeds even when the name exists already, so creating a chain of folders is never cut
    // short by the fake.
    bool createDirectory(FileRequest& r) override {
        record(L"mkdir", r);
        existing.insert(r.localPath);
        return true;
    }
    bool setAttributes(FileRequest& r, const FileAttributeChange&) override {
        record(L"setattr", r);
        return has(r) || fail(r);
    }
    bool getFullPath(FileRequest& r, WorkString& out, bool) override {
        record(L"full", r);
        out.assign(r.fullPath);
        return true;
    }
    // Makes the key used for comparing paths: device name, colon and local path, lowered in place.
    // For the device zkey, "Dir/A.txt" becomes "zkey:dir/a.txt", which is why case does not matter
    // in the path key test.
    bool normalizePath(FileRequest& r, WorkString& out) override {
        record(L"norm", r);
        out.assign(r.deviceName);
        out.append(L':');
        out.append(r.localPath);
        CharLowerBuffW(out.data(), static_cast<DWORD>(out.length()));
        return true;
    }
    // Adds a second entry with both local paths after the usual record. It goes to this device's
    // list only, so calls.back() is the "move a -> b" line while the shared list holds just the
    // first entry.
    bool move(FileRequest& r, const wchar_t* from, const wchar_t* to, uint32_t) override {
        record(L"move", r);
        calls.push_back(std::wstring(L"move ") + from + L" -> " + to);
        return true;
    }
    bool closeFile(File* file) override {
        delete file;
        InterlockedDecrement(&m_info.ref_count);
        return true;
    }
    bool closeDirectory(Directory*) override { return false; }
    bool closeWatchHandle(DirObserverHandle*) override { return false; }

    // An open file without content: reads return nothing, the size is 0, and a write reports the
    // full count without keeping the data. Tests use it only for its path and for the open count.
    class FakeFile : public File {
    public:
        FakeFile(FileDevice* d, const wchar_t* p) : m_device(d), m_path(p) {}
        bool isOpen() const override { return true; }
        const wchar_t* getPath() const override { return m_path.c_str(); }
        uint32_t getSize() override { return 0; }
        uint32_t tell() override { return 0; }
        bool truncate() override { return true; }
        uint32_t read(void*, uint32_t) override { return 0; }
        uint32_t write(const void*, uint32_t count) override { return count; }
        uint32_t seek(int, int32_t) override { return 0; }
        bool flush() override { return true; }
        FileDevice* getDevice() const override { return m_device; }

    private:
        // Points back to the device that created the file; the file does not own it.
        FileDevice* m_device;
        std::wstring m_path;
    };
};

// Attaches devices for one test and detaches whatever it attached.
class DeviceTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (auto it = m_names.rbegin(); it != m_names.rend(); ++it)
            fileDetachDevice(it->c_str());
        FakeDevice::allCalls().clear();
    }
    // Remembers the name only when the attach succeeded. A refused name may belong to another
    // device, and detaching it in TearDown would remove that one.
    bool attach(FileDevice* d, const std::wstring& name, uint32_t priority) {
        bool ok = fileAttachDevice(d, name.c_str(), priority);
        if (ok)
            m_names.push_back(name);
        return ok;
    }
    // Needed after a test detaches a name itself, so that TearDown does not try again. The
    // comparison is exact, so the name must be spelled as it was attached: "zmem", even if the
    // detach used "ZMEM".
    void forget(const std::wstring& name) {
        m_names.erase(std::remove(m_names.begin(), m_names.end(), name), m_names.end());
    }

    std::vector<std::wstring> m_names;
};

std::wstring errorText() {
    return formatErrorMessage(currentError());
}

// Outcome of parsing one path: "native:<local>", "<device>|<param>|<local>" or "error 0x...".
std::wstring parsed(const wchar_t* path) {
    // Only fullPath is filled in; parsePath has to derive the device name, parameter and local
    // part from it. On failure the first error parameter holds the code as text, which gives the
    // "error 0x..." form.
    FileRequest r;
    r.fullPath = path;
    if (!FileIFC::parsePath(r))
        return L"error " + currentError().params.get(0);
    if (r.isNative())
        return std::wstring(L"native:") + r.localPath;
    return std::wstring(r.deviceName) + L"|" + r.deviceParam + L"|" + r.localPath;
}

::testing::AssertionResult parsesTo(const wchar_t* path, const std::wstring& expected) {
    std::wstring actual = parsed(path);
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "path " << ::testing::PrintToString(std::wstring(path)) << " expected "
                                         << ::testing::PrintToString(expected) << " actual "
                                         << ::testing::PrintToString(actual);
}

TEST(DevicePathParseTest, PrefixesParametersAndNativePaths) {
    // These strings must live as long as the table below, because its rows keep only the c_str()
    // pointers of path63 and path64.
    std::wstring name63(63, L'n');
    std::wstring name64(64, L'n');
    std::wstring path63 = name63 + L":x";
    std::wstring path64 = name64 + L":x";
    // One letter before the colon is a drive, two or more are a device, and device names come back
    // in lower case. Text between the closing bracket and the colon is dropped, as in
    // "root[65536]junk:a", while a bracket that is never closed is an error. A name of 63
    // characters passes and one of 64 is refused.
    const struct {
        const wchar_t* path;
        std::wstring expected;
    } rows[] = {
        {L"C:\\x.txt", L"native:C:\\x.txt"},
        {L"x.txt", L"native:x.txt"},
        {L"\\\\srv\\share\\x", L"native:\\\\srv\\share\\x"},
        {L"\\\\?\\C:\\x", L"native:\\\\?\\C:\\x"},
        {L"ab:x", L"ab||x"},
        {L"User:grammars/x.json", L"user||grammars/x.json"},
        {L"root[nb]:a.txt", L"root|nb|a.txt"},
        {L"root[65536]junk:a", L"root|65536|a"},
        {L"root[nb:a.txt", L"error 0x20001004"},
        {path63.c_str(), name63 + L"||x"},
        {path64.c_str(), L"error 0x20001001"},
    };
    for (const auto& r : rows)
        EXPECT_TRUE(parsesTo(r.path, r.expected));
}

TEST_F(DeviceTableTest, NamedPathsGoToTheirDeviceWhatevertheCase) {
    FakeDevice dev(L"z");
    ASSERT_TRUE(attach(&dev, L"zfake", 100));
    dev.existing.insert(L"a.txt");
    EXPECT_TRUE(fileGetAttributes(L"ZFake:a.txt", nullptr));
    EXPECT_EQ(0u, lastErrorCode());
    EXPECT_TRUE(fileGetAttributes(L"zfake[nb]:a.txt", nullptr));
    // Both spellings reached the same device, and the second request also carries the bracketed
    // parameter.
    ASSERT_EQ(2u, dev.calls.size());
    EXPECT_EQ(L"z.attr:a.txt[nb]", dev.calls[1]);
}

TEST_F(DeviceTableTest, MappingsAreTriedInPriorityOrder) {
    FakeDevice user(L"user");
    FakeDevice root(L"root");
    FakeDevice late(L"late");
    // The highest number is asked first, so user (129) comes before root (128) although root was
    // attached earlier.
    ASSERT_TRUE(attach(&root, L"zbase:root", 128));
    ASSERT_TRUE(attach(&user, L"zbase:user", 129));
    ASSERT_TRUE(attach(&late, L"zbase:late", 128)); // equal priority goes after
    root.existing.insert(L"x");
    late.existing.insert(L"x");
    FileInfo info;
    ASSERT_TRUE(fileGetAttributes(L"zbase:x", &info));
    EXPECT_STREQ(L"root", info.name);
    // The search stops at the first device that serves: late also has x but is not asked.
    std::vector<std::wstring> expected = {L"user.attr:x", L"root.attr:x"};
    EXPECT_EQ(expected, FakeDevice::allCalls());

    // None serves: the error of the last device tried.
    FakeDevice::allCalls().clear();
    EXPECT_FALSE(fileGetAttributes(L"zbase:missing", nullptr));
    expected = {L"user.attr:missing", L"root.attr:missing", L"late.attr:missing"};
    EXPECT_EQ(expected, FakeDevice::allCalls());
    EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), lastErrorCode());
}

TEST_F(DeviceTableTest, AttachRefusesTakenNamesAndLogs) {
    FakeDevice a(L"a");
    FakeDevice b(L"b");
    zemtest::LogCapture log(FileIFC::instance().logSource());
    // One device may be attached under several names; this one also serves "zmap:one" below.
    ASSERT_TRUE(attach(&a, L"zmem", 10));
    EXPECT_FALSE(attach(&b, L"zmem", 10));
    EXPECT_NE(0u, lastErrorCode()); // never "Success." for a refusal
    ASSERT_TRUE(attach(&a, L"zmap:one", 10));
    EXPECT_FALSE(attach(&b, L"zmap", 10)); // a plain name over existing mappings
    EXPECT_TRUE(attach(&b, L"zmap:two", 10));
    auto lines = log.lines();
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(L"devAttach: device'zmem' attached", lines[0].text);
    EXPECT_EQ(L"devAttach: device'zmem' is already registered", lines[1].text);
    EXPECT_EQ(LOG_ERROR, lines[1].level);
    EXPECT_EQ(L"devAttach: device mapping 'zmap:one' attached", lines[2].text);
    EXPECT_EQ(L"devAttach: device'zmap' is already registered", lines[3].text);

    EXPECT_TRUE(fileDetachDevice(L"zmap:one"));
    forget(L"zmap:one");
    EXPECT_TRUE(fileDetachDevice(L"ZMEM"));
    forget(L"zmem");
    lines = log.lines();
    EXPECT_EQ(L"Device mapping 'zmap:one' detached", lines[5].text);
    // The message repeats the name as the caller wrote it, not as it was attached.
    EXPECT_EQ(L"Device 'ZMEM' detached", lines[6].text);
    EXPECT_FALSE(fileDetachDevice(L"zmem"));
    EXPECT_EQ(ERR_UNKNOWN_DEVICE, lastErrorCode());
    EXPECT_EQ(L"Unknown file system device 'zmem'.", errorText());
}

TEST_F(DeviceTableTest, NameLengthAndMalformedNames) {
    FakeDevice a(L"a");
    // One z and 62 q make 63 characters, the longest name allowed; the next string has 64. The
    // parser has the same limit.
    std::wstring name63 = L"z" + std::wstring(62, L'q');
    std::wstring name64 = L"z" + std::wstring(63, L'q');
    EXPECT_TRUE(attach(&a, name63, 1));
    EXPECT_FALSE(attach(&a, name64, 1));
    EXPECT_EQ(ERR_DEVICE_NAME_TOO_LONG, lastErrorCode());
    // Refused forms: empty, a single letter (which would read as a drive), a bracket, a slash, a
    // mapping with nothing after the colon, and a space.
    for (const wchar_t* bad : {L"", L"z", L"z[x]", L"z/a", L"zz:", L"a b"}) {
        EXPECT_FALSE(attach(&a, bad, 1)) << ::testing::PrintToString(std::wstring(bad));
        EXPECT_EQ(ERR_INVALID_CALL, lastErrorCode());
    }
    EXPECT_FALSE(fileAttachDevice(nullptr, L"zx", 1));
    EXPECT_EQ(ERR_INVALID_CALL, lastErrorCode());
}

TEST_F(DeviceTableTest, ThirtyTwoDevicesAtMost) {
    std::vector<std::unique_ptr<FakeDevice>> devices;
    // Devices may be attached already, so the loop fills only the free places: with 2 present it
    // adds 30.
    size_t present = FileIFC::instance().deviceCount();
    ASSERT_LE(present, 32u);
    for (size_t i = present; i < 32; ++i) {
        devices.emplace_back(new FakeDevice(L"f"));
        ASSERT_TRUE(attach(devices.back().get(), L"zfill" + std::to_wstring(i), 5));
    }
    FakeDevice extra(L"x");
    EXPECT_FALSE(attach(&extra, L"zextra", 5));
    EXPECT_EQ(ERR_TOO_MANY_DEVICES, lastErrorCode());
    EXPECT_EQ(32u, FileIFC::instance().deviceCount());
    // Detached here, while the devices vector still holds the fakes. Emptying the list afterwards
    // keeps the fixture's own TearDown from detaching the same names again.
    TearDown();
    m_names.clear();
}

TEST_F(DeviceTableTest, UnknownDevicesAndNullArguments) {
    EXPECT_EQ(nullptr, fileOpen(L"znosuch:x", FILE_MODE_READ));
    EXPECT_EQ(ERR_UNKNOWN_DEVICE, lastErrorCode());
    EXPECT_EQ(L"Unknown file system device 'znosuch'.", errorText());
    EXPECT_EQ(nullptr, fileOpen(nullptr, FILE_MODE_READ));
    EXPECT_EQ(ERR_INVALID_CALL, lastErrorCode());
    EXPECT_FALSE(fileClose(nullptr));
    EXPECT_EQ(ERR_INVALID_CALL, lastErrorCode());
    EXPECT_FALSE(fileDelete(nullptr));
    // A hash has no room for an error flag, so failure is this one value with all bits set.
    EXPECT_EQ(0xFFFFFFFFu, fileGetPathHash(nullptr, nullptr));
}

TEST_F(DeviceTableTest, ModifyingCallsSkipReadOnlyDevices) {
    FakeDevice ro(L"ro", FILEDEV_READ_ONLY);
    FakeDevice rw(L"rw");
    // The read-only device has the higher priority, so the delete must pass it over to reach rw,
    // and the attribute query must still stop at it.
    ASSERT_TRUE(attach(&ro, L"zlay:ro", 9));
    ASSERT_TRUE(attach(&rw, L"zlay:rw", 8));
    ro.existing.insert(L"f");
    rw.existing.insert(L"f");
    EXPECT_TRUE(fileDelete(L"zlay:f"));
    EXPECT_EQ(1u, ro.existing.count(L"f"));
    EXPECT_EQ(0u, rw.existing.count(L"f"));
    // A read goes to the read-only device first.
    EXPECT_TRUE(fileGetAttributes(L"zlay:f", nullptr));
    EXPECT_EQ(L"ro.attr:f", ro.calls.back());
}

TEST_F(DeviceTableTest, FailuresAlwaysCarryARealCode) {
    // Found when every device was skipped: the call failed with "Success.".
    FakeDevice ro(L"ro", FILEDEV_READ_ONLY);
    ASSERT_TRUE(attach(&ro, L"zro", 9));
    ro.existing.insert(L"f");
    EXPECT_FALSE(fileDelete(L"zro:f"));
    EXPECT_EQ(ERR_DEVICE_READ_ONLY, lastErrorCode());
    EXPECT_EQ(1u, ro.existing.count(L"f"));
    // The device is not asked at all: the table decides from the FILEDEV_READ_ONLY flag in its
    // info.
    EXPECT_TRUE(ro.calls.empty());

    // A device that declines without a code (a missing RAM file) still fails with one.
    FakeDevice quiet(L"q");
    // With this setting the fake returns false and sets no error, so the code and path checked
    // below must come from the dispatching side.
    quiet.failCode = 0;
    ASSERT_TRUE(attach(&quiet, L"zquiet", 9));
    EXPECT_FALSE(fileDelete(L"zquiet:missing"));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), lastErrorCode());
    // Parameter 0 is the code as text, so the first value added, here the path, is number 1.
    EXPECT_EQ(L"zquiet:missing", currentError().params.get(1));
}

TEST_F(DeviceTableTest, SuccessAfterAFailedDeviceClearsTheError) {
    // The first device is asked first, fails and sets an error; the second one then serves the
    // file, and that error must not remain.
    FakeDevice first(L"a");
    FakeDevice second(L"b");
    ASSERT_TRUE(attach(&first, L"zpair:a", 2));
    ASSERT_TRUE(attach(&second, L"zpair:b", 1));
    second.existing.insert(L"x");
    EXPECT_TRUE(fileGetAttributes(L"zpair:x", nullptr));
    EXPECT_EQ(0u, lastErrorCode());
}

TEST_F(DeviceTableTest, UniqueNamesAndDeviceIds) {
    WorkString a;
    WorkString b;
    ASSERT_TRUE(fileMakeUniqueName(L"base", a));
    ASSERT_TRUE(fileMakeUniqueName(L"base", b));
    std::wstring prefix = L"base-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    ASSERT_EQ(0u, a.str().find(prefix));
    // The counter's start depends on how many names were made before, so the test reads the number
    // from the first name and expects the next one from the second.
    unsigned n = std::stoul(a.str().substr(prefix.size()));
    EXPECT_EQ(prefix + std::to_wstring(n + 1), b.str());

    uint32_t id1 = FileIFC::instance().nextDeviceId();
    uint32_t id2 = FileIFC::instance().nextDeviceId();
    EXPECT_NE(0u, id1);
    // Ids step by 47 and wrap at 1085801, so 1085800 would be followed by 46.
    EXPECT_EQ((id1 + 47) % 1085801, id2);
}

TEST_F(DeviceTableTest, CreateUniqueTriesNumberedNames) {
    FakeDevice dev(L"u");
    ASSERT_TRUE(attach(&dev, L"zuniq", 1));
    // The number goes before the extension, so a.txt leads to a_3.txt. The dot in "d.x/b" belongs
    // to the folder, so that file has no extension and the number goes at the end: b_2.
    dev.existing = {L"a.txt", L"a_1.txt", L"a_2.txt", L"d.x/b", L"d.x/b_1"};
    File* f = fileCreateUnique(L"zuniq:a.txt");
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ(L"zuniq:a_3.txt", f->getPath());
    fileClose(f);
    f = fileCreateUnique(L"zuniq:d.x/b");
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ(L"zuniq:d.x/b_2", f->getPath());
    fileClose(f);

    dev.existing.insert(L"c.txt");
    // c.txt and c_1 to c_98 make 99 taken names, which is every name tried. The call gives up
    // after 99 opens, the last one for c_98.txt.
    for (int i = 1; i <= 98; ++i)
        dev.existing.insert(L"c_" + std::to_wstring(i) + L".txt");
    dev.calls.clear();
    EXPECT_EQ(nullptr, fileCreateUnique(L"zuniq:c.txt"));
    EXPECT_EQ(ERR_UNIQUE_FILE_FAILED, lastErrorCode());
    EXPECT_EQ(99u, dev.calls.size());
    EXPECT_EQ(L"u.open:c_98.txt", dev.calls.back());
    // Both files opened above were closed again, and the failed attempts must not have raised the
    // counter.
    EXPECT_EQ(0, dev.m_info.ref_count);
}

TEST_F(DeviceTableTest, CreateDirectoriesSkipsDriveShareAndDevicePrefix) {
    // Attached under a name like any other, but the FILEDEV_NATIVE flag makes it receive the paths
    // that have no device prefix.
    FakeDevice native(L"n", FILEDEV_NATIVE);
    FakeDevice named(L"d");
    ASSERT_TRUE(attach(&native, L"zznative", 1000));
    ASSERT_TRUE(attach(&named, L"zdirs", 1));
    // Each level is created from the outside in, and the levels above the last keep their
    // separator: "a/b" gives "a/" and then "a/b". The drive row starts with a request for "C:\"
    // itself, while server and share are left out, also in the "\\?\UNC\" form.
    const struct {
        const wchar_t* path;
        std::vector<std::wstring> created;
    } rows[] = {
        {L"zdirs:a/b", {L"d.mkdir:a/", L"d.mkdir:a/b"}},
        {L"C:\\x\\y\\", {L"n.mkdir:C:\\", L"n.mkdir:C:\\x\\", L"n.mkdir:C:\\x\\y\\"}},
        // Found: a network path tried to create its server and share and failed.
        {L"\\\\srv\\share\\p\\q", {L"n.mkdir:\\\\srv\\share\\p\\", L"n.mkdir:\\\\srv\\share\\p\\q"}},
        {L"\\\\?\\UNC\\srv\\share\\r", {L"n.mkdir:\\\\?\\UNC\\srv\\share\\r"}},
    };
    for (const auto& r : rows) {
        FakeDevice::allCalls().clear();
        ASSERT_TRUE(fileCreateDirectories(r.path));
        std::vector<std::wstring> created;
        for (const std::wstring& c : FakeDevice::allCalls()) {
            // Only mkdir entries count, so other requests made along the way do not matter.
            if (c.find(L".mkdir:") != std::wstring::npos)
                created.push_back(c);
        }
        EXPECT_EQ(r.created, created) << ::testing::PrintToString(std::wstring(r.path));
    }
}

TEST_F(DeviceTableTest, NativePathsNeedANativeDevice) {
    FileRequest r;
    r.fullPath = L"C:\\x";
    ASSERT_TRUE(FileIFC::parsePath(r));
    // A native device left in the table would serve this path and hide the error, so the test is
    // skipped then.
    if (FileIFC::instance().resolve(r))
        GTEST_SKIP() << "a native device is attached by another test";
    EXPECT_FALSE(fileGetAttributes(L"C:\\x", nullptr));
    EXPECT_EQ(ERR_NO_ROOT_DEVICE, lastErrorCode());
}

TEST_F(DeviceTableTest, PathKeysCompareWholeAndByPrefix) {
    FakeDevice dev(L"k");
    ASSERT_TRUE(attach(&dev, L"zkey", 1));
    EXPECT_TRUE(filePathsEqual(L"zkey:Dir/A.txt", L"ZKEY:dir/a.TXT"));
    // The first key is a true prefix of the second, so this fails only if the whole keys are
    // compared.
    EXPECT_FALSE(filePathsEqual(L"zkey:dir/a.txt", L"zkey:dir/a.txt2"));
    EXPECT_TRUE(filePathStartsWith(L"zkey:Dir/A.txt", L"zkey:dir/"));
    // The folder without its separator is shorter than the prefix and does not count as lying
    // inside it.
    EXPECT_FALSE(filePathStartsWith(L"zkey:dir", L"zkey:dir/"));
}

TEST_F(DeviceTableTest, MoveDispatchesLocalPathsOfOneDevice) {
    FakeDevice dev(L"m");
    ASSERT_TRUE(attach(&dev, L"zmove", 1));
    ASSERT_TRUE(fileMove(L"zmove:a/b.txt", L"zmove:c.txt"));
    // The device sees local paths only; the "zmove:" prefix is removed from both source and
    // target.
    EXPECT_EQ(L"move a/b.txt -> c.txt", dev.calls.back());
    FakeDevice other(L"o");
    ASSERT_TRUE(attach(&other, L"zother", 1));
    dev.existing.insert(L"f");
    EXPECT_FALSE(fileMove(L"zmove:f", L"zother:f"));
    EXPECT_EQ(ERR_MOVE_FILE_ACROSS_DEVICES, lastErrorCode());
    // The refusal comes before any change, so the source is still there.
    EXPECT_EQ(1u, dev.existing.count(L"f"));
}

// Holds every attribute call inside the device until `inside` calls are in at once, or the
// gate is opened, or it gives up; answers whether the gate opened.
class GateDevice : public FakeDevice {
public:
    explicit GateDevice(long inside) : FakeDevice(L"gate"), m_wanted(inside) {}
    ~GateDevice() override {
        CloseHandle(m_open);
        CloseHandle(m_entered);
    }

    void open() { SetEvent(m_open); }
    bool waitUntilEntered() { return WaitForSingleObject(m_entered, 10000) == WAIT_OBJECT_0; }

    // Does not call record, so the unguarded call lists are not touched from several threads. Each
    // caller counts itself in; with 3 wanted, the third opens the gate and all three return true.
    // A caller left alone gives up after 10 seconds and returns false.
    bool getAttributes(FileRequest&, FileInfo*) override {
        SetEvent(m_entered);
        if (InterlockedIncrement(&m_inside) == m_wanted)
            open();
        bool opened = WaitForSingleObject(m_open, 10000) == WAIT_OBJECT_0;
        InterlockedDecrement(&m_inside);
        return opened;
    }

private:
    const long m_wanted;
    volatile long m_inside = 0;
    // Manual reset: once set, the event stays set, so it releases all waiting callers and any that
    // arrive later.
    HANDLE m_open = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

// Input and result of one thread. The thread writes into it, so it must stay alive until the
// thread has been waited for.
struct GateCall {
    const wchar_t* path;
    bool answer = false;
};

DWORD WINAPI callGate(void* data) {
    GateCall* call = static_cast<GateCall*>(data);
    call->answer = fileGetAttributes(call->path, nullptr);
    return 0;
}

// Runs on its own thread because the detach is expected to block while a call is inside the
// device.
DWORD WINAPI detachHeld(void*) {
    fileDetachDevice(L"zheld");
    return 0;
}

// A load reads its files on several threads: their operations run at once, not one after
// another behind the device table, and a device is detached only once none runs on it.
TEST_F(DeviceTableTest, OperationsOfSeveralThreadsRunAtOnce) {
    // Three calls are needed to open the gate. If the table let them in one at a time, the count
    // would never pass 1 and every call would time out with false.
    GateDevice gate(3);
    ASSERT_TRUE(attach(&gate, L"zgate", 1));
    GateCall calls[3] = {{L"zgate:a"}, {L"zgate:b"}, {L"zgate:c"}};
    HANDLE threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = CreateThread(nullptr, 0, &callGate, &calls[i], 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, threads, TRUE, 30000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(calls[i].answer) << "call " << i << " never met the others inside the device";
        CloseHandle(threads[i]);
    }

    // One call held inside the device: the detach waits for it.
    GateDevice held(2);
    ASSERT_TRUE(attach(&held, L"zheld", 1));
    GateCall inside{L"zheld:a"};
    HANDLE caller = CreateThread(nullptr, 0, &callGate, &inside, 0, nullptr);
    // Without this wait the detach could run before the call has entered the device, and nothing
    // would hold it back.
    ASSERT_TRUE(held.waitUntilEntered());
    forget(L"zheld");
    HANDLE detacher = CreateThread(nullptr, 0, &detachHeld, nullptr, 0, nullptr);
    // Still waiting after 200 ms is the expected result: the call inside has not returned yet.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(detacher, 200))
        << "the device was detached while an operation ran on it";
    held.open();
    HANDLE both[] = {caller, detacher};
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 30000));
    EXPECT_TRUE(inside.answer);
    // Once both threads have ended, the name is gone from the table and the path fails.
    EXPECT_FALSE(fileGetAttributes(L"zheld:a", nullptr));
    CloseHandle(caller);
    CloseHandle(detacher);
}

} // namespace
