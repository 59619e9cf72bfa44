#include "corvel/widgets/afControlComboBox.h"

#include "corvel/ui/afTypeNames.h"
#include "corvel/widgets/createControl.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

namespace corvel {

namespace {

constexpr int EXTRA_DROP_HEIGHT = 100;
constexpr int TEXT_LIMIT = 255;
constexpr int LIST_BORDERS = 2; // the list's frame, one pixel above and below

} // namespace

afControlComboBox::afControlComboBox(afView* parent, bool listOnly) : afControl(parent), m_listOnly(listOnly) {
    setNativePaint(true);
}

afControlComboBox::~afControlComboBox() {
    freeRecords();
}

afControlComboBox* afControlComboBox::create(afView* parent, bool listOnly) {
    return createControl<afControlComboBox>(parent, listOnly);
}

const wchar_t* afControlComboBox::getTypeName() const {
    return afTypeName::COMBO_BOX;
}

bool afControlComboBox::buildSeed(Seed& seed) {
    seed.className = WC_COMBOBOXEXW;
    seed.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | (m_listOnly ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    return true;
}

void afControlComboBox::onCreated() {
    // The edit the control names as its own: a list-only combo box has none.
    HWND edit = reinterpret_cast<HWND>(SendMessageW(m_hwnd, CBEM_GETEDITCONTROL, 0, 0));
    if (edit) {
        m_editView = new afWidget(this);
        m_editView->adoptHandle(edit);
    }
    afControl::onCreated();
}

bool afControlComboBox::onRawMessage(afMessage* message) {
    // The inner combo box still exists here; by the last message it is gone and the
    // items cannot be counted any more.
    if (message->message == WM_DESTROY)
        freeRecords();
    return afControl::onRawMessage(message);
}

void afControlComboBox::freeRecords() {
    if (!m_hwnd)
        return;
    int count = getCount();
    for (int index = 0; index < count; ++index) {
        ItemData* data = getItemData(index);
        if (!data)
            continue;
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_LPARAM;
        item.iItem = index;
        item.lParam = 0;
        SendMessageW(m_hwnd, CBEM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        delete data; // taken back from the item's data word, which no longer names it
    }
}

void afControlComboBox::addItem(const std::wstring& text, int image, int key) {
    if (!m_hwnd)
        return;
    auto data = std::make_unique<ItemData>();
    data->key = key;
    data->image = image;
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    item.iItem = getCount();
    item.pszText = const_cast<wchar_t*>(text.c_str());
    // -1 would ask the owner for the image (I_IMAGECALLBACK): an item without one says so.
    item.iImage = image < 0 ? I_IMAGENONE : image;
    item.iSelectedImage = item.iImage;
    item.iIndent = 0;
    item.lParam = reinterpret_cast<LPARAM>(data.get());
    if (SendMessageW(m_hwnd, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0)
        return;
    // The item's data word holds it now, a plain integer the control keeps where no owning
    // type can live: removeItem and freeRecords free it.
    data.release();
    if (HWND combo = reinterpret_cast<HWND>(SendMessageW(m_hwnd, CBEM_GETCOMBOCONTROL, 0, 0)))
        SetWindowLongW(combo, GWL_STYLE, GetWindowLongW(combo, GWL_STYLE) | WS_TABSTOP);
    // The window's height is the room of the drop-down list.
    RECT rect;
    GetWindowRect(m_hwnd, &rect);
    SetWindowPos(m_hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + EXTRA_DROP_HEIGHT,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int afControlComboBox::getSelection() const {
    return m_hwnd ? static_cast<int>(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0)) : -1;
}

void afControlComboBox::setSelection(int index) {
    sendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int afControlComboBox::getCount() const {
    return m_hwnd ? static_cast<int>(SendMessageW(m_hwnd, CB_GETCOUNT, 0, 0)) : 0;
}

bool afControlComboBox::selectText(const std::wstring& text) {
    if (!m_hwnd)
        return false;
    LRESULT found =
        SendMessageW(m_hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (found == CB_ERR)
        return false;
    setSelection(static_cast<int>(found));
    return true;
}

afControlComboBox::ItemData* afControlComboBox::getItemData(int index) const {
    if (!m_hwnd || index < 0)
        return nullptr;
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_LPARAM;
    item.iItem = index;
    if (!SendMessageW(m_hwnd, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return reinterpret_cast<ItemData*>(item.lParam);
}

bool afControlComboBox::getItemText(int index, std::wstring& text) const {
    if (!m_hwnd || index < 0)
        return false;
    wchar_t buffer[TEXT_LIMIT + 1] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    item.iItem = index;
    item.pszText = buffer;
    item.cchTextMax = TEXT_LIMIT + 1;
    if (!SendMessageW(m_hwnd, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return false;
    text = item.pszText ? item.pszText : L"";
    return true;
}

int afControlComboBox::getItemKey(int index, int defaultKey) const {
    ItemData* data = getItemData(index);
    return data ? data->key : defaultKey;
}

int afControlComboBox::findItemByData(int key) const {
    int count = getCount();
    for (int index = 0; index < count; ++index) {
        if (getItemKey(index, 0) == key)
            return index;
    }
    return -1;
}

void afControlComboBox::removeItem(int index) {
    if (!m_hwnd || index < 0 || index >= getCount())
        return;
    ItemData* data = getItemData(index);
    if (itemRemovedCallback.isBound())
        itemRemovedCallback.function(itemRemovedCallback.object, this, index, data ? data->key : 0);
    delete data; // held by the item's data word (see addItem), which goes next
    SendMessageW(m_hwnd, CBEM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

void afControlComboBox::clear() {
    for (int index = getCount() - 1; index >= 0; --index)
        removeItem(index);
}

void afControlComboBox::setImageList(afImageList list) {
    sendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list.getHandle()));
    // The list shown before ends once the control has let go of it.
    m_imageList = std::move(list);
}

void afControlComboBox::setImageList(HIMAGELIST list) {
    sendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
    if (list != m_imageList.getHandle())
        m_imageList.destroy();
}

int afControlComboBox::listHeightFor(int itemCount, int itemHeight, int room) {
    if (itemCount <= 0 || itemHeight <= 0)
        return itemHeight > 0 ? itemHeight + LIST_BORDERS : LIST_BORDERS;
    const int fitting = std::max(1, (room - LIST_BORDERS) / itemHeight);
    return std::min(itemCount, fitting) * itemHeight + LIST_BORDERS;
}

void afControlComboBox::fitDropDownList() {
    HWND combo = m_hwnd ? reinterpret_cast<HWND>(SendMessageW(m_hwnd, CBEM_GETCOMBOCONTROL, 0, 0)) : nullptr;
    if (!combo)
        return;
    RECT shown{};
    GetWindowRect(combo, &shown);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(combo, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    // The list opens below the field, or above it where there is more room.
    const int room = std::max(monitor.rcWork.bottom - shown.bottom, shown.top - monitor.rcWork.top);
    const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const int list = listHeightFor(getCount(), itemHeight, room);
    // A combo box takes the height it is given beyond its field as the room of its list,
    // and keeps its field's height; the list's own minimum of items must not cut it short.
    SendMessageW(combo, CB_SETMINVISIBLE,
                 static_cast<WPARAM>(std::max(1, (list - LIST_BORDERS) / std::max(1, itemHeight))), 0);
    SetWindowPos(combo, nullptr, 0, 0, shown.right - shown.left, shown.bottom - shown.top + list,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool afControlComboBox::onNotify(afMessage* message) {
    if (message->message != WM_COMMAND)
        return false;
    // Made at the default size, the control would open a list one pixel high: its room
    // is set each time it opens, for the items it holds then.
    if (HIWORD(message->wParam) == CBN_DROPDOWN) {
        fitDropDownList();
        return false;
    }
    if (HIWORD(message->wParam) != CBN_SELCHANGE || !selectionCallback.isBound())
        return false;
    selectionCallback.function(selectionCallback.object, this);
    message->result = 0;
    return true;
}

void afControlComboBox::onMeasure(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) {
    RECT rect{0, 0, 0, 0};
    if (m_hwnd)
        GetWindowRect(m_hwnd, &rect);
    int height = rect.bottom - rect.top;
    int width = GetSystemMetrics(SM_CXVSCROLL);
    setMeasuredDimension(afMeasureSpec::resolveSize(width, widthSpec), afMeasureSpec::resolveSize(height, heightSpec));
}

} // namespace corvel
