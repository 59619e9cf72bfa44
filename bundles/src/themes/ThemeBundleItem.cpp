/*
 * Reads a theme's properties into the DocumentTheme it holds. The shared object stays the same and
 * only its contents are swapped.
 */
#include "corvel/bundles/ThemeBundleItem.h"

#include "corvel/bundles/BundleEntryError.h"
#include "corvel/document/DocumentTheme.h"
#include "zem/base/Exception.h"

#include <memory>

namespace corvel {

ThemeBundleItem::ThemeBundleItem(const BundleEntryTypeInfo* typeInfo, const zem::Uuid& uuid)
    : BundleItem(typeInfo, uuid), m_theme(std::make_shared<DocumentTheme>()) {}

ThemeBundleItem::~ThemeBundleItem() = default;

void ThemeBundleItem::readProperties(const zem::AbstractDictionaryValue* dictionary) {
    BundleItem::readProperties(dictionary);
    if (!dictionary)
        return;
    // Reading into a local keeps a failed read from disturbing a theme that was read whole before.
    DocumentTheme read;
    try {
        read.read(*dictionary);
    } catch (const zem::Exception& e) {
        getErrors().add(std::make_unique<BundleEntryError>(ValidationError::ERROR_SEVERITY, e.message()));
        // Never read whole: what was read before the fault is better than nothing.
        if (!m_themeRead)
            m_theme->swapContents(read);
        return;
    }
    m_theme->swapContents(read);
    // From here on a failed read leaves the theme as it is.
    m_themeRead = true;
}

} // namespace corvel
