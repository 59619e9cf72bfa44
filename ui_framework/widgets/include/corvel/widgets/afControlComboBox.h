// An extended combo box whose items carry a small record (a key, a flag, an image) owned
// by the control; editable, or a drop-down list only.
#pragma once
#include "corvel/widgets/afControl.h"
#include "corvel/widgets/afImageList.h"

#include <string>

namespace corvel {

class afControlComboBox : public afControl {
public:
    // The record each item carries.
    struct ItemData {
        int key = 0;
        uint8_t flag = 0;
        int image = -1;
    };
    typedef void (*SelectionFunction)(void* object, afControlComboBox* combo);
    typedef void (*ItemRemovedFunction)(void* object, afControlComboBox* combo, int index, int key);

    explicit afControlComboBox(afView* parent, bool listOnly = false);
    ~afControlComboBox() override;

    // Null for a null parent.
    static afControlComboBox* create(afView* parent, bool listOnly = false);

    const wchar_t* getTypeName() const override;
    bool buildSeed(Seed& seed) override;
    void onCreated() override;
    bool onRawMessage(afMessage* message) override;
    bool onNotify(afMessage* message) override;
    void onMeasure(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) override;

    void addItem(const std::wstring& text, int image, int key);
    int getSelection() const;
    void setSelection(int index);
    int getCount() const;
    // Selects the item with exactly this text; false when there is none.
    bool selectText(const std::wstring& text);
    // Null for an index without an item or record.
    ItemData* getItemData(int index) const;
    // At most 255 characters; false for -1 or a failure.
    bool getItemText(int index, std::wstring& text) const;
    int getItemKey(int index, int defaultKey) const;
    // The first item whose key is key (an item without a record has key 0), or -1.
    int findItemByData(int key) const;
    // Tells the item-removed callback, then frees the record and the item.
    void removeItem(int index);
    // Removes every item, the last first.
    void clear();
    // Takes the list over and shows it; a list owned before is destroyed.
    void setImageList(afImageList list);
    // Shows a list its creator keeps for longer than the control; a list owned before is
    // destroyed.
    void setImageList(HIMAGELIST list);

    // The height of the drop-down list for this many items of this height in room pixels:
    // every item while they fit, else as many whole items as fit (the list scrolls).
    static int listHeightFor(int itemCount, int itemHeight, int room);
    // Gives the drop-down list the room its items need, up to the screen's.
    void fitDropDownList();

    bool isListOnly() const { return m_listOnly; }
    // The inner edit's view, or null for a list-only combo box.
    afWidget* getEditView() const { return m_editView; }

    afCallback<SelectionFunction> selectionCallback;
    afCallback<ItemRemovedFunction> itemRemovedCallback;

private:
    void freeRecords();

    bool m_listOnly;
    afImageList m_imageList; // the list shown when the box owns it; empty when it shows another's
    afWidget* m_editView = nullptr;
};

} // namespace corvel
