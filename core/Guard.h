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

// The name of the lock file for an instance name, at most 255 bytes, the longest file name
// Linux allows: the instance name and ".lock" for a name of up to 233 bytes, otherwise the
// name's first 233 bytes (or fewer) and a hash of the whole name, so that long names sharing
// their start still get locks of their own, and no short name has a long one's lock. Names are
// bytes; a valid UTF-8 start is cut only between characters.
std::string LockFileName(std::string_view InstanceName);

enum class TInstanceCheck { First, AlreadyRunning, Failed };

// The text shown when the guard refuses a start; empty for TInstanceCheck::First. The file
// name in it is isolated (U+2068 ... U+2069), so that whatever it holds, it reads as one piece.
std::string InstanceMessage(TInstanceCheck Check, std::string_view ExePath,
                            std::string_view Separators = PathSeparators);
