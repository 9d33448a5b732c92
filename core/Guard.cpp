#include "core/Guard.h"

#include <cstdint>

std::string FileNamePart(std::string_view Path, std::string_view Separators)
{
    const std::size_t Cut = Path.find_last_of(Separators);
    return std::string(Cut == std::string_view::npos ? Path : Path.substr(Cut + 1));
}

std::string InstanceName(std::string_view ExePath, std::string_view Separators)
{
    std::string Name = FileNamePart(ExePath, Separators);
    const std::size_t Dot = Name.rfind('.');
    if (Dot != std::string::npos && Dot > 0)
        Name.resize(Dot);
    return Name;
}

std::string LockFileName(std::string_view InstanceName)
{
    constexpr std::size_t NameMax = 255;
    constexpr std::string_view Suffix = ".lock";
    constexpr std::size_t TagSize = 1 + 16;
    // A hashed lock keeps at most this much of the name. Any name as long is hashed too: were a
    // name of that start, a tilde and sixteen hex digits kept whole, its lock would be a long
    // name's, and the one copy would shut the other out.
    constexpr std::size_t KeepMax = NameMax - Suffix.size() - TagSize;
    if (InstanceName.size() <= KeepMax)
        return std::string(InstanceName) + std::string(Suffix);
    // FNV-1a, 64 bits: it only has to tell apart the names one user gives one program.
    std::uint64_t Hash = 14695981039346656037ull;
    for (const char C : InstanceName) {
        Hash ^= static_cast<unsigned char>(C);
        Hash *= 1099511628211ull;
    }
    std::string Tag = "~";
    for (int Shift = 60; Shift >= 0; Shift -= 4)
        Tag += "0123456789abcdef"[(Hash >> Shift) & 0xf];
    std::size_t Keep = KeepMax;
    // Not in the middle of a UTF-8 sequence: back over continuation bytes to a lead byte.
    const auto Continuation = [&](std::size_t At) {
        return (static_cast<unsigned char>(InstanceName[At]) & 0xc0) == 0x80;
    };
    std::size_t Cut = Keep;
    while (Cut > 0 && Continuation(Cut))
        --Cut;
    if (Keep - Cut < 4)
        Keep = Cut;
    return std::string(InstanceName.substr(0, Keep)) + Tag + std::string(Suffix);
}

std::string InstanceMessage(TInstanceCheck Check, std::string_view ExePath,
                            std::string_view Separators)
{
    switch (Check) {
    case TInstanceCheck::First:
        break;
    case TInstanceCheck::AlreadyRunning:
        // The name between first-strong and pop directional isolates: direction controls or
        // right-to-left letters in it stay inside and cannot reorder the words around it.
        return "Одна копия приложения : \"\u2068" + FileNamePart(ExePath, Separators) +
               "\u2069\" - уже работает";
    case TInstanceCheck::Failed:
        return "Ошибка выделения памяти";
    }
    return {};
}
