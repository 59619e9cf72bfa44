/*
 * Exercises the data objects for text, files, scalars and composites through their IDataObject
 * adapter, the way a clipboard or drop partner would call them. Small helpers build a format
 * description and a global memory block; a test passes them to SetData, or takes a block from
 * GetData and reads it back. Ownership is the thread through these tests: a medium passed with
 * TRUE belongs to the callee even when it is refused, and an adapter can outlive its object or,
 * after a handover, own it.
 */
#include "corvel/widgets/afDataObject.h"

#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDataObjectScalar.h"
#include "corvel/widgets/afDataObjectText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <shlobj.h>

using namespace corvel;

namespace {

// Describes the whole content (index -1) for no particular device. Tests that need a bad request
// copy this and change one field.
FORMATETC formatOf(uint16_t format, DWORD tymed = TYMED_HGLOBAL) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
}

// The caller owns the returned block until a SetData call with TRUE takes it. A movable block has
// to be locked to get a pointer, and GlobalSize may later report more than the size asked for.
HGLOBAL blockOf(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

// Counts how often a medium handed over is released (ReleaseStgMedium releases the
// owner instead of the block when one is set).
class ReleaseCounter : public IUnknown {
public:
    // The output is cleared before failing, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // No real reference count is kept, because the object lives on the stack. Release counts
    // upwards instead, so an extra Release by the code under test shows up as 2 and not as a
    // balanced count.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(++releases); }
    int releases = 0;
};

// Reads a global medium back as bytes and frees it.
std::vector<unsigned char> takeBytes(STGMEDIUM& medium) {
    // The size may include rounding by the allocator, so callers compare only the leading bytes or
    // stop at the zero. The bytes are copied before ReleaseStgMedium frees the block, after which
    // the same STGMEDIUM can be filled again.
    size_t size = GlobalSize(medium.hGlobal);
    std::vector<unsigned char> bytes(size);
    std::memcpy(bytes.data(), GlobalLock(medium.hGlobal), size);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return bytes;
}

TEST(DataObjectTest, ACompositeOffersItsPartsInOrderAndAnswersEither) {
    afDataObjectComposite composite;
    EXPECT_TRUE(composite.isEmpty());
    EXPECT_EQ(0, composite.getPreferredFormat(afDataObject::GET));
    composite.addPart(std::make_unique<afDataObjectText>(L"hello"), false);
    // The composite owns the part; the returned pointer only serves to ask for its format. The
    // second argument marks the part as the preferred one.
    auto* scalar =
        composite.addPart(std::make_unique<afDataObjectScalar<unsigned>>(L"CorvelTestScalar", 0xA1B2C3D4u), true);
    uint16_t scalarFormat = scalar->getFormat();
    ASSERT_NE(0, scalarFormat);
    EXPECT_EQ((std::vector<uint16_t>{CF_UNICODETEXT, scalarFormat}), composite.getFormats(afDataObject::GET));
    // The preferred format follows the flag and not the position: the scalar was added second and
    // still wins.
    EXPECT_EQ(scalarFormat, composite.getPreferredFormat(afDataObject::GET));
    EXPECT_FALSE(composite.isEmpty());

    IDataObject* adapter = composite.getAdapter();
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(S_OK, adapter->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC listed[3];
    ULONG fetched = 0;
    // Asking for three where two exist yields both and S_FALSE, with the real number in fetched.
    EXPECT_EQ(S_FALSE, formats->Next(3, listed, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ(CF_UNICODETEXT, listed[0].cfFormat);
    EXPECT_EQ(scalarFormat, listed[1].cfFormat);
    EXPECT_EQ(-1, listed[1].lindex);
    EXPECT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), listed[1].tymed);
    formats->Release();

    FORMATETC text = formatOf(CF_UNICODETEXT);
    STGMEDIUM medium{};
    ASSERT_EQ(S_OK, adapter->GetData(&text, &medium));
    std::vector<unsigned char> bytes = takeBytes(medium);
    // Building the string from a plain pointer relies on the object having written a closing zero
    // into the block.
    EXPECT_EQ(std::wstring(L"hello"), std::wstring(reinterpret_cast<const wchar_t*>(bytes.data())));

    FORMATETC value = formatOf(scalarFormat);
    ASSERT_EQ(S_OK, adapter->GetData(&value, &medium));
    bytes = takeBytes(medium);
    unsigned read = 0;
    std::memcpy(&read, bytes.data(), 4);
    EXPECT_EQ(0xA1B2C3D4u, read);
}

::testing::AssertionResult answers(HRESULT expected, IDataObject* adapter, FORMATETC* format, const char* what) {
    // Returning an AssertionResult lets a failing row of the table name its case and show both
    // codes in hexadecimal.
    HRESULT result = adapter->QueryGetData(format);
    if (result == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": 0x" << std::hex << result << " instead of 0x" << expected;
}

TEST(DataObjectTest, QueryGetDataChecksEachField) {
    afDataObjectText text(L"x");
    IDataObject* adapter = text.getAdapter();
    FORMATETC good = formatOf(CF_UNICODETEXT);
    FORMATETC index = good;
    index.lindex = 0;
    FORMATETC aspect = good;
    aspect.dwAspect = DVASPECT_ICON;
    FORMATETC other = formatOf(CF_HDROP);
    // Both the format and the medium are wrong here, and the expected answer is the format error,
    // so the format has to be judged before the medium.
    FORMATETC bitmap = formatOf(CF_BITMAP, TYMED_ISTREAM);
    struct Case {
        HRESULT expected;
        FORMATETC* format;
        const char* what;
    } cases[] = {{S_OK, &good, "good"},
                 {E_INVALIDARG, nullptr, "null"},
                 {DV_E_LINDEX, &index, "index"},
                 {DV_E_DVASPECT, &aspect, "aspect"},
                 {DV_E_FORMATETC, &other, "format not offered"},
                 {DV_E_FORMATETC, &bitmap, "bitmap not offered"}};
    for (const Case& c : cases)
        EXPECT_TRUE(answers(c.expected, adapter, c.format, c.what));

    STGMEDIUM medium{};
    EXPECT_EQ(E_INVALIDARG, adapter->GetData(nullptr, &medium));
    EXPECT_EQ(E_INVALIDARG, adapter->GetData(&good, nullptr));
    EXPECT_EQ(E_INVALIDARG, adapter->SetData(nullptr, &medium, FALSE));
    // A missing output pointer is answered with E_POINTER, while missing input arguments above
    // give E_INVALIDARG.
    EXPECT_EQ(E_POINTER, adapter->EnumFormatEtc(DATADIR_GET, nullptr));
    EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, adapter->DAdvise(&good, 0, nullptr, nullptr));
    EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, adapter->DUnadvise(0));
    EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, adapter->EnumDAdvise(nullptr));
    FORMATETC canonical{};
    // Filled with a non-null value so that the null check below proves the call cleared it.
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(&canonical);
    EXPECT_EQ(DATA_S_SAMEFORMATETC, adapter->GetCanonicalFormatEtc(&good, &canonical));
    EXPECT_EQ(nullptr, canonical.ptd);
    void* unknown = nullptr;
    EXPECT_EQ(S_OK, adapter->QueryInterface(IID_IDataObject, &unknown));
    // Gives back the reference that the successful QueryInterface added. The text object itself is
    // on the stack.
    adapter->Release();
    // The pointer still holds the adapter from the call before, so finding null afterwards shows
    // that a failed query overwrites it.
    EXPECT_EQ(E_NOINTERFACE, adapter->QueryInterface(IID_IEnumFORMATETC, &unknown));
    EXPECT_EQ(nullptr, unknown);
    EXPECT_EQ(E_POINTER, adapter->QueryInterface(IID_IUnknown, nullptr));
}

TEST(DataObjectTest, SetDataTakesTheTextBeforeTheZeroAndNeverReadsPastTheBlock) {
    afDataObjectText text;
    FORMATETC format = formatOf(CF_UNICODETEXT);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    // Six characters of two bytes, counting the literal's closing zero. Reading stops at the inner
    // zero, so "cd" is dropped.
    medium.hGlobal = blockOf(L"ab\0cd", 12);
    ASSERT_EQ(S_OK, text.getAdapter()->SetData(&format, &medium, TRUE));
    EXPECT_EQ(L"ab", text.getText());
    EXPECT_FALSE(text.isEmpty());

    // Caught: a block without a zero from another program was measured past its end.
    medium.tymed = TYMED_HGLOBAL;
    // Three characters and no zero. TRUE passes the block to the text object, so the test must not
    // free it.
    medium.hGlobal = blockOf(L"xyz", 6);
    // Has to be read before SetData, which takes the block away. Bytes gained by rounding are not
    // initialised, so the test checks only the first three characters and that the length stays
    // within the block.
    size_t capacity = GlobalSize(medium.hGlobal) / 2;
    ASSERT_EQ(S_OK, text.getAdapter()->SetData(&format, &medium, TRUE));
    EXPECT_EQ(L"xyz", text.getText().substr(0, 3));
    EXPECT_LE(text.getLength(), capacity);
}

// Covers one accepted and two refused calls. In each the medium is released once, so a caller that
// passed TRUE must not release it again after an error.
TEST(DataObjectTest, AMediumHandedOverIsReleasedExactlyOnce) {
    afDataObjectText text;
    struct Case {
        const char* what;
        uint16_t format;
        DWORD tymed;
        HRESULT expected;
    } cases[] = {{"stored", CF_UNICODETEXT, TYMED_HGLOBAL, S_OK},
                 {"format refused", CF_HDROP, TYMED_HGLOBAL, DV_E_FORMATETC},
                 {"medium refused", CF_UNICODETEXT, TYMED_NULL, DV_E_TYMED}};
    for (const Case& c : cases) {
        ReleaseCounter owner;
        FORMATETC format = formatOf(c.format, c.tymed);
        STGMEDIUM medium{};
        medium.tymed = c.tymed;
        HGLOBAL block = blockOf(L"t", 4);
        medium.hGlobal = block;
        // With an owner set, ReleaseStgMedium calls its Release and leaves the memory alone. That
        // makes the release countable and is why the test frees the block itself.
        medium.pUnkForRelease = &owner;
        EXPECT_EQ(c.expected, text.getAdapter()->SetData(&format, &medium, TRUE)) << c.what;
        EXPECT_EQ(1, owner.releases) << c.what;
        GlobalFree(block);
    }
}

TEST(DataObjectTest, AFileListHasItsSizeAndReadsBackThroughTheShell) {
    afDataObjectFiles files;
    FORMATETC format = formatOf(CF_HDROP);
    STGMEDIUM medium{};
    // An empty list is reported as an error instead of being delivered as a block without names.
    EXPECT_EQ(E_UNEXPECTED, files.getAdapter()->GetData(&format, &medium)); // no paths
    files.setPaths({L"C:\\one.txt", L"D:\\two\\three.c"});
    // The 20-byte header, then 10 and 14 characters each with a closing zero at two bytes per
    // character, then one more zero that ends the list: 20 + 22 + 30 + 2 = 74.
    EXPECT_EQ(20u + 11 * 2 + 15 * 2 + 2, files.getSize());
    ASSERT_EQ(S_OK, files.getAdapter()->GetData(&format, &medium));

    afDataObjectFiles copy;
    // The medium from GetData goes straight into another object, which takes over the block, so
    // nothing is released here.
    ASSERT_EQ(S_OK, copy.getAdapter()->SetData(&format, &medium, TRUE));
    EXPECT_EQ(files.getPaths(), copy.getPaths());
}

// Each case breaks one rule of the layout: the list must end with an empty name, and its offset
// must point behind the 20-byte header and inside the block. A refusal must also leave the object
// without paths.
TEST(DataObjectTest, BrokenFileListsAreRefused) {
    struct Case {
        const char* what;
        DWORD offset;
        std::vector<wchar_t> names;
    } cases[] = {{"list without its final zero", 20, {L'a', 0, L'b'}},
                 {"offset past the block", 4000, {L'a', 0, 0}},
                 {"offset inside the header", 8, {L'a', 0, 0}}};
    for (const Case& c : cases) {
        // The names are placed directly behind the header whatever offset the case claims. Three
        // characters make a block of 26 bytes, so an offset of 4000 lies far outside and 8 falls
        // into the header.
        std::vector<unsigned char> block(20 + c.names.size() * 2);
        DROPFILES header{};
        header.pFiles = c.offset;
        header.fWide = TRUE;
        std::memcpy(block.data(), &header, 20);
        std::memcpy(block.data() + 20, c.names.data(), c.names.size() * 2);
        FORMATETC format = formatOf(CF_HDROP);
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = blockOf(block.data(), block.size());
        afDataObjectFiles files;
        EXPECT_EQ(E_UNEXPECTED, files.getAdapter()->SetData(&format, &medium, TRUE)) << c.what;
        EXPECT_TRUE(files.getPaths().empty()) << c.what;
    }
}

TEST(DataObjectTest, AScalarTakesOnlyFourBytes) {
    afDataObjectScalar<unsigned> scalar(L"CorvelTestScalar", 7);
    FORMATETC format = formatOf(scalar.getFormat());
    // One size below and one above four bytes: a longer block is refused too, and not cut to its
    // first four bytes.
    for (size_t size : {2u, 8u}) {
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        medium.hGlobal = blockOf(bytes, size);
        EXPECT_EQ(E_UNEXPECTED, scalar.getAdapter()->SetData(&format, &medium, TRUE)) << size;
    }
    unsigned value = 42;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = blockOf(&value, 4);
    EXPECT_EQ(S_OK, scalar.getAdapter()->SetData(&format, &medium, TRUE));
    EXPECT_EQ(42u, scalar.getValue());
}

// Reports its destruction through a flag owned by the test, since a deleted object can no longer
// be asked. The flag must outlive the object.
class Watched : public afDataObjectText {
public:
    explicit Watched(bool& gone) : afDataObjectText(L"w"), m_gone(gone) {}
    ~Watched() override { m_gone = true; }

private:
    bool& m_gone;
};

TEST(DataObjectTest, AnObjectHandedOverGoesWithTheAdaptersLastReference) {
    bool gone = false;
    auto handed = std::make_unique<Watched>(gone);
    Watched* object = handed.get();
    IDataObject* adapter = object->getAdapter();
    // Plays the part of an outside holder. After the handover this is the last reference, so the
    // Release below destroys the object together with the adapter.
    adapter->AddRef();
    afDataObject::handOverToAdapter(std::move(handed));
    EXPECT_FALSE(gone);
    adapter->Release();
    EXPECT_TRUE(gone);

    gone = false;
    object = new Watched(gone);
    object->getAdapter()->AddRef();
    // Fetched while the object still exists. The outside reference keeps the adapter alive past
    // the delete, and its final Release must work without the object.
    adapter = object->getAdapter();
    delete object; // not handed over: the object goes with its owner
    EXPECT_TRUE(gone);
    adapter->Release();
}

TEST(DataObjectTest, TheFormatEnumeratorSkipsResetsAndClones) {
    afDataObjectComposite composite;
    composite.addPart(std::make_unique<afDataObjectText>(L"a"), false);
    composite.addPart(std::make_unique<afDataObjectFiles>(), false);
    composite.addPart(std::make_unique<afDataObjectScalar<unsigned>>(L"CorvelTestScalar", 1), false);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(S_OK, composite.getAdapter()->EnumFormatEtc(DATADIR_SET, &formats));
    // The composite lists text, files and scalar at positions 0, 1 and 2. Skipping one moves to
    // files, which is what the clone then returns; its reading does not move the original.
    EXPECT_EQ(S_OK, formats->Skip(1));
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(S_OK, formats->Clone(&clone));
    FORMATETC next{};
    EXPECT_EQ(S_OK, clone->Next(1, &next, nullptr));
    EXPECT_EQ(CF_HDROP, next.cfFormat); // the clone kept the position
    clone->Release();
    EXPECT_EQ(S_OK, formats->Skip(2)); // to exactly the end
    // Starts at a value other than zero so that the check proves Next wrote the count even though
    // it delivered nothing.
    ULONG fetched = 5;
    EXPECT_EQ(S_FALSE, formats->Next(1, &next, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(S_OK, formats->Reset());
    EXPECT_EQ(S_FALSE, formats->Skip(4)); // past the end: at the end
    EXPECT_EQ(S_FALSE, formats->Next(1, &next, &fetched));
    EXPECT_EQ(S_OK, formats->Reset());
    FORMATETC two[2];
    // A null count is accepted only when one element is requested, as with the clone above; for
    // two the caller could not tell how many arrived.
    EXPECT_EQ(E_INVALIDARG, formats->Next(2, two, nullptr));
    EXPECT_EQ(E_INVALIDARG, formats->Next(1, nullptr, &fetched));
    EXPECT_EQ(E_POINTER, formats->Clone(nullptr));
    formats->Release();
}

} // namespace
