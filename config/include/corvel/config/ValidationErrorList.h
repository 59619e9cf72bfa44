// The validation errors of one subject in the order they were found, with a count per
// severity so that a view can say at once how many errors and warnings there are.
#pragma once
#include "corvel/config/ValidationError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

class ValidationErrorList {
    typedef std::vector<std::unique_ptr<ValidationError>> Errors;

public:
    // Walks the errors as plain pointers; the list keeps owning them.
    class const_iterator {
    public:
        explicit const_iterator(Errors::const_iterator at) : m_at(at) {}
        const ValidationError* operator*() const { return m_at->get(); }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        Errors::const_iterator m_at;
    };

    ValidationErrorList() = default;
    ~ValidationErrorList();
    ValidationErrorList(const ValidationErrorList&) = delete;
    ValidationErrorList& operator=(const ValidationErrorList&) = delete;

    // A null error throws NullPointerException and changes nothing.
    void add(std::unique_ptr<ValidationError> error);
    // Deletes every error and empties the counters.
    void clear();
    // Replaces the content with whole copies of other's errors (class, text, severity,
    // tags) and its counters.
    void assign(const ValidationErrorList& other);

    // The number of errors of that severity; 0 for a severity never added.
    uint32_t count(uint32_t severity) const { return severity < m_counts.size() ? m_counts[severity] : 0; }
    const std::vector<uint32_t>& counts() const { return m_counts; }

    size_t size() const { return m_errors.size(); }
    bool empty() const { return m_errors.empty(); }
    const ValidationError* at(size_t index) const { return m_errors.at(index).get(); }
    const_iterator begin() const { return const_iterator(m_errors.begin()); }
    const_iterator end() const { return const_iterator(m_errors.end()); }

private:
    Errors m_errors;                // never null, in the order added
    std::vector<uint32_t> m_counts; // by severity; size > every severity added
};

} // namespace corvel
