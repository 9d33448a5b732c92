#include "core/__Str.h"

#include <cstddef>

namespace
{

// Texts are UTF-8, so the width is measured in characters: every byte that is
// not a continuation byte (0x80-0xBF) starts a new character.
std::size_t CharCount(const std::string &S)
{
    std::size_t Count = 0;
    for (unsigned char C : S)
        if ((C & 0xC0) != 0x80)
            ++Count;
    return Count;
}

} // namespace

void PadStr(std::string &S, char PadChar, int32_t Width, bool AtRight)
{
    if (Width <= 0 || Width > 255)
        return;
    const std::size_t Length = CharCount(S);
    const std::size_t Wanted = static_cast<std::size_t>(Width);
    if (Length >= Wanted)
        return;
    if (AtRight)
        S.append(Wanted - Length, PadChar);
    else
        S.insert(0, Wanted - Length, PadChar);
}

std::string IntToStrZero(int32_t Value, int32_t Width)
{
    return IntToStrPad(Value, Width, '0');
}

std::string IntToStrPad(int64_t Value, int32_t Width, char PadChar)
{
    // std::to_string gives plain digits with a leading '-' only, INT64_MIN included.
    std::string S = std::to_string(Value);
    if (Width > 0)
        PadStr(S, PadChar, Width, false);
    return S;
}
