#pragma once

#include <QString>
#include <cstdint>

namespace orvane {

// The suite's settings file ORVANE3.INI and the reader/writer under it.
//
// The file lives in the user's configuration directory: $XDG_CONFIG_HOME
// (default ~/.config) + "/ORVANE3.INI", worked out afresh at every call so
// that every program of the workstation reads the one file. Section and key
// names compare without regard to letter case. Writes keep every other line
// of the file byte for byte and replace the file atomically. Nothing is
// cached; any thread may call, though the programs are single-threaded.

// Full path of ORVANE3.INI.
QString IniFilePath();

// Reads key of section. Kind "N": the key's whole number as decimal text
// ("0" when missing or not a number, "12abc" gives "12"). Any other kind:
// the text, cut to 159 characters; a missing key and the word "empty" both
// give "". Never fails.
QString ReadIniValue(const QString& section, const QString& key, const QString& kind);

// Writes key=value into section, creating the file, section and key as
// needed. Non-zero when written, 0 on any failure: a line break in any of
// them, "[" or "]" in the section or key, "=" in the key, or the file
// locked by another program's write for more than a few seconds. Each write
// holds a lock file beside the file while it reads, changes and replaces
// it, so that programs writing at once keep each other's values. The file
// is readable by its owner only.
std::int16_t WriteIniValue(const QString& section, const QString& key, const QString& value);

// The same on a named INI file (the web library keeps OVWLB.INI).
QString ReadIniValueFrom(const QString& file, const QString& section, const QString& key,
                         const QString& kind);
std::int16_t WriteIniValueTo(const QString& file, const QString& section, const QString& key,
                             const QString& value);

// How callers turn a number read into a 16-bit value: the leading whole
// number of the text (anything else counts as 0), clamped to -32768..32767.
std::int16_t IniToInt16(const QString& text);

// The leading whole number of a text, as the profile routine reads a number
// key: blanks skipped, an optional sign, then digits; clamped to 32 bits.
std::int32_t IniLeadingNumber(const QString& text);

} // namespace orvane
