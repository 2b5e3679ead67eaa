#pragma once

#include "mail/MailConfig.h"
#include "mail/MailNames.h"
#include "mail/MailTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the message service computes without a window: the transport
// settings of this workstation, the recipient forms, the note text with its
// attachment places, and the failure texts. SendForm and SendVimMail show
// the results; the alarms monitor and the e-mail server read the settings
// the same way. GUI-free, single-threaded like the programs.
namespace orvane {

// Section of ORVANE3.INI holding the transport settings (keys: see
// mail/MailConfig.h). A missing MailRoot means the folder "Mail" beside the
// database, so every workstation of the database shares the mailboxes; a
// missing Address means this workstation's user id.
inline constexpr const char* kMailTransportSection = "MailTransport";
mail::TransportConfig ReadMailTransportConfig();

// Names the mail system knows without a typed address: a Users row by
// UserId, then by UserName, gives its MailAddress (through the session's
// application database; nothing when none is open).
mail::AddressBook DeskAddressBook();

// Delivery options of the Send Message window.
enum class DeliveryKind { LocalMail = 0, InternetMail = 1, Fax = 2 };

// The recipient's display name handed to the transport: Local Mail the
// address as typed; Internet Mail sendName + " [smtp:" + address + "]";
// Fax sendName + " [fax:" + address + "]". For the last two, an address that
// already holds "[" gives "" (the operator addresses the message then).
QString RecipientDisplayName(DeliveryKind kind, const QString& sendName, const QString& addressText);

// The note text and where each attachment sits in it: with n list entries,
// the message text, a line feed and n blanks, entry i at length + 1 + i;
// with no entries but a typed path, the text and a line feed, the path at
// the line feed; otherwise the text alone.
struct NoteLayout {
    QString noteText;
    QList<QPair<int, QString>> attachments;   // position, path
};
NoteLayout BuildNoteLayout(const QString& messageText, const QStringList& listEntries, const QString& typedText);

// "An error occurred trying to send current MAPI message." LF LF text " (" n ")."
QString MapiFailureText(const mail::Status& status);
// "An error occurred while trying to send a VIM mail message via SMI.DLL
// interface." LF LF text " (" n ")."
QString VimCallFailureText(const mail::Status& status);
// "Fail to send mail.  Status = " and the status, a blank before it when it
// is not negative.
QString VimStatusText(int status);

inline constexpr const char* kSendMessageTitle = "Send Message";
inline constexpr const char* kSendVimTitle = "Send VIM Mail";

} // namespace orvane
