#include "CodePageText.h"

#include <windows.h>

#include <climits>

std::wstring wideFromCodePage(std::string_view bytes, unsigned codePage) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX))
        return {};
    const int byteCount = int(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), byteCount, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), byteCount, text.data(), length);
    return text;
}
