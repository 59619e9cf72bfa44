/*
 * Finds installed typefaces and hands out the fonts that draw text with them. Startup records the
 * enumerated faces under a hash of their names, then points registry aliases at those records.
 * getFontGroup turns a list of names and a size into a family of groups, one per variant, whose
 * pages are marked from the faces' cmap tables. fallbackSlot can later add an unlisted face for a
 * code point, and fontForSlot makes a slot's drawing font when it is first asked for. The manager
 * owns the face records, families and fonts, so pointers to them end with clear().
 */
#include "corvel/ui/afUnicodeFontManager.h"

#include "ScreenDC.h"
#include "corvel/config/Timer.h"
#include "corvel/ui/CmapReader.h"
#include "corvel/ui/RegistryKey.h"
#include "zem/base/Crc.h"
#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr uint32_t UI_LOG_SOURCE = 0x629B9E5Bu;
constexpr size_t FACE_NAME_LIMIT = 31;
constexpr DWORD CMAP_TAG = 0x70616D63; // 'cmap' as GetFontData reads table tags

afUnicodeFontManager* g_manager = nullptr;

// Hashing without regard to case lets "Arial" and "ARIAL" reach the same entry.
uint32_t nameKey(const std::wstring& name) { return zem::crc32StringNoCase(name.c_str()); }

// Alias names and their targets: the part before the first "," at face-name length.
std::wstring faceNamePart(const std::wstring& text) {
    // Without a comma find returns npos and substr keeps the whole name; "Arial,238" becomes
    // "Arial".
    std::wstring name = text.substr(0, text.find(L','));
    if (name.size() > FACE_NAME_LIMIT)
        name.resize(FACE_NAME_LIMIT);
    return name;
}

void copyFaceName(wchar_t (&target)[LF_FACESIZE], const std::wstring& name) {
    // 31 characters and the terminator exactly fill the 32 of LF_FACESIZE.
    size_t length = std::min(name.size(), FACE_NAME_LIMIT);
    name.copy(target, length);
    target[length] = L'\0';
}

// Owns a font made for one step and deletes it when the step ends.
class TemporaryFont {
public:
    explicit TemporaryFont(HFONT font) : m_font(font) {}
    ~TemporaryFont() {
        if (m_font)
            DeleteObject(m_font);
    }
    TemporaryFont(const TemporaryFont&) = delete;
    TemporaryFont& operator=(const TemporaryFont&) = delete;
    HFONT get() const { return m_font; }

private:
    HFONT m_font;
};

// A font of the face at the system's default size, for reading its tables and metrics.
HFONT makeFaceFont(const std::wstring& faceName) {
    LOGFONTW logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    copyFaceName(logFont.lfFaceName, faceName);
    return CreateFontIndirectW(&logFont);
}

// The code points that the 'cmap' of the font selected into dc maps; false when the
// table cannot be read or used.
bool readSelectedCmap(HDC dc, std::vector<CmapRange>* ranges, bool* symbol) {
    std::vector<uint8_t> table;
    // Without a buffer the call only reports the table's size; a font that has no such table gives
    // GDI_ERROR.
    DWORD size = GetFontData(dc, CMAP_TAG, 0, nullptr, 0);
    if (size == 0 || size == GDI_ERROR)
        return false;
    table.resize(size);
    return GetFontData(dc, CMAP_TAG, 0, table.data(), size) == size &&
           readCmapRanges(table.data(), table.size(), ranges, symbol);
}

// Times one family request into the log's level-0 stopwatch line.
class FamilyStopwatch {
public:
    FamilyStopwatch() : m_start(timerNowMicroseconds()) {}
    // Runs on every way out of getFontGroup, so a request for a family already known is logged
    // too.
    ~FamilyStopwatch() {
        double ms = static_cast<double>(timerNowMicroseconds() - m_start) / 1000.0;
        zem::logMessage(0, UI_LOG_SOURCE, L"  %s%s:  % 8d @ % .3f ms\n", L"CreateFontFamily", L"       ", 1, ms);
    }

private:
    int64_t m_start;
};

} // namespace

afUnicodeFontManager* afUnicodeFontManager::instance() {
    if (!g_manager)
        g_manager = new afUnicodeFontManager();
    return g_manager;
}

void afUnicodeFontManager::destroy() {
    // Ends when the framework shuts down, never in a static destructor at exit.
    delete g_manager;
    // A later instance() then builds a new manager instead of returning the deleted one.
    g_manager = nullptr;
}

afUnicodeFontManager::afUnicodeFontManager() {
    initTimer();
    initFonts();
}

afUnicodeFontManager::~afUnicodeFontManager() {
    clear();
    // clear() leaves this font alone, since it is made from a stock object and depends on no face
    // record.
    m_defaultFont.reset();
}

// The fallback order, the families' groups and both alias tables hold plain pointers into m_faces,
// so they are emptied before it. m_unlocated is keyed by group address and has to go as well, or a
// new group at an old address would have its message suppressed.
void afUnicodeFontManager::clear() {
    m_fallbackOrder.clear();
    m_fallbackOrderBuilt = false;
    m_families.clear();
    m_fonts.clear();
    m_substitutes.clear();
    m_moreNames.clear();
    m_unresolved.clear();
    m_faces.clear();
    m_unlocated.clear();
}

void afUnicodeFontManager::initFonts() {
    clear();
    // Faces come before aliases, because readSubstitutes keeps only aliases whose target is
    // already in m_faces.
    enumerateFaces();
    readSubstitutes();
}

void afUnicodeFontManager::enumerateFaces() {
    ScreenDC screen;
    LOGFONTW query{};
    // With the face name left empty this asks for every face in every charset, so one face can be
    // reported several times.
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen.get(), &query, &afUnicodeFontManager::onFace, reinterpret_cast<LPARAM>(this), 0);
}

int CALLBACK afUnicodeFontManager::onFace(const LOGFONTW* logFont, const TEXTMETRICW* metrics, DWORD fontType,
                                          LPARAM self) {
    // The caller is GDI, which a C++ exception must not pass through. A face that fails is logged,
    // and returning 1 keeps the enumeration going.
    try {
        reinterpret_cast<afUnicodeFontManager*>(self)->recordFace(
            *logFont, *reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics), fontType);
    } catch (...) {
        zem::logMessage(1, UI_LOG_SOURCE, L"afUnicodeFontManager::initFonts(): Failed to record a face.\n");
    }
    return 1;
}

// Merges repeated reports of one face into one record: charset and weight bits add up and the
// symbol flag stays once set, while type, weight, family and pitch are those of the last report.
void afUnicodeFontManager::recordFace(const LOGFONTW& logFont, const NEWTEXTMETRICEXW& metrics, DWORD fontType) {
    std::wstring name = faceNamePart(logFont.lfFaceName);
    if (name.empty() || name[0] == L'@')
        return; // vertical faces
    std::unique_ptr<afUnicodeFontInfo>& slot = m_faces[nameKey(name)];
    if (!slot) {
        slot.reset(new afUnicodeFontInfo());
        slot->name = name;
    }
    afUnicodeFontInfo& info = *slot;
    const NEWTEXTMETRICW& tm = metrics.ntmTm;
    info.fontType = static_cast<uint16_t>(fontType);
    // One bit per charset in 32-bit words: charset 134 sets bit 6 of word 4.
    info.charsets[tm.tmCharSet >> 5] |= 1u << (tm.tmCharSet & 31);
    // Hundreds of weight, held to 1 through 9: 700 sets bit 7, 50 counts as class 1 and 1000 as
    // class 9.
    int weightClass = std::max(1, std::min(9, static_cast<int>(tm.tmWeight / 100)));
    info.weightClasses = static_cast<uint16_t>(info.weightClasses | (1u << weightClass));
    info.weight = static_cast<uint16_t>(tm.tmWeight);
    if (tm.ntmFlags & 0x100000)
        info.symbol = true; // Type 1
    info.family = logFont.lfPitchAndFamily & 0xF0;
    info.pitch = logFont.lfPitchAndFamily & 0x0F;
    const DWORD* usb = metrics.ntmFontSig.fsUsb;
    // An all-zero signature says nothing about coverage; with this flag off, addFontToGroup gives
    // the face 32 to 255.
    info.hasCoverage = (usb[0] | usb[1] | usb[2] | usb[3]) != 0;
    if (info.hasCoverage)
        std::copy(usb, usb + 4, info.unicodeRanges);
}

// Fills m_substitutes from the registry's font aliases. A value that cannot be read is skipped by
// itself, and without the key the manager simply has no registry aliases.
void afUnicodeFontManager::readSubstitutes() {
    RegistryKey key = RegistryKey::fontSubstitutes();
    DWORD count = 0;
    if (!key.open() || !key.getValueCount(&count)) {
        zem::logMessage(1, UI_LOG_SOURCE, L"afUnicodeFontManager::initFonts(): Cannot get key for font substitutes.\n");
        return;
    }
    std::wstring valueName;
    std::wstring target;
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = REG_NONE;
        if (!key.getValueName(i, &valueName) || valueName.empty() || valueName[0] == L'@')
            continue;
        if (!key.hasValue(valueName.c_str(), &type) || type != REG_SZ)
            continue;
        if (!key.readString(valueName.c_str(), &target))
            continue;
        std::wstring alias = faceNamePart(valueName);
        // Only m_faces is searched, so an alias that points to another alias is not followed and
        // ends in m_unresolved. The cut drops a charset suffix: "Arial,238" looks up "Arial".
        auto face = m_faces.find(nameKey(faceNamePart(target)));
        if (face == m_faces.end() || faceNamePart(target).empty()) {
            m_unresolved.push_back(alias);
            continue;
        }
        // Aliases that become equal once cut share a key, and the last one read wins.
        m_substitutes[nameKey(alias)] = face->second.get();
    }
}

bool afUnicodeFontManager::hasFont(const wchar_t* name) const {
    if (!name || !*name)
        return false;
    return findFaceInfo(name) != nullptr;
}

// An installed face wins over an alias of the same name, and m_substitutes is asked before
// m_moreNames. Null means that the name is unknown to all three.
const afUnicodeFontInfo* afUnicodeFontManager::findFaceInfo(const std::wstring& name) const {
    uint32_t key = nameKey(name);
    auto face = m_faces.find(key);
    if (face != m_faces.end())
        return face->second.get();
    for (const NameTable* table : {&m_substitutes, &m_moreNames}) {
        auto found = table->find(key);
        if (found != table->end())
            return found->second;
    }
    return nullptr;
}

// Names are compared exactly and in order, so the same two faces listed the other way round make a
// different family.
afUnicodeFontFamily* afUnicodeFontManager::findFamily(const std::vector<std::wstring>& names, uint16_t size) const {
    for (const auto& family : m_families) {
        if (family->size() == size && family->names() == names)
            return family.get();
    }
    return nullptr;
}

// Returns the family for these names and size, building its groups on the first request. The
// manager keeps ownership, and the pointer survives growth of m_families because the vector holds
// owning pointers, not the families themselves.
afUnicodeFontFamily* afUnicodeFontManager::getFontGroup(const std::vector<std::wstring>& names, uint16_t size) {
    FamilyStopwatch stopwatch;
    if (afUnicodeFontFamily* known = findFamily(names, size))
        return known;
    std::unique_ptr<afUnicodeFontFamily> family(new afUnicodeFontFamily(names, size));
    for (unsigned variant = 0; variant < afUnicodeFontFamily::GROUP_COUNT; ++variant) {
        std::unique_ptr<afUnicodeFontGroup> group(new afUnicodeFontGroup(static_cast<uint8_t>(variant), size));
        ScreenDC screen;
        // Last name first, since each later markRange overwrites the ones before and the first
        // name must win. For names A and B, B takes slot 1 and A slot 2, so a code point both
        // cover ends as 2; A, added last, is also what resolveSlot gives for the primary slot
        // while m_primary is 0.
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            addFontToGroup(screen.get(), group.get(), *name);
        family->setGroup(variant, std::move(group));
    }
    m_families.push_back(std::move(family));
    return m_families.back().get();
}

// Tries the name itself, then m_fallbackFaces in order, then the first face of fallbackOrder(),
// and adds the one found to the group with its coverage and ascent. The DC is only borrowed for
// reading and gets its own font back.
bool afUnicodeFontManager::addFontToGroup(HDC dc, afUnicodeFontGroup* group, const std::wstring& name) {
    const afUnicodeFontInfo* found = findFaceInfo(name);
    for (size_t i = 0; !found && i < m_fallbackFaces.size(); ++i)
        found = findFaceInfo(m_fallbackFaces[i]);
    // Where none of those is installed (Wine without its own fonts or an alias has no Courier
    // New and no System), a group without faces would draw everything in the stock system
    // font, proportional, and look for the face again on every run of text: an installed
    // face is taken instead, fixed-pitch first.
    if (!found && !fallbackOrder().empty())
        found = fallbackOrder().front();
    if (!found)
        return false;
    // The record is shared by every group that uses the face, and markCoverage writes what it
    // learns from the cmap back into it.
    afUnicodeFontInfo* info = const_cast<afUnicodeFontInfo*>(found);
    // The font is made from the face the slot records, so that a fallback or an alias
    // reads the coverage and ascent of the face that will actually draw.
    TemporaryFont font(makeFaceFont(info->name));
    if (!font.get()) {
        zem::logMessage(1, UI_LOG_SOURCE, L"afUnicodeFontManager::addFontToGroup(): Unable to create font `%s`\n",
                        name.c_str());
        return true;
    }
    uint8_t slot = group->addFace(info);
    // Slot 0 is addFace's sign that the group is full, never a usable slot.
    if (slot == 0)
        return false;
    // markCoverage and GetTextMetricsW both read whatever font the DC holds, so the face is
    // selected before either.
    HGDIOBJ previous = SelectObject(dc, font.get());
    markCoverage(dc, group, slot, info);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    group->setAscent(slot, metrics.tmAscent);
    // The font has to leave the DC before its owner deletes it at the end of the method, because
    // GDI does not delete a selected font.
    SelectObject(dc, previous);
    // Covers symbol faces, unreadable cmaps and empty signatures. It runs after markCoverage,
    // which may have just cleared the flag.
    if (!info->hasCoverage)
        group->markRange(32, 255, slot);
    return true;
}

// Marks what the cmap of the font selected into dc maps. A symbol face still has its ranges marked
// when the table was usable; an unusable table marks nothing and leaves the caller's 32 to 255.
void afUnicodeFontManager::markCoverage(HDC dc, afUnicodeFontGroup* group, uint8_t slot, afUnicodeFontInfo* info) {
    std::vector<CmapRange> ranges;
    bool symbol = false;
    bool ok = readSelectedCmap(dc, &ranges, &symbol);
    if (symbol) {
        info->symbol = true;
        info->hasCoverage = false;
    }
    if (!ok) {
        zem::logMessage(1, UI_LOG_SOURCE,
                        L"afUnicodeFontManager::addFontToGroup(): Failed to get CMAP for font `%s`.\n",
                        info->name.c_str());
        info->hasCoverage = false;
        return;
    }
    for (const CmapRange& range : ranges)
        group->markRange(range.first, range.last, slot);
}

// Finds a slot for a code point that the listed faces do not cover, adding an installed face to
// the group if one has it. Whichever way it ends, the code point's byte in its page is no longer
// zero.
uint8_t afUnicodeFontManager::fallbackSlot(afUnicodeFontGroup* group, uint32_t codePoint) {
    // Control characters and characters of no installed face keep the page default.
    afUnicodeFontInfo* info = codePoint < 32 || group->faceCount() == 0 ? nullptr : faceCovering(codePoint);
    if (info) {
        ScreenDC screen;
        TemporaryFont font(makeFaceFont(info->name));
        // Comes before addFace: while m_primary is 0, resolveSlot takes the newest face as the
        // primary one, and the face added next is not a listed one.
        group->endListedFaces();
        uint8_t slot = font.get() ? group->addFace(info) : 0;
        if (slot != 0) {
            HGDIOBJ previous = SelectObject(screen.get(), font.get());
            TEXTMETRICW metrics{};
            GetTextMetricsW(screen.get(), &metrics);
            SelectObject(screen.get(), previous);
            group->setAscent(slot, metrics.tmAscent);
            // Claims every open code point of the face at once, so its other characters need no
            // search of their own; bytes already held by listed faces stay.
            group->markOpen(info->fallbackCoverage, slot);
            return slot;
        }
    }
    // Reached when no face has the code point, its font cannot be made or the group is full. Slot
    // 1 is the first face added, and marking it settles the answer for this code point.
    group->markRange(codePoint, codePoint, 1);
    return 1;
}

const std::vector<afUnicodeFontInfo*>& afUnicodeFontManager::fallbackOrder() {
    if (!m_fallbackOrderBuilt) {
        // A flag rather than a test for an empty list, so that a system with no suitable face is
        // not scanned at each call.
        m_fallbackOrderBuilt = true;
        for (auto& face : m_faces) {
            if ((face.second->fontType & TRUETYPE_FONTTYPE) && !face.second->symbol)
                m_fallbackOrder.push_back(face.second.get());
        }
        // Fixed-pitch faces first, then by name, which makes the choice independent of the order
        // in which m_faces is walked.
        std::sort(m_fallbackOrder.begin(), m_fallbackOrder.end(),
                  [](const afUnicodeFontInfo* a, const afUnicodeFontInfo* b) {
                      bool aFixed = (a->pitch & 3) == FIXED_PITCH;
                      bool bFixed = (b->pitch & 3) == FIXED_PITCH;
                      return aFixed != bFixed ? aFixed : a->name < b->name;
                  });
    }
    return m_fallbackOrder;
}

// Returns the first face in fallback order that maps the code point. Cmaps are read only as far as
// the search gets and are kept in the face records, so later searches reuse them.
afUnicodeFontInfo* afUnicodeFontManager::faceCovering(uint32_t codePoint) {
    ScreenDC screen;
    for (afUnicodeFontInfo* info : fallbackOrder()) {
        if (!info->fallbackCoverageRead)
            readFallbackCoverage(screen.get(), info);
        const std::vector<CmapRange>& ranges = info->fallbackCoverage;
        // Finds the first range starting beyond the code point; only the one before it can hold
        // it. With 0x20-0x7E and 0xA0-0xFF, 0x90 lands on the second range, and the first ends too
        // early, so the face is passed over.
        auto after = std::upper_bound(ranges.begin(), ranges.end(), codePoint,
                                      [](uint32_t code, const CmapRange& range) { return code < range.first; });
        if (after != ranges.begin() && codePoint <= (after - 1)->last)
            return info;
    }
    return nullptr;
}

void afUnicodeFontManager::readFallbackCoverage(HDC dc, afUnicodeFontInfo* info) {
    // Set before anything can fail: a face that cannot be read keeps an empty coverage and is not
    // tried again.
    info->fallbackCoverageRead = true;
    TemporaryFont font(makeFaceFont(info->name));
    if (!font.get())
        return;
    HGDIOBJ previous = SelectObject(dc, font.get());
    std::vector<CmapRange> ranges;
    bool symbol = false;
    bool ok = readSelectedCmap(dc, &ranges, &symbol);
    SelectObject(dc, previous);
    if (!ok || symbol)
        return;
    // faceCovering searches by halves and needs the ranges ordered by their first code point.
    std::sort(ranges.begin(), ranges.end(), [](const CmapRange& a, const CmapRange& b) { return a.first < b.first; });
    info->fallbackCoverage.swap(ranges);
}

afUnicodeFont* afUnicodeFontManager::defaultFont() {
    if (!m_defaultFont) {
        ScreenDC screen;
        m_defaultFont.reset(
            new afUnicodeFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), false, screen.get()));
    }
    return m_defaultFont.get();
}

afUnicodeFont* afUnicodeFontManager::fontForSlot(afUnicodeFontGroup* group, uint8_t slot, HDC dc) {
    // Resolved first, so that the primary slot and the real slot behind it share one stored font.
    slot = group->resolveSlot(slot);
    if (afUnicodeFont* known = group->font(slot))
        return known;
    afUnicodeFont* font = createFont(group, slot, dc);
    // A slot outside the group's table has no place to keep a font and goes through createFont
    // each time.
    if (slot < group->faceCount() + 1)
        group->setFont(slot, font);
    return font;
}

// Makes or reuses the font for a real slot, and gives the default font, not null, when the slot
// has no face or the system refuses the font.
afUnicodeFont* afUnicodeFontManager::createFont(afUnicodeFontGroup* group, uint8_t slot, HDC dc) {
    const afUnicodeFontInfo* info = group->face(slot);
    if (!info) {
        // Text asks for its slot's font run by run: logged once, or the log would take
        // more time than the drawing.
        if (m_unlocated.insert(std::make_pair(group, slot)).second)
            zem::logMessage(1, UI_LOG_SOURCE, L"afUnicodeFontManager::createFont(): Unable to locate info for %d.\n",
                            static_cast<int>(slot));
        return defaultFont();
    }
    // Groups of different families share a font when face name, size, slot and variant all agree.
    uint64_t key = fontKey(zem::crc32String(info->name.c_str()), group->size(), slot, group->variant());
    auto cached = m_fonts.find(key);
    // An entry can be null if constructing the font threw after m_fonts[key] had inserted it
    // below.
    if (cached != m_fonts.end())
        return cached->second ? cached->second.get() : defaultFont();
    LOGFONTW logFont{};
    {
        ScreenDC screen;
        // A negative height asks for character height without internal leading: 10 points at 96
        // dots per inch give -13.
        logFont.lfHeight = -MulDiv(group->size(), GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    }
    uint8_t variant = group->variant();
    // The low three variant bits are bold, italic and underline, so variant 3 is bold italic.
    logFont.lfWeight = (variant & 1) ? FW_BOLD : 0;
    logFont.lfItalic = (variant & 2) ? TRUE : FALSE;
    logFont.lfUnderline = (variant & 4) ? TRUE : FALSE;
    copyFaceName(logFont.lfFaceName, info->name);
    HFONT handle = CreateFontIndirectW(&logFont);
    if (!handle) {
        zem::logMessage(1, UI_LOG_SOURCE, L"afUnicodeFontManager::createFont(): Unable to create font `%s`.\n",
                        info->name.c_str());
        return defaultFont();
    }
    std::unique_ptr<afUnicodeFont>& entry = m_fonts[key];
    entry.reset(new afUnicodeFont(handle, true, dc));
    return entry.get();
}

} // namespace corvel
