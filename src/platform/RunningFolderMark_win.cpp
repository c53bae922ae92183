#include "RunningFolderMark.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace {
// Windows paths may be long (\\?\ forms); the module path is read into a buffer that
// grows until it fits.
std::wstring programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            return path.substr(0, path.find_last_of(L'\\'));
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A copy started through a short (8.3) path still names the folder by its long path,
// as the installer does.
std::wstring longPath(const std::wstring &path) {
    const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return path;
    std::wstring result(size, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), result.data(), size);
    if (length == 0 || length >= size)
        return path;
    result.resize(length);
    return result;
}
} // namespace

std::wstring runningFolderMutexName(const std::wstring &folder) {
    std::wstring name = longPath(folder);
    if (!name.empty())
        CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    // The namespace's own separator is the only character a name may not hold.
    std::replace(name.begin(), name.end(), L'\\', L'/');
    constexpr std::size_t keptCharacters = 200;
    if (name.size() > keptCharacters)
        name.erase(0, name.size() - keptCharacters);
    return L"Global\\tessaro-tools running in " + name;
}

bool markRunningFolder() {
    const std::wstring folder = programFolder();
    if (folder.empty())
        return false;
    // Never closed: the system releases it when the process ends, however it ends.
    return CreateMutexW(nullptr, FALSE, runningFolderMutexName(folder).c_str()) != nullptr;
}
