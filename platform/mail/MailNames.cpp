/*
 * Sorts recipient text into explicit mail, fax, bare address or plain name, and finds the address
 * to send to. resolveRecipient drives it: parseRecipientForm splits the text, looksLikeAddress
 * checks the address, and only a plain name goes on to the address book. A recipient is changed
 * only when it has been resolved, so after a failure it still holds what was entered.
 */
#include "mail/MailNames.h"

namespace mail {

// Never fails: text that fits no other form comes back whole as Kind::Name. An smtp address is not
// checked here but in resolveRecipient.
RecipientForm parseRecipientForm(const QString& text)
{
    RecipientForm form;
    const QString trimmed = text.trimmed();
    // "Name [smtp:addr]" / "Name [fax:number]": the bracket closes the text.
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('['));
    // In "Name [smtp:user@host]" the bracket is at 5 of 21 characters, so mid(6, 14) gives
    // "smtp:user@host". The last "[" counts, so the name may hold brackets itself.
    if (open >= 0 && trimmed.endsWith(QLatin1Char(']'))) {
        const QString inner = trimmed.mid(open + 1, trimmed.size() - open - 2);
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        // There must be something before the colon. A missing or unknown type falls through, and
        // the text with its brackets is treated as a name.
        if (colon > 0) {
            const QString type = inner.left(colon).trimmed().toLower();
            const QString value = inner.mid(colon + 1).trimmed();
            if (type == QLatin1String("smtp") || type == QLatin1String("fax")) {
                form.kind = type == QLatin1String("smtp") ? RecipientForm::Kind::Smtp
                                                           : RecipientForm::Kind::Fax;
                form.name = trimmed.left(open).trimmed();
                form.address = value;
                return form;
            }
        }
    }
    form.name = trimmed;
    if (looksLikeAddress(trimmed)) {
        form.kind = RecipientForm::Kind::Address;
        form.address = trimmed;
    }
    return form;
}

// A check of form only; whether the domain or mailbox exists is not asked.
bool looksLikeAddress(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Refuses a missing "@" (index -1), a leading one, a second one and a trailing one: "user@"
    // has it at 4 with size 5.
    if (at <= 0 || at != text.lastIndexOf(QLatin1Char('@')) || at == text.size() - 1)
        return false;
    // Angle brackets, commas and square brackets are refused as well, since they mark off
    // addresses in headers and recipient forms.
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() < 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char(',') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            return false;
    }
    return true;
}

Status resolveRecipient(Recipient& recipient, const AddressBook& book)
{
    if (!recipient.address.trimmed().isEmpty())
        return Status::success();
    const RecipientForm form = parseRecipientForm(recipient.name);
    switch (form.kind) {
    case RecipientForm::Kind::Smtp:
        if (!looksLikeAddress(form.address))
            return Status::failure(err::UnknownRecipient,
                                   QStringLiteral("\"%1\" is not a valid mail address.").arg(form.address));
        recipient.name = form.name;
        recipient.address = form.address;
        return Status::success();
    case RecipientForm::Kind::Fax:
        return Status::failure(err::NotSupported,
                               QStringLiteral("No fax service is available to send to %1.").arg(form.address));
    case RecipientForm::Kind::Address:
        recipient.address = form.address;
        // The name was only the address itself, so no display name is left to keep.
        recipient.name.clear();
        return Status::success();
    case RecipientForm::Kind::Name:
        break;
    }
    if (form.name.isEmpty())
        return Status::failure(err::NoRecipients, QStringLiteral("No recipient was given."));
    // The address book is optional; an empty function would throw if called.
    if (book) {
        // An entry with a blank address counts as unknown, so success always means a non-empty
        // address.
        if (const auto found = book(form.name); found && !found->trimmed().isEmpty()) {
            recipient.name = form.name;
            recipient.address = found->trimmed();
            return Status::success();
        }
    }
    return Status::failure(err::UnknownRecipient,
                           QStringLiteral("The recipient \"%1\" is not known to the mail system.").arg(form.name));
}

} // namespace mail
