// Finds regular-expression matches, running the engine directly over the document's
// text. Forward it searches; backward it tries anchored matches at successive
// positions going back, so the match starting nearest before the search position wins.
#pragma once
#include "corvel/document/Finder.h"

#include <memory>
#include <string>

namespace corvel {

class FinderRegEx : public Finder {
public:
    // Throws std::exception (the engine's compile error) for a bad pattern. A surrogate pair
    // is one character: "." takes it whole, and no match or group starts or ends inside one.
    // keepPairs off only for comparisons: the engine's own reading of the units.
    FinderRegEx(const std::wstring& pattern, bool ignoreCase, bool keepPairs = true);
    ~FinderRegEx() override;

    const zem::MatchResults& find(const Document& document, int32_t lower, int32_t upper, bool backward) override;
    const zem::MatchResults& findExceptEmptyAtUpper(const Document& document, int32_t lower, int32_t upper,
                                                    bool backward) override;

    void beginRun(int32_t length) override;
    void endRun() override;
    bool gaveUp() const override;
    std::wstring failure() const override;

    // The literal scan ahead of the engine; on by default (off for comparisons).
    void setPrefilter(bool on) { m_prefilterOn = on; }
    // Only matches that stand as whole words, as plain find takes them; off by default. The
    // engine's first match at a place is the one tested: a shorter or longer one there that
    // would stand is not looked for.
    void setWholeWords(bool on);

private:
    const zem::MatchResults& search(const Document& document, int32_t lower, int32_t upper, bool backward,
                                    bool emptyAtUpper);

    struct Engine;
    std::unique_ptr<Engine> m_engine;
    zem::MatchResultsSimple m_results;
    int32_t m_lastDistance = 0; // of the last match start from the search origin
    bool m_prefilterOn = true;
};

} // namespace corvel
