/*
 * Runs the disk device against real files in a temporary folder and compares what it reports with
 * what the Windows API sees. The fixture attaches three devices, so a test can write through one,
 * read the result natively, and try the same folder through the read-only one. Tests that need a
 * further device attach it locally and detach it before it goes out of scope. The last tests need
 * no folder: they check how Win32 error codes map to exception classes and how attributes become
 * file flags.
 */
#include "support/TempFolder.h"
#include "zem/base/Error.h"
#include "zem/base/Exception.h"
#include "zem/files/FileBuffer.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIFC.h"
#include "zem/files/FileIO.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>
#include <windows.h>

using namespace zem;

namespace {

using zemtest::readNativeFile;
using zemtest::writeNativeFile;

// A fresh folder in the temporary directory with a disk device rooted in it ("zd:"), a
// read-only one on the same folder ("zdro:") and a native-path device.
class DiskDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = zemtest::makeTempFolder(L"disk");
        ASSERT_FALSE(m_dir.empty());
        m_device.reset(new FileDeviceWin32(m_dir.c_str()));
        m_readOnly.reset(new FileDeviceWin32(m_dir.c_str(), FILEDEV_READ_ONLY));
        // No root folder here: this device takes complete native paths, which the hash and
        // cross-volume tests pass in.
        m_native.reset(new FileDeviceWin32(nullptr, FILEDEV_NATIVE));
        ASSERT_TRUE(fileAttachDevice(m_device.get(), L"zd", 200));
        ASSERT_TRUE(fileAttachDevice(m_readOnly.get(), L"zdro", 200));
        ASSERT_TRUE(fileAttachDevice(m_native.get(), L"__zwinfs", 256));
    }
    // Detaching comes first, so that the table no longer points to the devices when they are
    // destroyed. The folder goes last, after they have been released.
    void TearDown() override {
        fileDetachDevice(L"zd");
        fileDetachDevice(L"zdro");
        fileDetachDevice(L"__zwinfs");
        // Each open file counts once, so a value other than zero means that a test left one open.
        EXPECT_EQ(0, m_device->getInfo().ref_count);
        EXPECT_EQ(0, m_native->getInfo().ref_count);
        m_device.reset();
        m_readOnly.reset();
        m_native.reset();
        zemtest::removeTree(m_dir);
    }
    // Plain joining is enough because m_dir ends in a backslash; the local part must not begin
    // with one.
    std::wstring native(const std::wstring& local) const { return m_dir + local; }

    std::wstring m_dir; // ends in a backslash
    std::unique_ptr<FileDeviceWin32> m_device;
    std::unique_ptr<FileDeviceWin32> m_readOnly;
    std::unique_ptr<FileDeviceWin32> m_native;
};

// Returns false if the open fails or fewer bytes than requested are taken. The file is closed in
// either case before the result is judged, so the caller can read it back natively at once.
bool writeText(const wchar_t* path, uint32_t mode, const std::string& text) {
    File* f = fileOpen(path, mode);
    if (!f)
        return false;
    uint32_t n = f->write(text.data(), static_cast<uint32_t>(text.size()));
    fileClose(f);
    return n == text.size();
}

TEST_F(DiskDeviceTest, WritesReadsAndListsRealFiles) {
    ASSERT_TRUE(fileCreateDirectories(L"zd:sub/deeper"));
    ASSERT_TRUE(writeText(L"zd:sub/deeper/a.txt", FILE_MODE_WRITE, "hello"));
    EXPECT_EQ("hello", readNativeFile(native(L"sub\\deeper\\a.txt")));
    File* f = fileOpen(L"zd:sub\\deeper\\a.txt", FILE_MODE_READ);
    ASSERT_NE(nullptr, f);
    // The file keeps the path as the caller wrote it, backslashes included, and not the native
    // one.
    EXPECT_STREQ(L"zd:sub\\deeper\\a.txt", f->getPath());
    char buf[16] = {};
    EXPECT_EQ(5u, f->read(buf, sizeof buf));
    EXPECT_STREQ("hello", buf);
    EXPECT_EQ(1, m_device->getInfo().ref_count);
    fileClose(f);

    FileInfo info;
    ASSERT_TRUE(fileGetAttributes(L"zd:sub/deeper/a.txt", &info));
    EXPECT_EQ(5u, info.size);
    EXPECT_STREQ(L"a.txt", info.name);
    // The archive bit is masked out because the system sets it on its own for new files.
    EXPECT_EQ(FileInfo::VALID | FileInfo::WRITABLE, info.flags & ~uint32_t(FileInfo::ARCHIVE));
    ASSERT_TRUE(fileGetAttributes(L"zd:sub/deeper/", &info));
    // The slash at the end of the path is ignored: the name is still the last folder, not an empty
    // string.
    EXPECT_STREQ(L"deeper", info.name);
    EXPECT_EQ(FileInfo::DIRECTORY | FileInfo::DIRECTORY_ENTRY | FileInfo::VALID | FileInfo::WRITABLE,
              info.flags & ~uint32_t(FileInfo::ARCHIVE));
    EXPECT_TRUE(fileIsDirectory(L"zd:sub"));
    EXPECT_FALSE(fileIsDirectory(L"zd:sub/deeper/a.txt"));
}

TEST_F(DiskDeviceTest, EmptyListingEndsWithoutAnError) {
    ASSERT_TRUE(fileCreateDirectory(L"zd:empty"));
    Directory* d = fileOpenDirectory(L"zd:empty");
    ASSERT_NE(nullptr, d);
    std::vector<std::wstring> names;
    // The second pass shows that rewind starts the listing over. The names are cleared each time,
    // so the comparison after the loop sees the second pass alone.
    for (int pass = 0; pass < 2; ++pass) {
        names.clear();
        while (const FileInfo* e = d->next())
            names.push_back(e->name);
        // A null from next() also marks the plain end of the list; only the error code tells that
        // apart from a failure.
        EXPECT_EQ(0u, lastErrorCode());
        EXPECT_TRUE(d->rewind());
    }
    std::vector<std::wstring> expected = {L".", L".."};
    EXPECT_EQ(expected, names);
    EXPECT_TRUE(fileCloseDirectory(d));
    // A missing folder is reported as a missing path, unlike a missing file, which gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(nullptr, fileOpenDirectory(L"zd:nothing-here"));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_PATH_NOT_FOUND), lastErrorCode());
}

// Result of one open: "-<code>" on failure, else "ok" once "new" was written (unless reading).
std::string openOutcome(const wchar_t* path, uint32_t mode) {
    File* f = fileOpen(path, mode);
    if (!f)
        return "-" + std::to_string(lastErrorCode());
    // Closing before the return matters, because the callers read the file natively straight
    // afterwards.
    if (mode != FILE_MODE_READ)
        f->write("new", 3);
    fileClose(f);
    return "ok";
}

TEST_F(DiskDeviceTest, OpenModesOnExistingAndMissingFiles) {
    // The test writes "new" over "old-content". Mode 3 keeps the rest of the file and gives
    // "new-content", mode 2 adds at the end, and modes 1 and 4 empty it first. Failures show the
    // Win32 code: -2 for a missing file, -80 for one that exists.
    const struct {
        uint32_t mode;
        const char* existing; // content afterwards, or the failure
        const char* missing;
    } rows[] = {
        {0, "old-content", "-2"},  {1, "new", "new"}, {2, "old-contentnew", "new"},
        {3, "new-content", "new"}, {4, "new", "new"}, {5, "-80", "new"},
        {6, "-80", "new"},
    };
    // Once with buffering and once without, since both kinds of file must leave the same bytes on
    // disk.
    for (const wchar_t* prefix : {L"zd:", L"zd[nb]:"}) {
        for (const auto& r : rows) {
            // Set up again for every row, because the row before may have changed e.txt and
            // created m.txt.
            writeNativeFile(native(L"e.txt"), "old-content");
            DeleteFileW(native(L"m.txt").c_str());
            std::wstring e = std::wstring(prefix) + L"e.txt";
            std::wstring m = std::wstring(prefix) + L"m.txt";
            std::string got = openOutcome(e.c_str(), r.mode);
            std::string existing = got == "ok" ? readNativeFile(native(L"e.txt")) : got;
            got = openOutcome(m.c_str(), r.mode);
            std::string missing = got == "ok" ? readNativeFile(native(L"m.txt")) : got;
            EXPECT_EQ(r.existing, existing)
                << "mode " << r.mode << " on an existing file via " << ::testing::PrintToString(std::wstring(prefix));
            EXPECT_EQ(r.missing, missing)
                << "mode " << r.mode << " on a missing file via " << ::testing::PrintToString(std::wstring(prefix));
        }
    }
}

// A file of 4 GiB and more, made sparse so that it takes no room; true when it was made.
bool makeHugeFile(const std::wstring& path, LONGLONG size) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    DWORD returned = 0;
    // The result is not checked: if the file cannot be made sparse, the steps below still give it
    // the right size.
    DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    bool made = WriteFile(handle, "head\n", 5, &written, nullptr) && written == 5;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the pointer past the end and setting the end there gives the file its size without
    // writing the bytes between.
    made = made && SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
    CloseHandle(handle);
    return made;
}

// Caught: a file of 4 GiB and 10 bytes opened as its first 10 bytes (the size's low half), and
// saving what was read cut the file down to them. Such a file is refused by every open that
// reads it; one that empties it or only appends to it may open it.
TEST_F(DiskDeviceTest, AFileTooLargeForThirtyTwoBitSizesIsRefusedToEveryOpenThatReadsIt) {
    // 0x10000000A is 4 GiB and 10 bytes, whose low 32 bits are just 10. The limit lies at the top
    // of the 32-bit range: 0xFFFFFFFE opens for reading, and 0xFFFFFFFF is already refused.
    const struct {
        LONGLONG size;
        uint32_t mode;
        bool opens;
    } rows[] = {
        {0x10000000All, FILE_MODE_READ, false},       {0x10000000All, FILE_MODE_APPEND, true},
        {0x10000000All, FILE_MODE_READ_WRITE, false}, {0xFFFFFFFFll, FILE_MODE_READ, false},
        {0xFFFFFFFEll, FILE_MODE_READ, true},         {0x10000000All, FILE_MODE_WRITE, true},
        {0x10000000All, FILE_MODE_READ_WRITE_TRUNCATE, true},
    };
    const std::string refused = "-" + std::to_string(ERR_FILE_TOO_LARGE);
    for (const wchar_t* prefix : {L"zd:", L"zd[nb]:"}) {
        for (const auto& r : rows) {
            // Made anew for each row, since the modes that open it append to it or empty it.
            ASSERT_TRUE(makeHugeFile(native(L"huge.txt"), r.size));
            EXPECT_EQ(r.opens ? "ok" : refused, openOutcome((std::wstring(prefix) + L"huge.txt").c_str(), r.mode))
                << "mode " << r.mode << ", size " << r.size << " via " << ::testing::PrintToString(std::wstring(prefix));
            DeleteFileW(native(L"huge.txt").c_str());
        }
    }
}

TEST_F(DiskDeviceTest, BufferingFollowsTheDeviceParameter) {
    // The parameter nb turns buffering off, so the open returns the plain disk file and not the
    // buffer around it.
    File* f = fileOpen(L"zd[nb]:x.txt", FILE_MODE_WRITE);
    ASSERT_NE(nullptr, f);
    EXPECT_NE(nullptr, dynamic_cast<FileWin32*>(f));
    char c;
    EXPECT_EQ(0u, f->read(&c, 1)); // write only: CREATE_ALWAYS, GENERIC_WRITE
    fileClose(f);

    f = fileOpen(L"zd:x.txt", FILE_MODE_WRITE);
    FileBuffer* b = dynamic_cast<FileBuffer*>(f);
    ASSERT_NE(nullptr, b);
    // Without a parameter the buffer has 32768 bytes; a number in the brackets replaces that size,
    // as with 65536 below.
    EXPECT_EQ(32768u, b->getBufferSize());
    fileClose(f);

    f = fileOpen(L"zd[65536]:x.txt", FILE_MODE_READ);
    b = dynamic_cast<FileBuffer*>(f);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(65536u, b->getBufferSize());
    fileClose(f);

    // A size of zero is refused and not taken as "no buffer", which is spelled nb.
    EXPECT_EQ(nullptr, fileOpen(L"zd[0]:x.txt", FILE_MODE_READ));
    EXPECT_EQ(ERR_WRONG_DEVICE_PARAMETER, lastErrorCode());
    // One past the last mode, 6, in the table of open modes above.
    EXPECT_EQ(nullptr, fileOpen(L"zd:x.txt", 7));
    EXPECT_EQ(ERR_OPERATION_NOT_SUPPORTED, lastErrorCode());
}

TEST_F(DiskDeviceTest, MissingRootIsCreatedOnWriteWhenAsked) {
    // Two levels are missing, so creating the root has to make "later" before "inside".
    std::wstring root = native(L"later\\inside");
    FileDeviceWin32 lazy(root.c_str());
    ASSERT_TRUE(fileAttachDevice(&lazy, L"zlazy", 1));
    EXPECT_EQ(nullptr, fileOpen(L"zlazy:f.txt", FILE_MODE_WRITE));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_PATH_NOT_FOUND), lastErrorCode());
    EXPECT_EQ(nullptr, fileOpen(L"zlazy:f.txt", FILE_MODE_READ));
    lazy.setCreateRootOnWrite(true);
    EXPECT_EQ(nullptr, fileOpen(L"zlazy:f.txt", FILE_MODE_READ)); // reading never creates
    // Checks the outer folder, to show that none of the refused opens left even a part of the root
    // behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(native(L"later").c_str()));
    ASSERT_TRUE(writeText(L"zlazy:f.txt", FILE_MODE_WRITE, "made"));
    EXPECT_EQ("made", readNativeFile(native(L"later\\inside\\f.txt")));
    // The device is a local object and must leave the table before it is destroyed.
    fileDetachDevice(L"zlazy");
    EXPECT_EQ(0, lazy.getInfo().ref_count);
}

TEST_F(DiskDeviceTest, LongPathPrefixOnlyOnAbsoluteFoldedPaths) {
    FileDeviceWin32 bare(nullptr);
    WorkString out;
    // 3 characters of drive and 256 letters make 259, the longest path that fits MAX_PATH with its
    // closing null. One more letter brings in the prefix.
    std::wstring p259 = L"C:\\" + std::wstring(256, L'a');
    bare.buildNativePath(p259.c_str(), out, false);
    EXPECT_EQ(p259, out.str());
    std::wstring p260 = p259 + L"b";
    bare.buildNativePath(p260.c_str(), out, false);
    EXPECT_EQ(L"\\\\?\\" + p260, out.str());
    // "\\server\share\" has 15 characters, so 245 letters bring the path to exactly 260.
    std::wstring unc = L"\\\\server\\share\\" + std::wstring(260 - 15, L'u');
    ASSERT_EQ(260u, unc.size());
    bare.buildNativePath(unc.c_str(), out, false);
    // On a network path the two leading backslashes are replaced by "\\?\UNC\" and not kept after
    // it. The expected start is 21 characters long: 8 for that prefix, 7 for "server\" and 6 for
    // "share\".
    EXPECT_EQ(L"\\\\?\\UNC\\server\\share\\", out.str().substr(0, 21));
    // '/' and ".." are folded before the prefix switches the system's folding off.
    std::wstring dotted = L"C:/x/../" + std::wstring(260, L'c');
    bare.buildNativePath(dotted.c_str(), out, false);
    EXPECT_EQ(L"\\\\?\\C:\\" + std::wstring(260, L'c'), out.str());
}

TEST_F(DiskDeviceTest, DeepFoldersBeyondTheShortPathLimit) {
    std::wstring local;
    // Twelve folders of 30 letters and a slash make 372 characters, well past the limit even
    // before the temporary folder is added.
    for (int i = 0; i < 12; ++i)
        local += std::wstring(30, static_cast<wchar_t>(L'a' + i)) + L"/";
    ASSERT_GT(m_dir.size() + local.size(), 300u);
    ASSERT_TRUE(fileCreateDirectories((L"zd:" + local).c_str())) << lastErrorCode();
    std::wstring file = L"zd:" + local + L"f.txt";
    ASSERT_TRUE(writeText(file.c_str(), FILE_MODE_WRITE, "deep"));
    FileInfo info;
    ASSERT_TRUE(fileGetAttributes(file.c_str(), &info));
    EXPECT_EQ(4u, info.size);
    WorkString full;
    ASSERT_TRUE(fileGetFullPath(file.c_str(), full));
    // The prefix is needed to reach the file but is an inner detail, so callers must not get it
    // back.
    EXPECT_NE(0, wcsncmp(full.c_str(), L"\\\\?\\", 4)); // full paths come back without the prefix
    EXPECT_TRUE(fileDelete(file.c_str()));
}

TEST_F(DiskDeviceTest, DeleteMoveAndRemoveWithTheirErrors) {
    ASSERT_TRUE(writeText(L"zd:a.txt", FILE_MODE_WRITE, "A"));
    ASSERT_TRUE(writeText(L"zd:b.txt", FILE_MODE_WRITE, "B"));
    ASSERT_TRUE(fileCreateDirectory(L"zd:dir"));

    // A move never replaces an existing target; the content check below shows that b.txt was left
    // as it was.
    EXPECT_FALSE(fileMove(L"zd:a.txt", L"zd:b.txt"));
    uint32_t code = lastErrorCode();
    // The system may report either code for a taken name, so both are accepted.
    EXPECT_TRUE(code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) << code;
    EXPECT_EQ("B", readNativeFile(native(L"b.txt")));
    ASSERT_TRUE(fileMove(L"zd:a.txt", L"zd:dir/moved.txt"));
    EXPECT_EQ("A", readNativeFile(native(L"dir\\moved.txt")));
    EXPECT_EQ("<missing>", readNativeFile(native(L"a.txt")));

    // The source vanished before the move.
    EXPECT_FALSE(fileMove(L"zd:a.txt", L"zd:c.txt"));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), lastErrorCode());
    EXPECT_FALSE(fileDelete(L"zd:a.txt"));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), lastErrorCode());
    // Parameter 1 is the path as the caller gave it, with its device prefix, and not the native
    // path.
    EXPECT_EQ(L"zd:a.txt", currentError().params.get(1));

    EXPECT_FALSE(fileRemoveDirectory(L"zd:dir"));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_DIR_NOT_EMPTY), lastErrorCode());
    EXPECT_EQ("A", readNativeFile(native(L"dir\\moved.txt")));
    EXPECT_TRUE(fileDelete(L"zd:dir/moved.txt"));
    EXPECT_TRUE(fileRemoveDirectory(L"zd:dir"));
    EXPECT_FALSE(fileIsDirectory(L"zd:dir"));
}

TEST_F(DiskDeviceTest, ReadOnlyFilesAndDevicesChangeNothing) {
    ASSERT_TRUE(writeText(L"zd:ro.txt", FILE_MODE_WRITE, "keep"));
    FileAttributeChange makeReadOnly;
    // There is no read-only flag in FileInfo; taking WRITABLE away is what sets the system's
    // read-only attribute.
    makeReadOnly.clearMask = FileInfo::WRITABLE;
    ASSERT_TRUE(fileSetAttributes(L"zd:ro.txt", makeReadOnly));
    FileInfo info;
    ASSERT_TRUE(fileGetAttributes(L"zd:ro.txt", &info));
    EXPECT_EQ(0u, info.flags & FileInfo::WRITABLE);

    // Covers every mode that writes, including those that only append or that empty the file.
    for (uint32_t mode = FILE_MODE_WRITE; mode <= FILE_MODE_WRITE_NEW; ++mode) {
        File* f = fileOpen(L"zd:ro.txt", mode);
        EXPECT_EQ(nullptr, f) << "mode " << mode;
        // Closes a file that was opened against expectation, so that the failure does not also
        // leave the open count wrong and the folder locked.
        if (f)
            fileClose(f);
        uint32_t code = lastErrorCode();
        // The modes from 5 on demand a new file, so the system may complain that the file exists
        // before it looks at the attribute.
        EXPECT_TRUE(code == ERROR_ACCESS_DENIED || (mode >= 5 && code == ERROR_FILE_EXISTS)) << code;
    }
    EXPECT_FALSE(fileDelete(L"zd:ro.txt"));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_ACCESS_DENIED), lastErrorCode());
    EXPECT_EQ("keep", readNativeFile(native(L"ro.txt")));

    // The read-only device refuses before touching the disk.
    EXPECT_EQ(nullptr, fileOpen(L"zdro:new.txt", FILE_MODE_WRITE));
    EXPECT_EQ(ERR_DEVICE_READ_ONLY, lastErrorCode());
    EXPECT_EQ("<missing>", readNativeFile(native(L"new.txt")));
    EXPECT_FALSE(fileCreateDirectory(L"zdro:newdir"));
    EXPECT_EQ(ERR_DEVICE_READ_ONLY, lastErrorCode());
    // Asked through the writable device, which shares the folder, to see whether anything was
    // really created.
    EXPECT_FALSE(fileIsDirectory(L"zd:newdir"));
    ASSERT_TRUE(fileGetAttributes(L"zdro:ro.txt", &info)); // reading still works

    // Lifts the protection again; the delete that was denied above now succeeds.
    ASSERT_TRUE(fileMakeWritable(L"zd:ro.txt"));
    ASSERT_TRUE(fileGetAttributes(L"zd:ro.txt", &info));
    EXPECT_NE(0u, info.flags & FileInfo::WRITABLE);
    EXPECT_TRUE(fileDelete(L"zd:ro.txt"));
}

TEST_F(DiskDeviceTest, AttributeChanges) {
    ASSERT_TRUE(writeText(L"zd:f.txt", FILE_MODE_WRITE, "x"));
    std::wstring path = native(L"f.txt");
    FileAttributeChange hide;
    hide.setMask = FileInfo::HIDDEN | FileInfo::ARCHIVE;
    hide.clearMask = FileInfo::WRITABLE;
    ASSERT_TRUE(fileSetAttributes(L"zd:f.txt", hide));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
              GetFileAttributesW(path.c_str()));

    FileAttributeChange normal;
    // With 0x1 in the set mask the file ends up plain, although HIDDEN and SYSTEM are asked for in
    // the same call.
    normal.setMask = 0x1 | FileInfo::HIDDEN | FileInfo::SYSTEM;
    ASSERT_TRUE(fileSetAttributes(L"zd:f.txt", normal));
    // Wine reports every plain file as ARCHIVE, whatever was set.
    DWORD plain = GetFileAttributesW(path.c_str()) & ~DWORD(FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(plain == 0 || plain == FILE_ATTRIBUTE_NORMAL) << plain;

    // Turns a full set of wanted flags into a change: the given flags, with 0x80 added, are set,
    // and the clear mask takes SYSTEM, ARCHIVE, DIRECTORY_ENTRY and VALID, which were not given.
    FileAttributeChange fromFlags = FileAttributeChange::fromFlags(FileInfo::HIDDEN | FileInfo::WRITABLE);
    EXPECT_EQ(FileInfo::HIDDEN | FileInfo::WRITABLE | 0x80, fromFlags.setMask);
    EXPECT_EQ(FileInfo::SYSTEM | FileInfo::ARCHIVE | FileInfo::DIRECTORY_ENTRY | FileInfo::VALID, fromFlags.clearMask);
    ASSERT_TRUE(fileSetAttributes(L"zd:f.txt", fromFlags));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_HIDDEN), GetFileAttributesW(path.c_str()) & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));

    // A missing file must give an error and not be created by the attribute change.
    EXPECT_FALSE(fileSetAttributes(L"zd:gone.txt", hide));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), lastErrorCode());
}

TEST_F(DiskDeviceTest, PathKeysAndHashes) {
    ASSERT_TRUE(fileCreateDirectory(L"zd:Dir"));
    // The two spellings differ in case and in the backslash at the end; the key must remove both
    // differences, so 32-bit and 64-bit hashes agree.
    std::wstring upper = native(L"Dir\\");
    std::wstring lower = native(L"dir");
    for (auto& ch : lower)
        ch = towlower(ch);
    uint32_t h1 = fileGetPathHash(upper.c_str(), nullptr);
    // Rules out the failure value, since two failed hashes would also be equal to each other.
    EXPECT_NE(0xFFFFFFFFu, h1);
    EXPECT_EQ(h1, fileGetPathHash(lower.c_str(), nullptr));
    EXPECT_EQ(fileGetPathHash64(upper.c_str(), nullptr), fileGetPathHash64(lower.c_str(), nullptr));

    // Found: keys without the device root made user:a and root:a the same file.
    std::wstring otherRoot = native(L"Dir");
    FileDeviceWin32 other(otherRoot.c_str());
    ASSERT_TRUE(fileAttachDevice(&other, L"zd2", 1));
    EXPECT_FALSE(filePathsEqual(L"zd:a.txt", L"zd2:a.txt"));
    // The second device has its root in Dir, so both paths lead to the same file on disk. Keys are
    // built from the full native path, so the device name plays no part in them.
    EXPECT_TRUE(filePathsEqual(L"zd:Dir/a.txt", L"zd2:A.TXT"));
    EXPECT_TRUE(filePathsEqual(L"zd:x/A.txt", L"ZD:X\\a.txt"));
    // The prefix test uses the same keys, so it also works between two devices whose roots lie
    // inside each other.
    EXPECT_TRUE(filePathStartsWith(L"zd2:a.txt", L"zd:dir\\"));
    fileDetachDevice(L"zd2");
}

TEST_F(DiskDeviceTest, MovesAcrossVolumesAreRefused) {
    ASSERT_TRUE(writeText(L"zd:f.txt", FILE_MODE_WRITE, "x"));
    ASSERT_TRUE(fileCreateDirectory(L"zd:d"));
    // Wine maps Z: to the Unix root; the temporary folder lives on C:.
    ASSERT_EQ(L'C', towupper(m_dir[0]));
    EXPECT_FALSE(fileMove(native(L"f.txt").c_str(), L"Z:\\tmp\\zem-never-f.txt"));
    EXPECT_EQ(ERR_MOVE_FILE_ACROSS_DEVICES, lastErrorCode());
    EXPECT_FALSE(fileMove(native(L"d").c_str(), L"Z:\\tmp\\zem-never-d"));
    // Files and folders have separate codes for this refusal.
    EXPECT_EQ(ERR_MOVE_DIR_ACROSS_DEVICES, lastErrorCode());
    EXPECT_EQ("x", readNativeFile(native(L"f.txt")));
}

TEST_F(DiskDeviceTest, AppendModeKeepsTheOldBytes) {
    // Found: a buffered append wrote the unread window head back onto the file's end.
    writeNativeFile(native(L"log.txt"), std::string(5000, 'o'));
    File* f = fileOpen(L"zd:log.txt", FILE_MODE_APPEND);
    ASSERT_NE(nullptr, f);
    // An append starts at the end of the file, so the position is 5000 before anything is written.
    EXPECT_EQ(5000u, f->tell());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(500u, f->write(std::string(500, static_cast<char>('a' + i % 26)).data(), 500));
    fileClose(f);
    std::string got = readNativeFile(native(L"log.txt"));
    ASSERT_EQ(55000u, got.size());
    EXPECT_EQ(std::string(5000, 'o'), got.substr(0, 5000));
    EXPECT_EQ(std::string(500, 'a'), got.substr(5000, 500));
    // The last block has i = 99, and 99 % 26 is 21, which is the letter v.
    EXPECT_EQ(std::string(500, 'v'), got.substr(54500));
}

// Tells whether a code raises exactly class E with the given message. Catching by reference would
// also accept a class derived from E, so typeid compares the real type. Another exception, or none
// at all, gives false.
template <class E> bool throwsAs(uint32_t code) {
    try {
        throwFileError(code, L"p");
    } catch (const E& e) {
        return typeid(e) == typeid(E) && e.message() == L"p";
    } catch (...) {
    }
    return false;
}

TEST(FileErrorMapTest, Win32CodesToExceptionClasses) {
    EXPECT_TRUE(throwsAs<FileNotFoundException>(2));
    EXPECT_TRUE(throwsAs<PathNotFoundException>(3));
    EXPECT_TRUE(throwsAs<PathNotFoundException>(15));
    EXPECT_TRUE(throwsAs<PathNotFoundException>(53));
    EXPECT_TRUE(throwsAs<PathNotFoundException>(1921));
    EXPECT_TRUE(throwsAs<FileAccessDeniedException>(5));
    EXPECT_TRUE(throwsAs<WriteFileException>(29));
    EXPECT_TRUE(throwsAs<ReadFileException>(30));
    EXPECT_TRUE(throwsAs<FileSharingViolationException>(32));
    EXPECT_TRUE(throwsAs<FileLockViolationException>(33));
    EXPECT_TRUE(throwsAs<FileEOFException>(38));
    EXPECT_TRUE(throwsAs<DiskIsFullException>(39));
    EXPECT_TRUE(throwsAs<DiskIsFullException>(112));
    EXPECT_TRUE(throwsAs<FileExistsException>(80));
    EXPECT_TRUE(throwsAs<FileExistsException>(183));
    EXPECT_TRUE(throwsAs<CreateFileException>(82));
    EXPECT_TRUE(throwsAs<PathSyntaxException>(123));
    EXPECT_TRUE(throwsAs<PathSyntaxException>(161));
    EXPECT_TRUE(throwsAs<PathSyntaxException>(206));
    EXPECT_TRUE(throwsAs<PathSyntaxException>(267));
    EXPECT_TRUE(throwsAs<FileNegativeSeekException>(131));
    EXPECT_TRUE(throwsAs<DirNotEmptyException>(145));
    EXPECT_TRUE(throwsAs<FileReadOnlyException>(6009));
    // Codes without a class of their own fall back to the base class. The exact type check matters
    // here, because a derived class would also be caught as FileException.
    EXPECT_TRUE(throwsAs<FileException>(0x20001005));
    EXPECT_TRUE(throwsAs<FileException>(87));
}

} // namespace

// Walks that must not enter links read the mark from every listing and attribute query.
TEST(FileInfoFlagsTest, ReparsePointsAreMarked) {
    const struct {
        DWORD attributes;
        uint32_t expected;
    } rows[] = {
        {FILE_ATTRIBUTE_DIRECTORY, zem::FileInfo::DIRECTORY | zem::FileInfo::DIRECTORY_ENTRY},
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
         zem::FileInfo::DIRECTORY | zem::FileInfo::DIRECTORY_ENTRY | zem::FileInfo::REPARSE_POINT},
        {FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_REPARSE_POINT, zem::FileInfo::WRITABLE | zem::FileInfo::REPARSE_POINT},
    };
    for (const auto& row : rows) {
        // VALID is removed before the comparison, so the rows list only the flags that depend on
        // the attributes.
        uint32_t flags = zem::fileInfoFlagsFromAttributes(row.attributes, false) & ~zem::FileInfo::VALID;
        uint32_t wanted = row.expected;
        // Folders count as writable too; this is added here so that the rows can leave it out.
        if (row.attributes & FILE_ATTRIBUTE_DIRECTORY)
            wanted |= zem::FileInfo::WRITABLE;
        EXPECT_EQ(wanted, flags) << "attributes " << row.attributes;
    }
}
