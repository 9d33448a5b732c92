#pragma once

#include <string>
#include <string_view>

// The core speaks UTF-8, Windows UTF-16.
std::wstring Wide(std::string_view Utf8);
std::string Narrow(std::wstring_view Utf16);
