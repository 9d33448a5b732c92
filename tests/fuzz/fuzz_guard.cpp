// The guard's names from any path, Linux's or Windows': the file-name part holds no separator
// and ends the path; the instance name is it less one extension; the lock's name is at most
// 255 bytes, valid UTF-8 where the name is, and another name's only when the names are alike;
// the refusal names the file as the path has it.
#include "FuzzInput.h"

#include "core/Guard.h"

#include <string>
#include <string_view>

namespace
{

bool ValidUtf8(std::string_view S)
{
    std::size_t I = 0;
    while (I < S.size()) {
        const auto C = static_cast<unsigned char>(S[I]);
        std::size_t More = 0;
        unsigned Code = 0;
        if (C < 0x80) {
            ++I;
            continue;
        }
        if (C >= 0xC2 && C <= 0xDF) {
            More = 1;
            Code = C & 0x1F;
        } else if (C >= 0xE0 && C <= 0xEF) {
            More = 2;
            Code = C & 0x0F;
        } else if (C >= 0xF0 && C <= 0xF4) {
            More = 3;
            Code = C & 0x07;
        } else {
            return false;
        }
        if (I + More >= S.size())
            return false;
        for (std::size_t K = 1; K <= More; ++K) {
            const auto Next = static_cast<unsigned char>(S[I + K]);
            if ((Next & 0xC0) != 0x80)
                return false;
            Code = (Code << 6) | (Next & 0x3F);
        }
        if ((More == 2 && (Code < 0x800 || (Code >= 0xD800 && Code <= 0xDFFF))) ||
            (More == 3 && (Code < 0x10000 || Code > 0x10FFFF)))
            return false;
        I += More + 1;
    }
    return true;
}

bool EndsWith(std::string_view S, std::string_view End)
{
    return S.size() >= End.size() && S.substr(S.size() - End.size()) == End;
}

std::string CheckNames(const std::string &Path, std::string_view Separators)
{
    const std::string File = FileNamePart(Path, Separators);
    FuzzCheck(File.find_first_of(Separators) == std::string::npos, "FileNamePart keeps a separator",
              File);
    FuzzCheck(EndsWith(Path, File), "FileNamePart is not the end of the path", File);
    if (File.size() < Path.size())
        FuzzCheck(Separators.find(Path[Path.size() - File.size() - 1]) != std::string_view::npos,
                  "FileNamePart stops short of the last separator", File);

    const std::string Name = InstanceName(Path, Separators);
    FuzzCheck(File.compare(0, Name.size(), Name) == 0, "InstanceName is not the file's start",
              Name);
    const std::string_view Extension = std::string_view(File).substr(Name.size());
    if (Extension.empty())
        FuzzCheck(File.rfind('.') == 0 || File.rfind('.') == std::string::npos,
                  "InstanceName kept the extension", Name);
    else
        FuzzCheck(!Name.empty() && Extension[0] == '.' &&
                      Extension.find('.', 1) == std::string_view::npos,
                  "InstanceName removed more than the last extension", Name);

    const std::string Message = InstanceMessage(TInstanceCheck::AlreadyRunning, Path, Separators);
    // The name between direction isolates, so that nothing in it reorders the text around it.
    FuzzCheck(Message == "Одна копия приложения : \"\u2068" + File + "\u2069\" - уже работает",
              "the refusal", Message);
    return Name;
}

void CheckLock(const std::string &Name)
{
    const std::string Lock = LockFileName(Name);
    FuzzCheck(Lock.size() <= 255, "the lock's name is too long", Lock);
    FuzzCheck(EndsWith(Lock, ".lock"), "the lock's name does not end in .lock", Lock);
    if (Name.size() <= 233) {
        FuzzCheck(Lock == Name + ".lock", "a short name's lock is not the name", Lock);
        return;
    }
    // The name's start, "~" and sixteen hex digits.
    const std::size_t Kept = Lock.size() - 5 - 17;
    FuzzCheck(Kept >= 230 && Kept <= 233 && Lock.compare(0, Kept, Name, 0, Kept) == 0 &&
                  Lock[Kept] == '~',
              "a long name's lock does not keep its start", Lock);
    FuzzCheck(Lock.find_first_not_of("0123456789abcdef", Kept + 1) == Lock.size() - 5,
              "a long name's lock has no hash", Lock);
    if (ValidUtf8(Name))
        FuzzCheck(ValidUtf8(Lock), "a long name's lock cuts a character", Lock);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, std::size_t Size)
{
    TFuzzInput In(Data, Size);
    const std::string_view Separators = In.TakeBool() ? std::string_view("\\/:") : "/";
    // Two paths: the first up to 255 bytes long, then the rest.
    const std::string First = In.TakeText(255);
    const std::string Second = In.Rest();
    const std::string A = CheckNames(First, Separators);
    const std::string B = CheckNames(Second, Separators);
    CheckLock(A);
    CheckLock(B);
    // Names of more than 233 bytes are told apart by a 64-bit hash: a clash between two names
    // that a fuzzer makes would be a fault of the cut, not bad luck.
    if (A != B)
        FuzzCheck(LockFileName(A) != LockFileName(B), "two names share a lock", A + " | " + B);

    FuzzCheck(InstanceMessage(TInstanceCheck::First, First, Separators).empty(),
              "a first copy is told something");
    FuzzCheck(InstanceMessage(TInstanceCheck::Failed, First, Separators) ==
                  "Ошибка выделения памяти",
              "the failure's message");
    return 0;
}
