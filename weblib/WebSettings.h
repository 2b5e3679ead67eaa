#pragma once

#include "weblib/Export.h"

#include <QString>
#include <cstdint>

namespace ovwlb {

// The web library's own settings file OVWLB.INI: section Settings, edited
// by hand on the web server and only read here, and section Debug, the
// trace of the last request-time calculation, only written here.
//
// Nothing is cached: every call reads the file afresh, so an edit takes
// effect at the next command. Section and key names compare without regard
// to letter case; a text value is cut to its first 159 characters; a
// missing file, section or key, an empty value and the word "empty" all
// read as empty. A write replaces the whole file atomically under a lock
// (within this process and against other programs), so writers that run at
// once never tear it. Any thread may call.
class OVWLB_EXPORT WebSettings {
public:
    // The file beside the suite's ORVANE3.INI: $XDG_CONFIG_HOME (default
    // ~/.config) + "/OVWLB.INI", worked out when the object is made.
    WebSettings();
    explicit WebSettings(const QString& file);

    static QString DefaultFile();
    const QString& File() const { return m_file; }

    // kind "N": the key's whole number as decimal text ("0" when missing);
    // any other kind: the text as described above.
    QString ReadIniValue(const QString& section, const QString& key, const QString& kind) const;
    // Non-zero when written; callers ignore it.
    std::int16_t WriteIniValue(const QString& section, const QString& key, const QString& value) const;

    // A key of section Settings.
    QString ReadSetting(const QString& key) const;
    // A column list of section Settings; "*" when empty.
    QString ReadFieldList(const QString& key) const;

private:
    QString m_file;
};

} // namespace ovwlb
