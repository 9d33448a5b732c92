#pragma once

#include <string>
#include <string_view>

// The single-instance guard's platform-free part: what the guard is called and what the user
// is told when it refuses a start. Paths and texts are UTF-8.

#if defined(_WIN32)
inline constexpr std::string_view PathSeparators = "\\/:";
#else
inline constexpr std::string_view PathSeparators = "/";
#endif

// What follows the last directory (or drive) separator.
std::string FileNamePart(std::string_view Path, std::string_view Separators = PathSeparators);

// The file-name part with its last extension removed: "/opt/a.b.exe" gives "a.b". A leading dot
// marks a hidden file, not an extension, so ".clock" keeps its whole name.
std::string InstanceName(std::string_view ExePath, std::string_view Separators = PathSeparators);

enum class TInstanceCheck { First, AlreadyRunning, Failed };

// The text shown when the guard refuses a start; empty for TInstanceCheck::First.
std::string InstanceMessage(TInstanceCheck Check, std::string_view ExePath,
                            std::string_view Separators = PathSeparators);
