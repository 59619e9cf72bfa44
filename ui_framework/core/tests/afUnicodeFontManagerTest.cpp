/*
 * Checks how the font manager turns a list of face names and a size into GDI fonts, using made-up
 * faces installed for the run of a suite. getFontGroup gives a family, group() its style variant,
 * slotForChar the face slot for a code point, and fontForSlot or createFont the font of that slot.
 * The faces are installed before a test's manager is built, and each test builds its own, so
 * cached families and logged misses do not carry over.
 */
#include "corvel/ui/afUnicodeFontManager.h"

#include "support/LogCapture.h"
#include "support/MadeFont.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using corvel::afUnicodeFontFamily;
using corvel::afUnicodeFontGroup;
using corvel::afUnicodeFontManager;
using uitest::InstalledFont;
using uitest::MadeFontSpec;

constexpr uint32_t UI_LOG = 0x629B9E5Bu;

MadeFontSpec face(const wchar_t* name, std::vector<uitest::CodeRange> bmp, std::vector<uitest::CodeRange> full = {}) {
    MadeFontSpec spec;
    spec.family = name;
    spec.unicodeBmp = std::move(bmp);
    spec.unicodeFull = std::move(full);
    return spec;
}

class FontManagerTest : public ::testing::Test {
protected:
    // googletest runs this once for FontManagerTest and again for FontSubstituteTest, which
    // inherits it; the teardown in between empties s_fonts.
    static void SetUpTestSuite() {
        MadeFontSpec noWindows = face(L"CorvelNoWindows", {{0x20, 0x7E}});
        noWindows.windowsPlatform = false;
        MadeFontSpec noBits = face(L"CorvelNoBits", {{0x41, 0x5A}, {0x400, 0x40F}});
        // With the subrange bits at zero the manager cannot learn this face's coverage from them,
        // which sets up the 32..255 case of FacesWithoutUsableCoverageDrawLatinOne.
        for (uint32_t& r : noBits.unicodeRanges)
            r = 0;
        const MadeFontSpec specs[] = {
            face(L"CorvelLatin", {{0x20, 0x7E}, {0xA0, 0xFF}}),
            face(L"CorvelGreek", {{0x20, 0x20}, {0x391, 0x3C9}}),
            face(L"CorvelWide", {{0x20, 0x7E}}, {{0x20, 0x7E}, {0x1F600, 0x1F64F}}),
            noWindows,
            noBits,
        };
        for (const MadeFontSpec& spec : specs) {
            s_fonts.emplace_back(new InstalledFont(spec));
            ASSERT_TRUE(s_fonts.back()->ok());
        }
    }
    static void TearDownTestSuite() { s_fonts.clear(); }
    void SetUp() override { m_manager.reset(new afUnicodeFontManager()); }

    // Slots count from 1, so the loop includes faceCount() and 0 can mean that no slot has the
    // face. The uint8_t counter gets past the end because a group takes at most 254 faces; at 255
    // it would wrap to 0 and go on.
    uint8_t slotOf(afUnicodeFontGroup* group, const wchar_t* faceName) {
        for (uint8_t slot = 1; slot <= group->faceCount(); ++slot) {
            if (group->face(slot)->name == faceName)
                return slot;
        }
        return 0;
    }

    static std::vector<std::unique_ptr<InstalledFont>> s_fonts;
    std::unique_ptr<afUnicodeFontManager> m_manager;
};

std::vector<std::unique_ptr<InstalledFont>> FontManagerTest::s_fonts;

struct SlotRow {
    uint32_t codePoint;
    const wchar_t* face; // null: the page default, slot 1
};

::testing::AssertionResult drawnBy(afUnicodeFontGroup* group, const SlotRow& row, uint8_t expected) {
    uint8_t slot = group->slotForChar(row.codePoint);
    if (slot == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "U+" << std::hex << row.codePoint << " drawn by slot " << std::dec
                                         << int(slot) << ", expected " << int(expected);
}

TEST_F(FontManagerTest, EachCodePointGoesToTheFirstFaceOfTheListThatHasIt) {
    afUnicodeFontFamily* family = m_manager->getFontGroup({L"CorvelLatin", L"CorvelGreek", L"CorvelWide"}, 12);
    afUnicodeFontGroup* group = family->group(0);
    ASSERT_EQ(group->faceCount(), 3u);
    // 0x20 is mapped by all three faces and goes to CorvelLatin, the first listed. 0x3D0 shares
    // its high byte with CorvelGreek's 0x391 to 0x3C9 but lies past them, so it falls to
    // CorvelWide.
    const std::vector<SlotRow> rows = {
        {0x41, L"CorvelLatin"},  {0x20, L"CorvelLatin"},  {0xE9, L"CorvelLatin"},
        {0x3B1, L"CorvelGreek"}, {0x3D0, L"CorvelWide"},  // unmapped in a touched page: the last face
        {0x1F600, L"CorvelWide"}, {0x4E00, L"CorvelWide"}, // untouched page: the last face too
    };
    for (const SlotRow& row : rows)
        EXPECT_TRUE(drawnBy(group, row, slotOf(group, row.face)));
    // List order is not slot order: the primary slot leads to the first face listed, while the
    // last one sits in slot 1, where unmapped characters end up.
    EXPECT_EQ(group->resolveSlot(afUnicodeFontGroup::PRIMARY_SLOT), slotOf(group, L"CorvelLatin"));
    EXPECT_EQ(slotOf(group, L"CorvelWide"), 1);
}

TEST_F(FontManagerTest, FacesWithoutUsableCoverageDrawLatinOne) {
    zemtest::LogCapture log(UI_LOG);
    afUnicodeFontFamily* family = m_manager->getFontGroup({L"CorvelNoWindows", L"CorvelNoBits", L"CorvelGreek"}, 12);
    afUnicodeFontGroup* group = family->group(0);
    uint8_t noWindows = slotOf(group, L"CorvelNoWindows");
    uint8_t noBits = slotOf(group, L"CorvelNoBits");
    uint8_t greek = slotOf(group, L"CorvelGreek");
    ASSERT_NE(noWindows, 0);
    // CorvelNoWindows takes 0x20 and 0xFF ahead of the faces after it, so both ends of 32..255
    // count. 0x1F and 0x100 lie just outside; CorvelGreek does not map them either but gets them
    // as the last face listed.
    EXPECT_TRUE(drawnBy(group, {0x20, nullptr}, noWindows));
    EXPECT_TRUE(drawnBy(group, {0xFF, nullptr}, noWindows));
    EXPECT_TRUE(drawnBy(group, {0x1F, nullptr}, greek));
    EXPECT_TRUE(drawnBy(group, {0x100, nullptr}, greek));
    // Without subrange bits the face draws 32..255 besides what its 'cmap' maps.
    EXPECT_TRUE(drawnBy(group, {0x401, nullptr}, noBits));
    bool logged = false;
    for (const auto& line : log.lines())
        logged |= line.text == L"afUnicodeFontManager::addFontToGroup(): Failed to get CMAP for font `CorvelNoWindows`.";
    EXPECT_TRUE(logged);
}

TEST_F(FontManagerTest, AnUnknownFaceIsReplacedByTheFallback) {
    const corvel::afUnicodeFontInfo* fallback = m_manager->findFaceInfo(L"Courier New");
    ASSERT_NE(fallback, nullptr) << "setup maps Courier New to an installed face";
    afUnicodeFontFamily* family = m_manager->getFontGroup({L"NoSuchFaceAnywhere"}, 10);
    afUnicodeFontGroup* group = family->group(0);
    ASSERT_EQ(group->faceCount(), 1u);
    EXPECT_EQ(group->face(1), fallback);
    // The slot's font is made from the face it records.
    HDC dc = GetDC(nullptr);
    corvel::afUnicodeFont* font = m_manager->fontForSlot(group, 1, dc);
    wchar_t name[LF_FACESIZE] = {};
    // GetTextFaceW names the face GDI really chose for the selected font, which can differ from
    // the one asked for. The old font goes back before the DC is released.
    HGDIOBJ previous = SelectObject(dc, font->handle());
    GetTextFaceW(dc, LF_FACESIZE, name);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(std::wstring(name), fallback->name);
}

TEST_F(FontManagerTest, FamiliesAndFontsAreMadeOnce) {
    zemtest::LogCapture log(UI_LOG);
    // A family is shared between calls with the same names in the same order at the same size, so
    // of the next three calls one finds this family and two make new ones.
    afUnicodeFontFamily* first = m_manager->getFontGroup({L"CorvelLatin", L"CorvelGreek"}, 11);
    EXPECT_EQ(m_manager->getFontGroup({L"CorvelLatin", L"CorvelGreek"}, 11), first);
    EXPECT_NE(m_manager->getFontGroup({L"CorvelLatin", L"CorvelGreek"}, 12), first);
    EXPECT_NE(m_manager->getFontGroup({L"CorvelGreek", L"CorvelLatin"}, 11), first);
    int stopwatchLines = 0;
    for (const auto& line : log.lines())
        stopwatchLines += line.level == 0 && line.text.rfind(L"  CreateFontFamily       :         1 @ ", 0) == 0;
    // Four calls but three families: the stopwatch line is logged for the call that finds a family
    // as well as for those that make one.
    EXPECT_EQ(stopwatchLines, 4);

    HDC dc = GetDC(nullptr);
    corvel::afUnicodeFont* font = m_manager->fontForSlot(first->group(0), 255, dc);
    EXPECT_EQ(m_manager->fontForSlot(first->group(0), 255, dc), font);
    EXPECT_EQ(m_manager->createFont(first->group(0), first->group(0)->resolveSlot(255), dc), font);
    // Variants beyond the nine groups use their three style bits.
    EXPECT_EQ(first->group(9), first->group(1));
    EXPECT_EQ(first->group(15), first->group(7));
    corvel::afUnicodeFont* bold = m_manager->fontForSlot(first->group(1), 255, dc);
    EXPECT_NE(bold, font);
    // Bit 0 of the variant stands for bold and bit 1 for italic; 700 is FW_BOLD.
    EXPECT_GE(bold->metrics().tmWeight, 700);
    EXPECT_TRUE(first->group(2) != nullptr && m_manager->fontForSlot(first->group(2), 255, dc)->metrics().tmItalic);
    ReleaseDC(nullptr, dc);
}

// With that sum, 0x10000 at size 10 gives 0x10000 + 0xA0000 = 0xB0000, and 0 at size 11 gives
// 0xB0000 as well.
TEST(FontKeyTest, FieldsNeverMeet) {
    // Caught: CRC + size x 65536 gave two faces at two sizes one key, so one font.
    EXPECT_NE(afUnicodeFontManager::fontKey(0x10000, 10, 1, 0), afUnicodeFontManager::fontKey(0, 11, 1, 0));
    // The last two arguments at their highest must not add up to one step of the size, nor, on the
    // next line, the last one to a step of the third.
    EXPECT_NE(afUnicodeFontManager::fontKey(5, 1, 0, 0), afUnicodeFontManager::fontKey(5, 0, 255, 0xFF));
    EXPECT_NE(afUnicodeFontManager::fontKey(5, 0, 1, 0), afUnicodeFontManager::fontKey(5, 0, 0, 0xFF));
}

TEST_F(FontManagerTest, ASlotWithoutAFaceGivesTheDefaultFont) {
    zemtest::LogCapture log(UI_LOG);
    afUnicodeFontGroup group(0, 10);
    HDC dc = GetDC(nullptr);
    // Text asks run by run: the miss is logged once, not once a run.
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(m_manager->createFont(&group, 7, dc), m_manager->defaultFont());
        EXPECT_EQ(m_manager->fontForSlot(&group, 1, dc), m_manager->defaultFont());
    }
    ReleaseDC(nullptr, dc);
    std::vector<std::wstring> misses;
    for (const auto& line : log.lines()) {
        if (line.text.rfind(L"afUnicodeFontManager::createFont(): Unable to locate info", 0) == 0)
            misses.push_back(line.text);
    }
    // Six calls leave two lines, one for each slot, in the order of the first round.
    EXPECT_EQ(misses, (std::vector<std::wstring>{L"afUnicodeFontManager::createFont(): Unable to locate info for 7.",
                                                 L"afUnicodeFontManager::createFont(): Unable to locate info for 1."}));
}

TEST_F(FontManagerTest, WithoutTheFallbackFacesAnInstalledFixedPitchFaceDraws) {
    // Wine without its own fonts and without an alias has no Courier New and no System.
    m_manager->setFallbackFaces({L"NoSuchFallbackFace"});
    // The fallback list has to be replaced before the family is asked for, since a family once
    // made is handed out again.
    afUnicodeFontFamily* family = m_manager->getFontGroup({L"NoSuchFaceAnywhere"}, 10);
    HDC dc = GetDC(nullptr);
    for (uint8_t variant = 0; variant < afUnicodeFontFamily::GROUP_COUNT; ++variant) {
        afUnicodeFontGroup* group = family->group(variant);
        ASSERT_EQ(group->faceCount(), 1u) << int(variant);
        const corvel::afUnicodeFontInfo* taken = group->face(1);
        EXPECT_TRUE(taken->fontType & TRUETYPE_FONTTYPE) << int(variant);
        // The low two bits hold the pitch; the bits above them hold the font family and are masked
        // off.
        EXPECT_EQ(taken->pitch & 3, FIXED_PITCH) << "the machine has fixed-pitch faces (setup installs some)";
        EXPECT_NE(m_manager->fontForSlot(group, afUnicodeFontGroup::PRIMARY_SLOT, dc), m_manager->defaultFont());
    }
    ReleaseDC(nullptr, dc);
}

// A slot is a uint8_t in which 0 means no face and 255 is a request that resolveSlot turns into a
// real slot, which leaves 1 to 254. Adding the same face again takes a new slot, so one face can
// fill the group.
TEST_F(FontManagerTest, AGroupTakes254Faces) {
    afUnicodeFontGroup group(0, 10);
    HDC dc = GetDC(nullptr);
    for (int i = 0; i < 254; ++i)
        ASSERT_TRUE(m_manager->addFontToGroup(dc, &group, L"CorvelLatin")) << i;
    EXPECT_FALSE(m_manager->addFontToGroup(dc, &group, L"CorvelLatin"));
    EXPECT_EQ(group.faceCount(), 254u);
    ReleaseDC(nullptr, dc);
}

TEST_F(FontManagerTest, KnowsFacesByAnyLetterCase) {
    EXPECT_TRUE(m_manager->hasFont(L"CorvelLatin"));
    EXPECT_TRUE(m_manager->hasFont(L"corvellatin"));
    EXPECT_FALSE(m_manager->hasFont(L""));
    EXPECT_FALSE(m_manager->hasFont(nullptr));
    EXPECT_FALSE(m_manager->hasFont(L"CorvelLatin2"));
    const corvel::IFontRegistry& registry = *m_manager;
    EXPECT_TRUE(registry.hasFont(L"CORVELGREEK"));
}

// Writes values into the machine's own FontSubstitutes key, so the tests need write access to
// HKEY_LOCAL_MACHINE. SetUp writes them before the base class builds the manager, and TearDown
// deletes the names collected in m_names; a value written without being added there would outlast
// the run.
class FontSubstituteTest : public FontManagerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                                0, KEY_ALL_ACCESS, &m_key),
                  ERROR_SUCCESS);
        set(L"CorvelAlias,0", L"CorvelLatin,0");
        set(L"CorvelDangling", L"NoSuchFaceAnywhere");
        set(L"CorvelEmpty", L"");
        set(L"@CorvelVertical", L"CorvelLatin");
        set(L"CorvelAliasWithAVeryLongNameThatGoesOn", L"CorvelGreek");
        // A value that is not text, written directly because set() stores REG_SZ. It should be
        // neither a known face nor an unresolved substitute.
        DWORD number = 1;
        RegSetValueExW(m_key, L"CorvelNumber", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof(number));
        m_names.push_back(L"CorvelNumber");
        FontManagerTest::SetUp();
    }
    void TearDown() override {
        for (const std::wstring& name : m_names)
            RegDeleteValueW(m_key, name.c_str());
        RegCloseKey(m_key);
    }
    void set(const wchar_t* name, const wchar_t* data) {
        // The size is in bytes and counts the terminating null: `CorvelLatin` takes (11 + 1) x 2 =
        // 24.
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                       static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t)));
        m_names.push_back(name);
    }

    HKEY m_key = nullptr;
    std::vector<std::wstring> m_names;
};

TEST_F(FontSubstituteTest, AliasesResolveToInstalledFacesAndTheRestAreListed) {
    // Asked in lower case and without the `,0` that follows both names in the registry; the alias
    // leads to the same info object as its target.
    EXPECT_EQ(m_manager->findFaceInfo(L"corvelalias"), m_manager->findFaceInfo(L"CorvelLatin"));
    EXPECT_TRUE(m_manager->hasFont(L"CorvelAlias"));
    // Cut to 31 characters.
    EXPECT_EQ(m_manager->findFaceInfo(L"CorvelAliasWithAVeryLongNameTha"), m_manager->findFaceInfo(L"CorvelGreek"));
    // LF_FACESIZE is 32 with the null, so a face name has at most 31 characters, and the uncut
    // alias is not found.
    EXPECT_FALSE(m_manager->hasFont(L"CorvelAliasWithAVeryLongNameThatGoesOn"));
    EXPECT_FALSE(m_manager->hasFont(L"@CorvelVertical"));
    EXPECT_FALSE(m_manager->hasFont(L"CorvelNumber"));
    const std::vector<std::wstring>& unresolved = m_manager->unresolvedSubstitutes();
    auto listed = [&](const wchar_t* name) {
        return std::find(unresolved.begin(), unresolved.end(), name) != unresolved.end();
    };
    // Text entries whose target is empty or not installed are listed; a resolved alias and the
    // number are not.
    EXPECT_TRUE(listed(L"CorvelDangling"));
    EXPECT_TRUE(listed(L"CorvelEmpty"));
    EXPECT_FALSE(listed(L"CorvelAlias"));
    EXPECT_FALSE(listed(L"CorvelNumber"));
    // A family asked for by its alias draws with the target face.
    afUnicodeFontFamily* family = m_manager->getFontGroup({L"CorvelAlias"}, 10);
    EXPECT_EQ(family->group(0)->face(1)->name, L"CorvelLatin");
}

} // namespace
