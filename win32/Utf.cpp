/*
 * Converts text between UTF-8 and UTF-16 by calling the Windows converter twice, first to measure
 * the result and then to fill a string of that size.
 */
#include "Utf.h"

#include <windows.h>

std::wstring Wide(std::string_view Utf8)
{
    // The converter reports a length of zero as an error, so empty text returns before it.
    if (Utf8.empty())
        return {};
    const int Size = static_cast<int>(Utf8.size());
    const int Length = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Size, nullptr, 0);
    std::wstring Text(static_cast<size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), Size, Text.data(), Length);
    return Text;
}

std::string Narrow(std::wstring_view Utf16)
{
    if (Utf16.empty())
        return {};
    const int Size = static_cast<int>(Utf16.size());
    const int Length =
        WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), Size, nullptr, 0, nullptr, nullptr);
    std::string Text(static_cast<size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), Size, Text.data(), Length, nullptr, nullptr);
    return Text;
}
