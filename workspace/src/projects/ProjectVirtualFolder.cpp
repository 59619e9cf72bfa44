/*
 * Saves, loads and copies a project folder that groups items without being a directory on disk.
 * writeTo and readTree share one form, the name under vdir and the children in the list content.
 * In reading, the key found in a child decides its class, and each child then reads itself.
 * Questions about paths are passed to the children, as the folder has no real path.
 */
#include "corvel/projects/ProjectVirtualFolder.h"

#include "corvel/jasmine/JasmineValue.h"
#include "zem/base/Format.h"

namespace corvel {

void ProjectVirtualFolder::writeTo(JasmineValue& out) const {
    out.getOrAddEntry(L"vdir").setString(name());
    JasmineValue& content = out.getOrAddEntry(L"content");
    content.initPayload(JasmineValue::TYPE_LIST);
    for (size_t i = 0; i < childCount(); ++i) {
        JasmineValue& entry = content.appendElement();
        entry.initPayload(JasmineValue::TYPE_DICTIONARY);
        childAt(i)->writeTo(entry);
    }
}

void ProjectVirtualFolder::readFrom(const JasmineValue& in) {
    readTree(in, 0);
}

// The outermost folder has depth 0, so the deepest one read has depth MAX_DEPTH - 1; anything
// nested further is left out with its content. Without a string under vdir the folder stays as it
// was.
void ProjectVirtualFolder::readTree(const JasmineValue& in, int depth) {
    const JasmineValue& title = in.find(L"vdir");
    if (title.getType() != JasmineValue::TYPE_STRING)
        return;
    setName(title.asString(L""));
    const JasmineValue* first = nullptr;
    const JasmineValue* last = nullptr;
    in.find(L"content").listRange(first, last);
    for (const JasmineValue* element = first; element && element != last; ++element) {
        // The order decides when several keys are present: an element with both vdir and dir
        // becomes a virtual folder. One with none of the three is skipped.
        if (element->find(L"vdir").getType() == JasmineValue::TYPE_STRING) {
            // A file crafted to nest without end must not exhaust the stack.
            if (depth + 1 >= MAX_DEPTH)
                continue;
            appendChild(std::make_unique<ProjectVirtualFolder>(getProject()))->readTree(*element, depth + 1);
        } else if (element->find(L"dir").getType() == JasmineValue::TYPE_STRING) {
            appendChild(std::make_unique<ProjectFolder>(getProject()))->readFrom(*element);
        } else if (element->find(L"file").getType() == JasmineValue::TYPE_STRING) {
            appendChild(std::make_unique<ProjectItem>(getProject()))->readFrom(*element);
        }
    }
}

void ProjectVirtualFolder::getPath(std::wstring& out) const {
    // The object's address keeps two folders of the same name apart. The text differs from run to
    // run, so it is of no use in a saved file.
    out = zem::format(L".\\VirtualFolder_%p %s", static_cast<const void*>(this), getName());
}

bool ProjectVirtualFolder::overlapsPath(const wchar_t* path) const {
    for (size_t i = 0; i < childCount(); ++i) {
        if (childAt(i)->overlapsPath(path))
            return true;
    }
    return false;
}

std::unique_ptr<ProjectItem> ProjectVirtualFolder::clone(uint32_t indexedFlag) const {
    std::unique_ptr<ProjectVirtualFolder> copy(new ProjectVirtualFolder(*this, indexedFlag));
    cloneChildrenInto(copy.get(), indexedFlag);
    return copy;
}

} // namespace corvel
