/*
 * Turns a composed notice into a filled SendForm and reports whether it went out. The three
 * wrappers fetch the session's database, have the matching Compose function build the notice, and
 * pass it to SendNotice, which alone touches the form and calls the audit writer. Without a
 * database they return false before opening a window. SendRequestMessage first runs a MsgDest
 * dialog, whose choice comes back through the session's DialogValues[1].
 */
#include "desk/requests/RequestMail.h"

#include "common/DeskSettings.h"
#include "common/MsgDest.h"
#include "common/SendForm.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/JetValue.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

namespace orvane::requests {

bool SendNotice(const Notice& notice, QWidget* parent, const AuditWriter& audit)
{
    QPointer<SendForm> form = new SendForm(parent ? parent->window() : nullptr);
    form->setWindowFlag(Qt::Window);
    form->LoadForm();
    // An unfilled recipient leaves the fields as LoadForm set them, so the operator can address
    // the message.
    if (notice.recipient.filled) {
        form->SendName()->setText(notice.recipient.sendName);
        form->CustomerName()->setText(notice.recipient.customerName);
        form->SetDeliveryTag(0, notice.recipient.address);
        form->SetDeliveryTag(1, notice.recipient.address);
        form->SetDeliveryTag(2, notice.recipient.faxNo);
        form->AddressText()->setText(notice.recipient.address);
    }
    form->SubjectText()->setText(notice.subject);
    form->MessageText()->setPlainText(notice.text);
    form->ChooseDeliveryOption(0);

    bool sent = false;
    // This signal is the only thing that sets the result, so a form closed without sending returns
    // false.
    QObject::connect(form, &SendForm::MessageSent, form, [&sent] { sent = true; });
    if (deskSettings().ApplicationPreview != 0) {
        form->ShowModal();
        // The QPointer turns null if the form is destroyed during the modal loop, so it is tested
        // before use.
        if (form && form->IsLoaded())
            form->UnloadForm();
    } else {
        // An empty MailType is the configured transport too; a failure is
        // reported by the send itself.
        form->SendCurrentMessage();
    }
    // An empty std::function would throw when called, hence the test on audit itself.
    if (sent && notice.auditType != 0 && audit)
        audit(notice.auditType);
    return sent;
}

bool SendUserNotice(UserNoticeKind kind, const RequestTexts& r, QWidget* parent, const AuditWriter& audit)
{
    const auto database = session().AppDatabase;
    if (!database)
        return false;
    return SendNotice(ComposeUserNotice(*database, kind, r, db::jet::Now()), parent, audit);
}

bool SendAllocationNotice(const RequestTexts& r, QWidget* parent, const AuditWriter& audit, bool withReference)
{
    const auto database = session().AppDatabase;
    if (!database)
        return false;
    const DeskSettings& s = deskSettings();
    return SendNotice(ComposeAllocationNotice(*database, r, s.ShortMessage != 0, s.IncludeActivity != 0, withReference),
                      parent, audit);
}

bool SendRequestMessage(const RequestTexts& r, QWidget* parent, const AuditWriter& audit)
{
    const auto database = session().AppDatabase;
    if (!database)
        return false;
    QPointer<MsgDest> dest = new MsgDest(parent ? parent->window() : nullptr);
    dest->setWindowFlag(Qt::Window);
    dest->LoadForm();
    // Order must match the option indexes: with userId "JS", option 0 gains " [JS]".
    const QString values[] = {r.userId, r.personnel, r.escalationId};
    for (int i = 0; i < 3; ++i)
        dest->SendOption(i)->setText(dest->SendOption(i)->text() + QStringLiteral(" [") + values[i] + QStringLiteral("]"));
    // Cleared first, so a cancelled dialog cannot pick up an earlier choice.
    session().DialogValues[1].clear();
    dest->ShowModal();
    if (dest && dest->IsLoaded())
        dest->UnloadForm();
    const QString destination = session().DialogValues[1];
    if (destination.isEmpty())
        return false;
    return SendNotice(ComposeRequestMessage(*database, destination, r, deskSettings().IncludeActivity != 0), parent,
                      audit);
}

} // namespace orvane::requests
