#pragma once

#include "mail/MailTypes.h"

#include <QString>
#include <functional>
#include <optional>

// Name resolution: turns a display name into an address.
namespace mail {

// Recipient forms written by the message service:
//   "Name [smtp:user@host]"  Internet mail
//   "Name [fax:number]"      fax
//   "user@host"              a bare Internet address
//   anything else            a name for the address book
struct RecipientForm {
    enum class Kind { Name, Smtp, Fax, Address };
    Kind kind = Kind::Name;
    QString name;     // text before " [" (trimmed of the one blank), or the whole text
    QString address;  // address or fax number; empty for Kind::Name
};
RecipientForm parseRecipientForm(const QString& text);

// Looks a display name up; nullopt when unknown.
using AddressBook = std::function<std::optional<QString>(const QString& displayName)>;

// Fills recipient.address from its name when it is empty: an explicit
// form, else the address book. Fax forms give err::NotSupported (no fax
// service here); an unknown name gives err::UnknownRecipient. A recipient
// that already has an address is left as it is.
Status resolveRecipient(Recipient& recipient, const AddressBook& book);

// A syntactically plausible "local@domain" address (no blanks, one "@",
// both sides non-empty, no control characters).
bool looksLikeAddress(const QString& text);

} // namespace mail
