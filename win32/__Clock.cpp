/*
 * Reads the system's clocks and writes moments out in the user's regional formats. Times travel as
 * TDateTime, a count of days with the time of day as its fraction, and are split back into
 * calendar fields before Windows formats them. The clock and text objects are each built on first
 * request and then shared by later callers.
 */
#include "__Clock.h"

#include <windows.h>

#include "Utf.h"

namespace
{

// Windows 10 and later; looked up, since importing it keeps the program from loading on
// older systems (and under Wine, which lacks it).
using TQueryInterruptTimePrecise = VOID(WINAPI *)(PULONGLONG);

// Takes the first module that exports the function; a null result makes Steady fall back to the
// tick count.
TQueryInterruptTimePrecise FindInterruptTime()
{
    for (const wchar_t *Module : {L"kernelbase.dll", L"kernel32.dll"})
        if (HMODULE Handle = GetModuleHandleW(Module))
            if (FARPROC Proc = GetProcAddress(Handle, "QueryInterruptTimePrecise"))
                return reinterpret_cast<TQueryInterruptTimePrecise>(
                    reinterpret_cast<void (*)()>(Proc));
    return nullptr;
}

class TSystemClocks final : public TClocks
{
public:
    TDateTime Steady() const override
    {
        // Both count the time asleep too: the interrupt time in 100 ns units, the tick count
        // in milliseconds.
        if (FInterruptTime) {
            ULONGLONG Units = 0;
            FInterruptTime(&Units);
            // Ten thousand units make a millisecond: 36,000,000,000 units are 3,600,000 ms, or
            // 1/24 of a day.
            return static_cast<double>(Units) / 1e4 / MSecsPerDay;
        }
        return static_cast<double>(GetTickCount64()) / MSecsPerDay;
    }
    TDateTime Wall() const override
    {
        SYSTEMTIME T;
        GetLocalTime(&T);
        return EncodeDateTime(T.wYear, T.wMonth, T.wDay, T.wHour, T.wMinute, T.wSecond,
                              T.wMilliseconds);
    }

private:
    // Looked up once per object, so that readings subtracted from each other come from the same
    // counter.
    const TQueryInterruptTimePrecise FInterruptTime = FindInterruptTime();
};

SYSTEMTIME SystemTime(TDateTime DateTime)
{
    const TDateTimeParts D = DecodeDateTime(DateTime);
    SYSTEMTIME T{};
    T.wYear = static_cast<WORD>(D.Year);
    T.wMonth = static_cast<WORD>(D.Month);
    T.wDayOfWeek = static_cast<WORD>(D.WeekDay);
    T.wDay = static_cast<WORD>(D.Day);
    T.wHour = static_cast<WORD>(D.Hour);
    T.wMinute = static_cast<WORD>(D.Min);
    T.wSecond = static_cast<WORD>(D.Sec);
    T.wMilliseconds = static_cast<WORD>(D.MSec);
    return T;
}

class TSystemRegionalText final : public TRegionalText
{
public:
    std::string DateText(TDateTime DateTime) const override
    {
        const SYSTEMTIME T = SystemTime(DateTime);
        wchar_t Buffer[128];
        const int Length = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &T, nullptr, Buffer,
                                          static_cast<int>(std::size(Buffer)));
        // Length counts the closing null, which is cut off: 18.12.2026 is reported as 11 and keeps
        // 10 characters. Zero means failure and gives empty text.
        return Length > 0 ? Narrow(std::wstring_view(Buffer, Length - 1)) : std::string();
    }
    std::string TimeText(TDateTime DateTime) const override
    {
        const SYSTEMTIME T = SystemTime(DateTime);
        wchar_t Buffer[128];
        // With no flags set, the user's time format applies unshortened, including its seconds.
        const int Length = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &T, nullptr, Buffer,
                                          static_cast<int>(std::size(Buffer)));
        return Length > 0 ? Narrow(std::wstring_view(Buffer, Length - 1)) : std::string();
    }
};

} // namespace

const TClocks &SystemClocks()
{
    static const TSystemClocks Clocks;
    return Clocks;
}

const TRegionalText &SystemRegionalText()
{
    static const TSystemRegionalText Text;
    return Text;
}
