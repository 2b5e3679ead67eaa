/*
 * Loads the mail responder's settings into a ResponderParams and saves an edited set back after
 * checking it. Storage is reached through a SettingsAccess, a pair of read and write functions, so
 * the load and save code works with whatever store the caller passes in; ResponderSettings
 * supplies the one backed by the ini file. The password goes through the PasswordVault in both
 * directions: the store holds the sealed form and the parameters in memory hold the plain one.
 * Saving runs the checks that refuse outright first, then writes each value to the store and
 * copies it to memory straight after.
 */
#include "ResponderParams.h"

#include "PasswordVault.h"
#include "common/IniManager.h"

#include <QFileInfo>

namespace orvane {

namespace {

const QString kSection = QStringLiteral("Responder");

// Text that is not a number converts to 0 and so reads as off, while a nonzero number such as 1 or
// -1 reads as on.
bool ReadOption(const SettingsAccess& settings, const QString& key)
{
    return settings.read(key, QStringLiteral("N")).toInt() != 0;
}

QString OptionText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The sealed form must fit the settings file's 159 characters.
constexpr int kMaxStoredText = 159;

} // namespace

// The functions capture nothing, since kSection has namespace scope, so the returned object may
// outlive this call.
SettingsAccess ResponderSettings()
{
    SettingsAccess access;
    access.read = [](const QString& key, const QString& kind) { return ReadIniValue(kSection, key, kind); };
    access.write = [](const QString& key, const QString& value) { WriteIniValue(kSection, key, value); };
    return access;
}

// absolutePath drops the file name, which puts the key file in the same folder as the settings
// file and makes it move along with it.
QString ResponderKeyFile()
{
    return QFileInfo(IniFilePath()).absolutePath() + QStringLiteral("/OVESVR.KEY");
}

ResponderParams LoadParameters(const SettingsAccess& settings, const PasswordVault& vault)
{
    const QString text = QStringLiteral("S");
    ResponderParams p;
    p.User = settings.read(QStringLiteral("User"), text);
    vault.Reveal(settings.read(QStringLiteral("Password"), text), p.Password);
    for (int i = 0; i < 4; ++i)
        p.Header[i] = settings.read(QStringLiteral("Header%1").arg(i + 1), text);
    p.SearchBody = ReadOption(settings, QStringLiteral("SearchBody"));
    p.GetDateTimes = ReadOption(settings, QStringLiteral("GetDateTimes"));
    p.Confirmation = ReadOption(settings, QStringLiteral("Confirmation"));
    p.SendActivityDetails = ReadOption(settings, QStringLiteral("SendActivityDetails"));
    p.UseTemplate = ReadOption(settings, QStringLiteral("UseTemplate"));
    p.TemplateName = settings.read(QStringLiteral("TemplateName"), text);
    p.StdResponseText = settings.read(QStringLiteral("StdResponseText"), text);
    // A missing or nonsensical value keeps the default.
    const auto positive = [&](const QString& key, int fallback) {
        const int value = settings.read(key, QStringLiteral("N")).toInt();
        return value > 0 ? value : fallback;
    };
    p.MaxMessageMB = positive(QStringLiteral("MaxMessageMB"), p.MaxMessageMB);
    p.RememberDays = positive(QStringLiteral("RememberDays"), p.RememberDays);
    return p;
}

// On refusal the result carries the name of the field to correct, with an index for a header, or
// an empty name when there is none to point to.
SaveParamsResult SaveParameters(const ParamsInput& in, ResponderParams& memory,
                                const SettingsAccess& settings, PasswordVault& vault,
                                const std::function<void(const QString&)>& warn,
                                const std::function<bool(const QString&)>& confirm)
{
    // An empty template name is refused only while the option is on; with it off, the empty name
    // is accepted and stored.
    if (in.UseTemplate && in.TemplateList.isEmpty()) {
        warn(QStringLiteral("If you want to use a template for new requests you must specify the template name."));
        return {false, QStringLiteral("TemplateList")};
    }
    if (in.LoginName.isEmpty()) {
        warn(QStringLiteral("Unable to save.  You must specify a login name for the email system."));
        return {false, QStringLiteral("LoginName")};
    }
    // Seal first, so that a password that cannot be protected is never
    // written and nothing else is written either.
    QString sealed;
    QString error;
    if (!vault.Protect(in.LoginPassword, sealed, &error)) {
        warn(QStringLiteral("Unable to save.  The email password cannot be stored protected.") + QLatin1String("\n\n")
             + error);
        return {false, QStringLiteral("LoginPassword")};
    }
    // The limit applies to the sealed text, not to the password as typed: 159 characters pass, 160
    // are refused.
    if (sealed.size() > kMaxStoredText) {
        warn(QStringLiteral("Unable to save.  The email password is too long to be stored."));
        return {false, QStringLiteral("LoginPassword")};
    }

    settings.write(QStringLiteral("User"), in.LoginName);
    memory.User = in.LoginName;
    settings.write(QStringLiteral("Password"), sealed);
    memory.Password = in.LoginPassword;

    // The order must match HeaderText, because the loop uses one index for both.
    static const char* const warnings[4] = {
        "WARNING: if you do not specify a header for new requests then this facility will not process new requests.",
        "WARNING: if you do not specify a header for service status enquiries then this facility will not process status enquiries.",
        "WARNING: if you do not specify a header for service request updates then this facility will not process request updates.",
        "WARNING: if you do not specify a header for new service activities then this facility will not process new activities.",
    };
    // An empty header is stored only once confirmed. Headers are written one by one, so declining
    // at i = 2 returns "HeaderText(2)" with the login, the password, Header1 and Header2 already
    // stored, and Header3, Header4 and the options below unchanged.
    for (int i = 0; i < 4; ++i) {
        if (in.HeaderText[i].isEmpty() && !confirm(QString::fromLatin1(warnings[i]))) {
            // The new-request warning leaves the focus where it was.
            return {false, i == 0 ? QString() : QStringLiteral("HeaderText(%1)").arg(i)};
        }
        settings.write(QStringLiteral("Header%1").arg(i + 1), in.HeaderText[i]);
        memory.Header[i] = in.HeaderText[i];
    }

    settings.write(QStringLiteral("SearchBody"), OptionText(in.SearchBody));
    memory.SearchBody = in.SearchBody;
    settings.write(QStringLiteral("GetDateTimes"), OptionText(in.GetDateTimes));
    memory.GetDateTimes = in.GetDateTimes;
    settings.write(QStringLiteral("Confirmation"), OptionText(in.Confirmation));
    memory.Confirmation = in.Confirmation;
    settings.write(QStringLiteral("SendActivityDetails"), OptionText(in.SendActivityDetails));
    memory.SendActivityDetails = in.SendActivityDetails;
    settings.write(QStringLiteral("UseTemplate"), OptionText(in.UseTemplate));
    memory.UseTemplate = in.UseTemplate;
    settings.write(QStringLiteral("TemplateName"), in.TemplateList);
    memory.TemplateName = in.TemplateList;
    return {true, QString()};
}

} // namespace orvane
