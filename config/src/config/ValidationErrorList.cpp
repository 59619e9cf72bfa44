/*
 * Owns a list of validation errors and keeps m_counts[s] equal to the number of errors with
 * severity s.
 */
#include "corvel/config/ValidationErrorList.h"

#include "zem/base/Assert.h"

#include <utility>

namespace corvel {

namespace {
const uint32_t MAX_SEVERITY = 0x100;
}

ValidationErrorList::~ValidationErrorList() {
    clear();
}

void ValidationErrorList::add(std::unique_ptr<ValidationError> error) {
    zem::throwIfNull(error.get());
    uint32_t severity = error->getSeverity();
    // Severities index the counters: a wild one would make the vector enormous.
    ZEM_ASSERT_MSG(severity < MAX_SEVERITY, L"severity < MAX_SEVERITY");
    // Grown before the error is stored, so a failed allocation leaves the list unchanged; severity
    // 3 needs four counters.
    if (severity >= m_counts.size())
        m_counts.resize(static_cast<size_t>(severity) + 1, 0);
    m_errors.push_back(std::move(error));
    ++m_counts[severity];
}

void ValidationErrorList::clear() {
    m_errors.clear();
    m_counts.clear();
}

void ValidationErrorList::assign(const ValidationErrorList& other) {
    // Without this check clear would destroy the errors about to be cloned.
    if (&other == this)
        return;
    clear();
    m_errors.reserve(other.m_errors.size());
    for (const std::unique_ptr<ValidationError>& error : other.m_errors)
        m_errors.push_back(error->clone());
    m_counts = other.m_counts;
}

} // namespace corvel
