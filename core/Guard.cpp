#include "core/Guard.h"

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

std::string InstanceMessage(TInstanceCheck Check, std::string_view ExePath,
                            std::string_view Separators)
{
    switch (Check) {
    case TInstanceCheck::First:
        break;
    case TInstanceCheck::AlreadyRunning:
        return "Одна копия приложения : \"" + FileNamePart(ExePath, Separators) +
               "\" - уже работает";
    case TInstanceCheck::Failed:
        return "Ошибка выделения памяти";
    }
    return {};
}
