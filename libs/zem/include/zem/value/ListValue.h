// An ordered list of owned child nodes.
#pragma once
#include "zem/value/Value.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace zem {

class DictionaryValue;

class ListValue : public Value {
    typedef std::vector<std::unique_ptr<Value>> Items;

public:
    // Walks the elements as plain pointers; the list keeps owning them.
    class const_iterator {
    public:
        typedef std::random_access_iterator_tag iterator_category;
        typedef Value* value_type;
        typedef std::ptrdiff_t difference_type;
        typedef Value* const* pointer;
        typedef Value* reference;

        const_iterator() = default;
        Value* operator*() const { return m_at->get(); }
        Value* operator[](difference_type n) const { return m_at[n].get(); }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_at;
            return old;
        }
        const_iterator& operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --m_at;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            m_at -= n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return const_iterator(m_at + n); }
        const_iterator operator-(difference_type n) const { return const_iterator(m_at - n); }
        difference_type operator-(const const_iterator& other) const { return m_at - other.m_at; }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }
        bool operator<(const const_iterator& other) const { return m_at < other.m_at; }

    private:
        friend class ListValue;
        explicit const_iterator(Items::const_iterator at) : m_at(at) {}
        Items::const_iterator m_at;
    };

    ListValue() : Value(KIND_LIST) {}
    // Deep trees are torn down without recursion.
    ~ListValue() override;

    std::unique_ptr<Value> clone() const override;
    // clone() for a caller that wants the list type back.
    std::unique_ptr<ListValue> cloneList() const;
    bool equals(const Value* other) const override;

    // A null value is an assertion failure.
    void append(std::unique_ptr<Value> value);

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // index < size() (assertion).
    Value* at(size_t index) const;
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

    // Throws ListIndexNotFoundValueException past the end and InvalidTypeInListValueException
    // when the element is not a dictionary.
    DictionaryValue* getDictionaryAt(unsigned index) const;

private:
    friend class ValueTreeAccess;
    Items m_items; // never null
};

// A new empty list.
std::unique_ptr<ListValue> createListValue();

} // namespace zem
