// Checks a theme file's dictionary before the theme reads it: what the reader would stop
// at (no "settings" list, an item that is not a dictionary, a rule's scope that is not a
// selector) becomes an error placed in the file, so that the editor marks the line
// instead of the save only naming a position inside one selector.
#pragma once
#include "corvel/bundles/BundleEntryValidator.h"

namespace corvel {

class ThemeValidator : public BundleEntryValidator {
public:
    bool validate(ValidationErrorList* errors, const zem::Value* value) override;
};

} // namespace corvel
