// The check that a load read every entry as reading it alone reads it: the loader reads
// files on several threads and takes the entries in on one, and must end each entry as a
// plain reload of that entry ends it. For the load's test and its fuzzer.
#pragma once
#include "corvel/bundles/BundleEntryError.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Language.h"
#include "zem/value/DictionaryValue.h"
#include "zem/writer/ValueWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace bundletest {

// What reading left in an entry: its title, whether it loaded, its errors, its value and,
// for a grammar, its name and file types.
inline std::wstring readState(corvel::BundleEntry* entry) {
    std::wstring state = entry->getTitle() + L"|" + (entry->isLoaded() ? L"loaded" : L"unloaded");
    for (size_t i = 0; i < entry->getErrors().size(); ++i) {
        auto* error = dynamic_cast<const corvel::BundleEntryError*>(entry->getErrors().at(i));
        state += L"|" + (error ? error->message() : std::wstring(L"?"));
    }
    std::wstring value;
    if (std::shared_ptr<zem::DictionaryValue> dictionary = entry->getValue())
        zem::formatJasmine(dictionary.get(), value);
    state += L"|" + value;
    if (entry->getType() == corvel::LANGUAGE_TYPE_ID) {
        auto* language = static_cast<corvel::Language*>(entry);
        state += L"|" + language->getName();
        for (const std::wstring& type : language->getFileTypes())
            state += L"," + type;
    }
    return state;
}

struct ReadDifference {
    size_t compared = 0;
    std::wstring loaded; // empty when every entry read as it reads alone
    std::wstring alone;
};

// Every entry the manager holds, against a new entry of its kind at its locations read alone.
inline ReadDifference compareWithReadingAlone(corvel::BundleManager& manager) {
    ReadDifference result;
    std::vector<corvel::BundleEntryTypeInfo> kinds;
    manager.getEntryTypes(kinds);
    std::vector<corvel::BundleEntry*> entries;
    for (const corvel::BundleEntryTypeInfo& kind : kinds)
        manager.getEntriesOfType(kind.typeId, entries);
    for (corvel::BundleEntry* entry : entries) {
        corvel::BundleEntry* alone = manager.createEntry(entry->getType(), entry->getUuid());
        for (const corvel::BundleEntryLocation& location : entry->getLocations()) {
            if (!location.bundle.isEmpty())
                location.storeIn(*alone);
        }
        alone->reload();
        std::wstring loadedState = readState(entry);
        std::wstring aloneState = readState(alone);
        alone->release();
        ++result.compared;
        if (loadedState != aloneState) {
            result.loaded = loadedState;
            result.alone = aloneState;
            break;
        }
    }
    return result;
}

} // namespace bundletest
