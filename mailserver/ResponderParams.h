#pragma once

#include <QString>
#include <array>
#include <functional>

namespace orvane {

class PasswordVault;

// The server's parameters of section "Responder", held in memory for the
// run under the keys' names.
struct ResponderParams {
    QString User;
    QString Password;                 // in clear, in memory only
    std::array<QString, 4> Header;    // Header1 .. Header4
    bool SearchBody = false;
    bool GetDateTimes = false;
    bool Confirmation = false;
    bool SendActivityDetails = false;
    bool UseTemplate = false;
    QString TemplateName;
    QString StdResponseText;
    // Set by editing the settings file only, like StdResponseText: mail
    // above this size is refused with a failure notice, and a processed
    // message is remembered (against a second delivery) this many days.
    int MaxMessageMB = 25;
    int RememberDays = 90;
};

// Reading and writing of one settings section; the server binds it to
// ORVANE3.INI, tests to a map.
struct SettingsAccess {
    std::function<QString(const QString& key, const QString& kind)> read;
    std::function<void(const QString& key, const QString& value)> write;
};

// Section "Responder" of ORVANE3.INI.
SettingsAccess ResponderSettings();

// Where the key of the stored password lives: beside ORVANE3.INI.
QString ResponderKeyFile();

// Reads the thirteen keys; a sealed password is opened with the vault (a
// password that cannot be opened reads as empty).
ResponderParams LoadParameters(const SettingsAccess& settings, const PasswordVault& vault);

// What the parameters window hands to SaveParameters.
struct ParamsInput {
    QString LoginName;
    QString LoginPassword;
    std::array<QString, 4> HeaderText;
    bool SearchBody = false;
    bool GetDateTimes = false;
    bool Confirmation = false;
    bool SendActivityDetails = false;
    bool UseTemplate = false;
    QString TemplateList;
};

struct SaveParamsResult {
    bool saved = false;
    QString focus;   // object name of the control to focus after a refusal
};

// Checks and writes the values step by step, each written value taken
// into memory at once, so a Cancel at a header warning keeps what was
// written before it. warn shows an exclamation box with OK; confirm asks
// with OK and Cancel and is true for OK (both titled "Save Parameters").
SaveParamsResult SaveParameters(const ParamsInput& input, ResponderParams& memory,
                                const SettingsAccess& settings, PasswordVault& vault,
                                const std::function<void(const QString&)>& warn,
                                const std::function<bool(const QString&)>& confirm);

} // namespace orvane
