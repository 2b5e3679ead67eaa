/*
 * Prepares what sending a message needs, without any window: transport settings, recipient
 * addresses and names, the note text with its attachment places, and failure texts. Settings come
 * from the settings file, with gaps filled from the session; addresses come from the Users table
 * through the session's database. The remaining functions depend on their arguments alone.
 */
#include "common/MailSend.h"

#include "common/IniManager.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"

#include <QDir>

namespace orvane {

mail::TransportConfig ReadMailTransportConfig()
{
    const QString section = QLatin1String(kMailTransportSection);
    // Kind "T" reads text, so a missing key arrives as "" and the defaults below can take its
    // place.
    mail::TransportConfig c = mail::configFromSettings(
        [&](const QString& key) { return ReadIniValue(section, key, QStringLiteral("T")); });
    // With no database path either, the mail root stays empty.
    if (c.mailRoot.isEmpty() && !session().DatabasePath.isEmpty())
        c.mailRoot = QDir(session().DatabasePath).filePath(QStringLiteral("Mail"));
    if (c.address.isEmpty())
        c.address = session().LoginUserId.trimmed().toLower();
    return c;
}

mail::AddressBook DeskAddressBook()
{
    // The returned function fetches the session's database at each call, so a book made before the
    // database is opened works once it is.
    return [](const QString& name) -> std::optional<QString> {
        const auto database = session().AppDatabase;
        if (!database || !database->IsOpen())
            return std::nullopt;
        for (const char* column : {"UserId", "UserName"}) {
            try {
                auto rs = database->OpenRecordset(
                    QStringLiteral("SELECT MailAddress FROM Users WHERE [%1] = ?").arg(QLatin1String(column)),
                    db::RecordsetType::Snapshot, {name});
                if (!rs->AtEOF()) {
                    const QString address = rs->Text(0).trimmed();
                    // A matching row with a blank address does not end the search; the name is
                    // then tried as a UserName. A database error does end it, with no address.
                    if (!address.isEmpty())
                        return address;
                }
            } catch (const db::Error&) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    };
}

QString RecipientDisplayName(DeliveryKind kind, const QString& sendName, const QString& addressText)
{
    switch (kind) {
    case DeliveryKind::LocalMail:
        return addressText;
    case DeliveryKind::InternetMail:
    case DeliveryKind::Fax:
        // An address holding "[" may already carry its own form, so none is built around it.
        // Otherwise "Ann" with "555" as Fax gives "Ann [fax:555]".
        if (addressText.contains(QLatin1Char('[')))
            return {};
        return sendName + (kind == DeliveryKind::Fax ? QStringLiteral(" [fax:") : QStringLiteral(" [smtp:"))
            + addressText + QLatin1Char(']');
    }
    return {};
}

NoteLayout BuildNoteLayout(const QString& messageText, const QStringList& listEntries, const QString& typedText)
{
    NoteLayout layout;
    const int n = int(listEntries.size());
    if (n > 0) {
        // Each attachment gets a blank of its own to sit on. "Hi" with two entries becomes "Hi", a
        // line feed and two blanks, with the attachments at positions 3 and 4, counted from 0.
        layout.noteText = messageText + QLatin1Char('\n') + QString(n, QLatin1Char(' '));
        for (int i = 0; i < n; ++i)
            layout.attachments.append({int(messageText.size()) + 1 + i, listEntries[i]});
    } else if (!typedText.isEmpty()) {
        layout.noteText = messageText + QLatin1Char('\n');
        // "Hi" with a typed path becomes three characters, and the attachment sits at position 2,
        // the line feed itself.
        layout.attachments.append({int(layout.noteText.size()) - 1, typedText});
    } else {
        layout.noteText = messageText;
    }
    return layout;
}

QString MapiFailureText(const mail::Status& status)
{
    return QStringLiteral("An error occurred trying to send current MAPI message.\n\n%1 (%2).")
        .arg(status.text)
        .arg(status.number);
}

QString VimCallFailureText(const mail::Status& status)
{
    return QStringLiteral("An error occurred while trying to send a VIM mail message via SMI.DLL interface.\n\n%1 (%2).")
        .arg(status.text)
        .arg(status.number);
}

QString VimStatusText(int status)
{
    // Status 3 therefore follows the equals sign after two blanks, and -3 after one.
    return QStringLiteral("Fail to send mail.  Status = ") + (status >= 0 ? QStringLiteral(" ") : QString())
        + QString::number(status);
}

} // namespace orvane
