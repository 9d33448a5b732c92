// The padded number and the elapsed-time text against what they promise: padding only in front
// or behind, never a cut; the decoded fields in range; HHH:MM:SS.CC with the hundredths rounded
// half to even from the fields given.
#include "FuzzInput.h"

#include "core/__Date.h"
#include "core/__Str.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{

std::size_t Characters(const std::string &S)
{
    std::size_t Count = 0;
    for (unsigned char C : S)
        Count += (C & 0xC0) != 0x80;
    return Count;
}

void CheckPadStr(TFuzzInput &In)
{
    const char Pad = In.Take<char>();
    const int32_t Width = In.Take<int32_t>() % 300;
    const bool AtRight = In.TakeBool();
    const std::string Before = In.Rest();
    std::string S = Before;
    PadStr(S, Pad, Width, AtRight);
    const std::size_t Had = Characters(Before);
    if (Width <= 0 || Width > 255 || Had >= static_cast<std::size_t>(Width)) {
        FuzzCheck(S == Before, "PadStr changed a text it must leave", S);
        return;
    }
    const std::size_t Added = static_cast<std::size_t>(Width) - Had;
    FuzzCheck(S.size() == Before.size() + Added, "PadStr added the wrong count", S);
    const std::string Kept = AtRight ? S.substr(0, Before.size()) : S.substr(Added);
    const std::string Padding = AtRight ? S.substr(Before.size()) : S.substr(0, Added);
    FuzzCheck(Kept == Before, "PadStr changed the text itself", S);
    FuzzCheck(Padding == std::string(Added, Pad), "PadStr padded with another character", S);
}

void CheckNumbers(TFuzzInput &In)
{
    const int64_t Value = In.Take<int64_t>();
    const int32_t Width = In.Take<int32_t>() % 300;
    const char Pad = In.Take<char>();
    char Plain[32];
    std::snprintf(Plain, sizeof Plain, "%" PRId64, Value);
    std::string Expected = Plain;
    if (Width > 0 && Width <= 255 && Expected.size() < static_cast<std::size_t>(Width))
        Expected.insert(0, static_cast<std::size_t>(Width) - Expected.size(), Pad);
    const std::string Got = IntToStrPad(Value, Width, Pad);
    FuzzCheck(Got == Expected, "IntToStrPad", Got);

    const auto Value32 = static_cast<int32_t>(Value);
    FuzzCheck(IntToStrZero(Value32, Width) == IntToStrPad(Value32, Width, '0'),
              "IntToStrZero is not IntToStrPad with zeros", IntToStrZero(Value32, Width));
}

// Parses HHH:MM:SS.CC (three or more hour digits) into hundredths; -1 if it is not that form.
int64_t ParseElapsed(const std::string &Text)
{
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos || Colon < 3 || Text.size() != Colon + 9 ||
        Text[Colon + 3] != ':' || Text[Colon + 6] != '.')
        return -1;
    int64_t Hours = 0;
    for (std::size_t I = 0; I < Colon; ++I) {
        if (Text[I] < '0' || Text[I] > '9')
            return -1;
        Hours = Hours * 10 + (Text[I] - '0');
    }
    int Fields[3] = {};
    for (int F = 0; F < 3; ++F) {
        const char A = Text[Colon + 1 + 3 * F], B = Text[Colon + 2 + 3 * F];
        if (A < '0' || A > '9' || B < '0' || B > '9')
            return -1;
        Fields[F] = (A - '0') * 10 + (B - '0');
    }
    if (Fields[0] > 59 || Fields[1] > 59)
        return -1;
    return ((Hours * 60 + Fields[0]) * 60 + Fields[1]) * 100 + Fields[2];
}

void CheckElapsedText(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec)
{
    const std::string Text = ElapsedToStr(Hour, Min, Sec, MSec);
    const int64_t Got = ParseElapsed(Text);
    FuzzCheck(Got >= 0, "ElapsedToStr is not HHH:MM:SS.CC", Text);
    const int64_t MSecs = ((int64_t{Hour} * 60 + Min) * 60 + Sec) * 1000 + MSec;
    int64_t Hundredths = MSecs / 10;
    if (MSecs % 10 > 5 || (MSecs % 10 == 5 && Hundredths % 2 != 0))
        ++Hundredths;
    FuzzCheck(Got == Hundredths, "ElapsedToStr shows another time", Text);
}

void CheckDecodeElapsed(TFuzzInput &In)
{
    const double Elapsed = In.Take<double>();
    uint16_t Hour = 1, Min = 1, Sec = 1, MSec = 1;
    DecodeElapsed(Elapsed, Hour, Min, Sec, MSec);
    FuzzCheck(Min < 60 && Sec < 60 && MSec < 1000, "DecodeElapsed: a field out of range");
    const double Total = ((double(Hour) * 60 + Min) * 60 + Sec) * 1000 + MSec;
    if (std::isnan(Elapsed)) {
        FuzzCheck(Total == 0, "DecodeElapsed: not a number gives a time");
    } else {
        const double Wanted = std::fabs(Elapsed) * 86400000.0;
        const double Largest = 65536.0 * 3600000 - 1;
        if (Wanted >= Largest)
            FuzzCheck(Total == Largest, "DecodeElapsed: no saturation");
        else
            FuzzCheck(std::fabs(Total - Wanted) <= 0.5 + Wanted * 1e-15,
                      "DecodeElapsed: not the nearest millisecond");
    }
    CheckElapsedText(Hour, Min, Sec, MSec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    switch (In.Take<uint8_t>() % 4) {
    case 0:
        CheckPadStr(In);
        break;
    case 1:
        CheckNumbers(In);
        break;
    case 2:
        CheckDecodeElapsed(In);
        break;
    default: {
        const auto Hour = In.Take<uint16_t>(), Min = In.Take<uint16_t>(), Sec = In.Take<uint16_t>(),
                   MSec = In.Take<uint16_t>();
        CheckElapsedText(Hour, Min, Sec, MSec);
    }
    }
    return 0;
}
