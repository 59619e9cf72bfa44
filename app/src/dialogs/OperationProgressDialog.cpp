/*
 * Shows the progress of a copy-like operation: a heading, the source and target texts, a progress
 * bar and a Cancel button, with the remaining time in the window's title. onCreated builds three
 * stacked layouts (header, body, footer) and disables the owners, and onDestroy enables them
 * again. The caller drives the display through the setters; those for labels and bar need the
 * views from onCreated. Cancel only closes the window with RESULT_CANCEL, so the work itself has
 * to be stopped elsewhere. onDraw paints the background from the places the layout gave the header
 * and footer.
 */
#include "corvel/app/OperationProgressDialog.h"

#include "corvel/widgets/createControl.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlProgressBar.h"
#include "corvel/widgets/afLabel.h"
#include "zem/text/ReadableSize.h"

namespace corvel {

namespace {

constexpr int PADDING = 10;
constexpr int CAPTION_GAP = 10;
constexpr int BAR_MARGIN = 10;
constexpr int HEADING_FONT = 4;
constexpr int FOOTER_GRAVITY = 21; // right, vertically centred
// The band between header and footer, and the lines that bound it, from the framework's
// colour table.
constexpr int BAND_COLOR = 26;
constexpr int LINE_COLOR = 6;

std::unique_ptr<afLayoutParamsLinear> params(int width, int height, float weight = 0.0f) {
    return std::make_unique<afLayoutParamsLinear>(width, height, weight);
}

afLabel* makeLabel(afView* parent, const std::wstring& text, int wrapMode) {
    auto* label = new afLabel(parent);
    label->setWrapMode(wrapMode);
    label->setText(text);
    return label;
}

} // namespace

OperationProgressDialog::OperationProgressDialog(afView* owner) : afWindow(owner) {
    // Only the width has a lower limit; the height follows the content, so it grows when a long
    // source or target text wraps.
    setMinimumSize(MINIMUM_WIDTH, 0);
    setSizeModes(SIZE_CONTENT, SIZE_CONTENT);
    m_title = L"";
}

std::unique_ptr<OperationProgressDialog> OperationProgressDialog::create(afView* owner) {
    return makeDialog<OperationProgressDialog>(owner);
}

bool OperationProgressDialog::buildSeed(Seed& seed) {
    static bool registered = false;
    registerOwnClass(*this, registered, L"OperationProgressDialog");
    seed.className = L"OperationProgressDialog";
    seed.style = WS_CAPTION | WS_SYSMENU; // 0x00C80000
    seed.exStyle = WS_EX_DLGMODALFRAME;
    seed.windowName = getTitle();
    return true;
}

// Every view is made here, and the base's onCreated runs only once the whole tree is in place. The
// header and footer are kept in members because onDraw reads their frames.
void OperationProgressDialog::onCreated() {
    setName(L"operation_progress_dialog");
    auto* root = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    setContentView(root);
    const int fill = afLayoutParams::FILL_PARENT;
    const int wrap = afLayoutParams::WRAP_CONTENT;

    m_header = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    m_header->setPadding(PADDING);
    root->addChild(m_header, params(fill, wrap));
    m_heading = makeLabel(this, L"Copying...", afLabel::WRAP_ELLIPSIS);
    // Without the resource table the heading stays in the label's own font.
    if (afResources::exists())
        m_heading->setFont(&afResources::getFont(HEADING_FONT));
    m_header->addChild(m_heading, params(fill, wrap, 1.0f));

    m_body = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    m_body->setPadding(PADDING);
    root->addChild(m_body, params(fill, wrap));
    auto* row = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    m_body->addChild(row, params(fill, wrap));
    auto* captions = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    captions->setPadding(0, 0, CAPTION_GAP, 0);
    row->addChild(captions, params(wrap, wrap));
    m_sourceCaption = makeLabel(this, L"From:", afLabel::WRAP_ELLIPSIS);
    captions->addChild(m_sourceCaption, params(wrap, wrap));
    m_targetCaption = makeLabel(this, L"To:", afLabel::WRAP_ELLIPSIS);
    captions->addChild(m_targetCaption, params(wrap, wrap));
    auto* texts = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    // The texts ask for no width of their own and carry the row's only weight, while the caption
    // column is as wide as its widest caption plus the gap.
    row->addChild(texts, params(0, wrap, 1.0f));
    m_source = makeLabel(this, L"...", afLabel::WRAP_WORDS);
    texts->addChild(m_source, params(fill, wrap));
    m_target = makeLabel(this, L"...", afLabel::WRAP_WORDS);
    texts->addChild(m_target, params(fill, wrap));
    m_bar = afControlProgressBar::create(this);
    // Held in a variable because the margins have to be set before the parameters are moved into
    // the layout.
    auto barParams = params(fill, wrap);
    barParams->setMargins(0, BAR_MARGIN, 0, BAR_MARGIN);
    m_body->addChild(m_bar, std::move(barParams));

    m_footer = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    m_footer->setPadding(PADDING);
    m_footer->setGravity(FOOTER_GRAVITY);
    root->addChild(m_footer, params(fill, wrap));
    m_cancel = afControlButton::create(this);
    m_cancel->setText(L"&Cancel");
    m_cancel->clickCallback.set(this, &OperationProgressDialog::onCancel);
    m_footer->addChild(m_cancel, params(wrap, wrap));

    afWindow::onCreated();
    // The operation works on what its owners show: every window up the chain waits.
    disableOwners(true);
}

void OperationProgressDialog::onCancel(void* self, afControlButton*) {
    static_cast<OperationProgressDialog*>(self)->close(RESULT_CANCEL);
}

void OperationProgressDialog::onDestroy() {
    // The counterpart of disableOwners in onCreated: without it the owners would stay disabled
    // after the dialog is gone.
    reenableOwners();
    afWindow::onDestroy();
}

bool OperationProgressDialog::onDraw(afCanvas* canvas, afCanvasRegion*) {
    // Until onCreated has made the header and footer there are no frames to paint between, and the
    // drawing is declined.
    if (!canvas || !m_hwnd || !m_header || !m_footer)
        return false;
    RECT client;
    GetClientRect(m_hwnd, &client);
    canvas->fillRect(GetSysColor(COLOR_BTNFACE), afRect(client));
    // With the header ending at 40 and the footer starting at 140, the band fills 40 to 140 and
    // the lines lie at 40 and 140. They are drawn after the band, which would otherwise cover the
    // upper one.
    int top = m_header->getFrame().bottom;
    int bottom = m_footer->getFrame().top;
    bool resources = afResources::exists();
    COLORREF band = resources ? afResources::getColor(BAND_COLOR) : GetSysColor(COLOR_WINDOW);
    COLORREF line = resources ? afResources::getColor(LINE_COLOR) : GetSysColor(COLOR_BTNSHADOW);
    canvas->fillRect(band, afRect(client.left, top, client.right, bottom));
    canvas->drawLine(line, client.left, top, client.right, top);
    canvas->drawLine(line, client.left, bottom, client.right, bottom);
    return true;
}

// Does nothing before onCreated has made the label: a text passed earlier is dropped, not kept for
// later. The setters for source, target and the bar behave the same way.
void OperationProgressDialog::setHeading(const std::wstring& text) {
    if (m_heading)
        m_heading->setText(text);
}

void OperationProgressDialog::setSource(const std::wstring& text) {
    if (m_source)
        m_source->setText(text);
}

void OperationProgressDialog::setTarget(const std::wstring& text) {
    if (m_target)
        m_target->setText(text);
}

void OperationProgressDialog::setProgressStyle(int style) {
    // Values other than these two styles are ignored and the bar keeps its current style.
    if (m_bar && (style == afControlProgressBar::STYLE_MARQUEE || style == afControlProgressBar::STYLE_DETERMINATE))
        m_bar->setStyle(style);
}

void OperationProgressDialog::setRange(int maximum) {
    // The lower end is fixed at 0, so positions count up from there to maximum.
    if (m_bar)
        m_bar->setRange(0, maximum);
}

void OperationProgressDialog::setPosition(int position) {
    if (m_bar)
        m_bar->setPosition(position);
}

// A negative value means that no estimate exists yet. Zero counts as a real duration and is
// formatted like the others.
void OperationProgressDialog::setRemaining(int64_t seconds) {
    if (seconds < 0) {
        setTitle(L"Estimating time...");
        return;
    }
    std::wstring title;
    // formatDuration fills the string first and the suffix is then appended to it, so the title
    // reads as the duration followed by " remaining...".
    zem::formatDuration(&title, seconds);
    title += L" remaining...";
    setTitle(title.c_str());
}

} // namespace corvel
