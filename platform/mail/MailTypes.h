#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Plain values of the mail layer: what a caller composes, what a fetch
// gives back, and the one error model. No Qt object, no thread affinity.
namespace mail {

// Error numbers of the mail layer. A message box shows them as
// "text (number).", so they stay stable.
namespace err {
constexpr int None = 0;
constexpr int UserCancelled = 32001;     // the user cancelled a dialog of ours
constexpr int Failure = 32002;           // the server or the disk refused
constexpr int LoginFailed = 32003;       // sign-on refused (login, password file)
constexpr int NotSignedOn = 32004;       // an operation before signOn()
constexpr int NotConfigured = 32005;     // transport settings missing or wrong
constexpr int Unreachable = 32006;       // host not found, connection refused, timeout
constexpr int NoRecipients = 32007;      // nothing to send to
constexpr int UnknownRecipient = 32008;  // a name that does not resolve
constexpr int AttachmentNotFound = 32009;
constexpr int BadMessage = 32010;        // a message that cannot be built or parsed
constexpr int NoSuchMessage = 32011;     // mark/read of a message that is gone
constexpr int NotSupported = 32012;      // e.g. fax delivery
}

// Outcome of a mail operation: number 0 is success; otherwise the text says
// what failed, in words fit to show. Never carries a password.
struct Status {
    int number = err::None;
    QString text;

    bool ok() const { return number == err::None; }
    static Status success() { return {}; }
    static Status failure(int number, const QString& text) { return {number, text}; }
};

enum class RecipientKind { To, Cc, Bcc };

struct Address {
    QString name;     // display name, may be empty
    QString address;  // "user@host", or a local mailbox name
};

// A recipient as the caller writes it. When address is empty, name is
// resolved (see MailNames.h): "Name [smtp:addr]", a bare "addr@host",
// or a name the address book knows.
struct Recipient {
    RecipientKind kind = RecipientKind::To;
    QString name;
    QString address;
};

// One outgoing message. Note text may end lines in LF or CR LF; the wire
// form always carries CR LF. Attachments are paths of files to read.
struct OutgoingMessage {
    Address from;                 // empty: the transport's configured sender
    QList<Recipient> recipients;
    QString subject;
    QString noteText;
    QStringList attachments;
    QString messageId;            // empty: a new one is made
    QList<QPair<QByteArray, QByteArray>> headers;  // further header fields, ASCII
};

struct Attachment {
    QString fileName;
    QString mimeType;
    QByteArray data;   // decoded content
};

// One message as a fetch returns it. noteText is the text a person wrote:
// the first plain text part that is no attachment (else the first HTML part
// as text, else the text of a forwarded message, else the text before a
// broken multipart's first boundary), decoded, with CR LF line ends.
struct IncomingMessage {
    QString id;                   // the transport's handle, for markRead()
    QString messageId;            // Message-ID without the angle brackets
    QString originatorName;       // display name of From (may be empty)
    QString originatorAddress;    // address of From
    QString subject;              // decoded
    QString noteText;
    QDateTime dateReceived;       // delivery time; the Date header when unknown
    QDateTime dateSent;           // the Date header (invalid when missing)
    QList<QPair<QByteArray, QByteArray>> headers;  // raw name, unfolded value
    QList<Attachment> attachments;

    // The first header of that name (case-insensitive), unfolded; "" if none.
    QByteArray header(const QByteArray& name) const;
    // True for mail that must not be answered: Auto-Submitted other than
    // "no", Precedence bulk/junk/list, a List-Id, or an empty Return-Path.
    bool isAutoReply() const;
};

} // namespace mail
