// The shipped bundles' source folder, and a plain copy of a folder tree, for tests that
// load the shipped bundles from a folder of their own.
#pragma once
#include <windows.h>

#include <string>

namespace bundletest {

// A folder of the source tree, named by the build as a Unix path, as a Windows path.
inline std::wstring sourceFolder(const wchar_t* unixPath) {
    std::wstring path = std::wstring(L"Z:") + unixPath;
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

// The folder the build keeps the shipped bundles in, as a Windows path.
inline std::wstring shippedFolder() {
    return sourceFolder(CORVEL_SHIPPED_DIR);
}

inline bool copyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = copyTree(from + L"\\" + name, to + L"\\" + name) && ok;
        else
            ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

} // namespace bundletest
