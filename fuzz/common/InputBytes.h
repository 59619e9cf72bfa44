// A fuzzing input read as a row of choices, a byte at a time: the fuzzers that build a
// scene from their input (edits, keys, sizes) read it this way; past its end every
// choice is 0.
#pragma once
#include <string>

namespace fuzz {

class InputBytes {
public:
    explicit InputBytes(const std::string& input) : m_input(input) {}
    unsigned next() { return m_at < m_input.size() ? static_cast<unsigned char>(m_input[m_at++]) : 0; }
    bool done() const { return m_at >= m_input.size(); }

private:
    const std::string& m_input;
    size_t m_at = 0;
};

} // namespace fuzz
