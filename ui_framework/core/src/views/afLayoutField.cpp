/*
 * Builds a form field on demand: a vertical layout with one horizontal row that holds a caption
 * and a help text side by side. The row and both labels are made by the first call that needs them
 * and reused afterwards, so setLabel and setHelpText can come in either order and be repeated to
 * change the text.
 */
#include "corvel/ui/afLayoutField.h"

#include "corvel/ui/afApp.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afWidgetKit.h"
#include "zem/base/Exception.h"

namespace corvel {

afLayoutField::afLayoutField(afView* owner) : afLayoutLinear(owner, VERTICAL) {}

afLayoutLinear* afLayoutField::createContent() {
    if (m_content)
        return m_content;
    m_content = new afLayoutLinear(this, HORIZONTAL);
    addChild(m_content,
             std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
    return m_content;
}

// A missing kit and a kit that returns no label both throw, so callers need no null test. The
// throw comes before m_caption or m_help is assigned, so a later call tries again.
afILabel* afLayoutField::makeLabel() {
    afIWidgetKit* kit = afApp::getWidgetKit();
    afILabel* label = kit ? kit->createLabel(this) : nullptr;
    if (!label)
        throw zem::IllegalStateException(L"No widget kit to make labels.");
    return label;
}

afILabel* afLayoutField::setLabel(const std::wstring& text) {
    if (!m_caption) {
        afLayoutLinear* content = createContent();
        m_caption = makeLabel();
        auto params =
            std::make_unique<afLayoutParamsLinear>(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
        params->gravity = GRAVITY_LEFT;
        // Index 0 puts the caption in front of a help text that was added earlier; setHelpText
        // appends with -1.
        content->addChild(m_caption->getView(), std::move(params), 0);
        m_caption->setVisualStyle(3);
        m_caption->getView()->setPadding(0, 0, 10, 5);
    }
    m_caption->setText(text);
    return m_caption;
}

afILabel* afLayoutField::setHelpText(const std::wstring& text, int style) {
    if (!m_help) {
        afLayoutLinear* content = createContent();
        m_help = makeLabel();
        content->addChild(
            m_help->getView(),
            std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT), -1);
    }
    m_help->setVisualStyle(style);
    if (afResources::exists())
        m_help->setLabelFont(afResources::getFont(0));
    m_help->setDisplayAttributes(3, 6);
    m_help->getView()->needLayout("afLabel::setVisualStyle");
    m_help->setText(text);
    m_helpText = text;
    m_helpStyle = style;
    return m_help;
}

} // namespace corvel
