/*
 * Provides a modal box with an icon and a column of labels above, and a check box and a row of
 * buttons below. The layout is built once, by whichever comes first: window creation or a call
 * that adds content. Every button is recorded with a result code and an optional key, and pressing
 * it closes the box with that code unless a derived class steps in. The check box's state is saved
 * when the modal run ends, so callers can still ask for it afterwards.
 */
#include "corvel/widgets/afMessageBox.h"

#include "corvel/widgets/createControl.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlCheckBox.h"
#include "corvel/widgets/afLabel.h"
#include "zem/base/Exception.h"

namespace corvel {

namespace {

constexpr wchar_t CHECK_BOX_PLACEHOLDER[] = L"<Hey! Fill the text, will ya?>";
constexpr int BOTTOM_PADDING = 10;
constexpr int BOTTOM_GRAVITY = 19;
constexpr int BUTTON_ROW_GRAVITY = 21;
constexpr int BUTTON_SPACING = 4;
constexpr int LABEL_SPACING_UNIT = 5;
constexpr int CHECK_BOX_MARGIN = 10;
constexpr int CONTENT_PADDING = 10;
// The line between the text and the buttons, from the framework's colour table.
constexpr int LINE_COLOR = 6;

std::unique_ptr<afLayoutParamsLinear> params(int width, int height) {
    return std::make_unique<afLayoutParamsLinear>(width, height);
}

} // namespace

afMessageBox::afMessageBox(afView* owner) : afWindow(owner) {
    setMinimumSize(MINIMUM_WIDTH, 0);
    // Both dimensions follow the content, with the width held to at least MINIMUM_WIDTH, so labels
    // and buttons added later enlarge the box.
    setSizeModes(SIZE_CONTENT, SIZE_CONTENT);
}

std::unique_ptr<afMessageBox> afMessageBox::create(afView* owner) {
    return makeDialog<afMessageBox>(owner);
}

bool afMessageBox::buildSeed(Seed& seed) {
    static bool registered = false;
    registerOwnClass(*this, registered, L"afMessageBox");
    seed.className = L"afMessageBox";
    seed.style = WS_CAPTION | WS_SYSMENU;
    seed.exStyle = WS_EX_DLGMODALFRAME;
    seed.windowName = getTitle();
    return true;
}

void afMessageBox::onCreated() {
    build();
    afWindow::onCreated();
}

void afMessageBox::build() {
    // The calls that add content come here too, so without this guard a second layout would
    // replace the first and orphan the members set below.
    if (m_built)
        return;
    m_built = true;
    auto* root = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    setContentView(root);

    m_content = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    m_content->setPadding(CONTENT_PADDING);
    root->addChild(m_content, params(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
    m_iconLabel = new afLabel(this);
    m_iconLabel->setPadding(0, 0, CONTENT_PADDING, 0);
    m_content->addChild(m_iconLabel, params(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT));
    m_iconLabel->setVisible(false); // a box starts without an icon
    m_textColumn = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    m_content->addChild(m_textColumn, std::make_unique<afLayoutParamsLinear>(0, afLayoutParams::WRAP_CONTENT, 1.0));

    m_bottom = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    m_bottom->setPadding(BOTTOM_PADDING);
    m_bottom->setGravity(BOTTOM_GRAVITY);
    root->addChild(m_bottom, params(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
    m_checkBox = afControlCheckBox::create(this);
    m_checkBox->setText(CHECK_BOX_PLACEHOLDER);
    auto boxParams = params(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
    boxParams->setMargins(0, 0, 0, CHECK_BOX_MARGIN);
    m_bottom->addChild(m_checkBox, std::move(boxParams));
    // The check box exists from the start but stays hidden, with placeholder text, until
    // setCheckBox gives it a real label.
    m_checkBox->setVisible(false);
    m_buttonRow = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    m_buttonRow->setGravity(BUTTON_ROW_GRAVITY);
    m_bottom->addChild(m_buttonRow, params(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
}

void afMessageBox::setIcon(const afIcon* icon) {
    // Unlike the calls that add content, this one does not build the layout, so an icon set before
    // that is ignored.
    if (!m_iconLabel)
        return;
    m_iconLabel->setIcon(icon, 0);
    m_iconLabel->setVisible(icon != nullptr);
}

afLabel* afMessageBox::addLabel(const std::wstring& text, int visualStyle, int spacing, int wrapMode) {
    build();
    auto* label = new afLabel(this);
    label->setVisualStyle(visualStyle);
    label->setWrapMode(wrapMode);
    label->setText(text);
    // The spacing becomes padding under the text in steps of 5: a spacing of 2 leaves 10 below the
    // label.
    label->setPadding(0, 0, 0, spacing * LABEL_SPACING_UNIT);
    m_textColumn->addChild(label, params(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
    return label;
}

afControlButton* afMessageBox::addButton(const std::wstring& text, uint32_t result, bool isDefault, int key) {
    build();
    afControlButton* button = afControlButton::create(this);
    button->setText(text.c_str());
    button->clickCallback.set(this, &afMessageBox::onClick);
    auto buttonParams = params(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
    buttonParams->setMargins(BUTTON_SPACING, 0, 0, 0);
    m_buttonRow->addChild(button, std::move(buttonParams));
    m_buttons.push_back(button);
    m_entries.push_back(ButtonEntry{button, result, key});
    // Tab order follows the order of addition: each button after the one before it.
    for (size_t i = 1; i < m_buttons.size(); ++i)
        SetWindowPos(m_buttons[i]->getHandle(), m_buttons[i - 1]->getHandle(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The focus goes to the latest button marked as default, so a dialog that wants it elsewhere
    // must move it after adding its buttons, as StringDialog does.
    if (isDefault) {
        button->makeDefault();
        SetFocus(button->getHandle());
    }
    return button;
}

void afMessageBox::setCheckBox(const std::wstring& text) {
    // Rejected before anything is built or shown, so the placeholder cannot appear in a visible
    // check box.
    if (text.empty())
        throw zem::InvalidArgumentException(L"Label was not set for visible checkbox.");
    build();
    m_checkBox->setText(text.c_str());
    m_checkBox->setChecked(false);
    m_checkBox->setVisible(true);
    // Showing the box changes the height of the lower area, so the layout has to be worked out
    // again.
    needLayout("afMessageBox::setCheckBox");
}

bool afMessageBox::isChecked() const {
    // While the control has its window, the live state counts; after the modal run the copy taken
    // by leaveModal is returned.
    if (m_checkBox && m_checkBox->getHandle())
        return m_checkBox->isChecked();
    return m_checked;
}

uint32_t afMessageBox::getButtonResult(const afControlButton* button) const {
    for (const ButtonEntry& entry : m_entries) {
        if (entry.button == button)
            return entry.result;
    }
    // 0 is returned for a button that was not added through addButton.
    return 0;
}

void afMessageBox::onClick(void* self, afControlButton* button) {
    // The button callback is a plain function with an object pointer; this hands the click to the
    // member, where StringDialog puts its validation.
    static_cast<afMessageBox*>(self)->onButtonClicked(button);
}

void afMessageBox::onButtonClicked(afControlButton* button) {
    // A button without an entry does nothing, so the box stays open.
    for (const ButtonEntry& entry : m_entries) {
        if (entry.button == button) {
            close(entry.result);
            return;
        }
    }
}

bool afMessageBox::onKeyDown(afEvent* event) {
    int key = event->getKeyCode();
    for (const ButtonEntry& entry : m_entries) {
        // Key 0 means the button has no key. A match clicks the button instead of closing the box
        // directly, so the key takes the same route as the mouse.
        if (entry.key != 0 && entry.key == key) {
            entry.button->click();
            return true;
        }
    }
    return afWindow::onKeyDown(event);
}

uint32_t afMessageBox::enterModal() {
    // Done at the start of the run and not at creation, because the labels and buttons added in
    // between decide the size.
    centerOverOwner();
    return afWindow::enterModal();
}

void afMessageBox::leaveModal() {
    // The state is copied before the base class ends the run. Clearing the pointer then makes
    // isChecked use the copy.
    if (m_checkBox && m_checkBox->getHandle())
        m_checked = m_checkBox->isChecked();
    m_checkBox = nullptr;
    afWindow::leaveModal();
}

bool afMessageBox::onDraw(afCanvas* canvas, afCanvasRegion*) {
    if (!canvas || !m_hwnd)
        return false;
    RECT client;
    GetClientRect(m_hwnd, &client);
    // The top of the button area is the border between the two colours. With a client 120 high and
    // a border at 80, rows 0 to 79 get the window colour and 80 to 119 the button face. Without a
    // bottom area the border is the client's top, so the button face covers everything.
    afRect bottom = m_bottom ? m_bottom->getFrame() : afRect(client);
    afRect top(client.left, client.top, client.right, bottom.top);
    canvas->fillRect(GetSysColor(COLOR_WINDOW), top);
    afRect lower(client.left, bottom.top, client.right, client.bottom);
    canvas->fillRect(GetSysColor(COLOR_BTNFACE), lower);
    COLORREF line = afResources::exists() ? afResources::getColor(LINE_COLOR) : GetSysColor(COLOR_BTNSHADOW);
    // Drawn after both fills, since it lies on the first row of the lower one.
    canvas->drawLine(line, client.left, bottom.top, client.right, bottom.top);
    return true;
}

} // namespace corvel
