/*
 * Locates the settings file and passes reads and writes to the common INI routines; the object's
 * only state is the path.
 */
#include "weblib/WebSettings.h"

#include "common/IniManager.h"

#include <QFileInfo>
#include <mutex>

namespace ovwlb {

namespace {

// The lock file keeps other programs out; threads of the host wait here
// rather than polling it.
std::mutex g_writeMutex;

} // namespace

WebSettings::WebSettings() : m_file(DefaultFile()) {}

WebSettings::WebSettings(const QString& file) : m_file(file) {}

QString WebSettings::DefaultFile()
{
    // If the suite's file is /home/u/.config/ORVANE3.INI, the result is /home/u/.config/OVWLB.INI.
    return QFileInfo(orvane::IniFilePath()).absolutePath() + QStringLiteral("/OVWLB.INI");
}

QString WebSettings::ReadIniValue(const QString& section, const QString& key, const QString& kind) const
{
    return orvane::ReadIniValueFrom(m_file, section, key, kind);
}

std::int16_t WebSettings::WriteIniValue(const QString& section, const QString& key, const QString& value) const
{
    // One mutex serves all WebSettings objects of the process, so writes to different files wait
    // for each other too.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    return orvane::WriteIniValueTo(m_file, section, key, value);
}

QString WebSettings::ReadSetting(const QString& key) const
{
    return ReadIniValue(QStringLiteral("Settings"), key, QString());
}

QString WebSettings::ReadFieldList(const QString& key) const
{
    const QString list = ReadSetting(key);
    return list.isEmpty() ? QStringLiteral("*") : list;
}

} // namespace ovwlb
