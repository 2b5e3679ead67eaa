/*
 * Runs the working side of a request window: allocation, priority, response, activities, closing,
 * printing and notices. One helper object per window subscribes to the window's signals and
 * filters focus changes of three boxes, so control comes in through slots and results go back into
 * the window's boxes. Saved values are read from the current row, while messages are built from
 * what is on screen. A flag set at construction selects the rules for completed requests. The
 * activity list must be loaded before hours and cost are summed from it, and a completion date
 * must be in its box before lead time is worked out.
 */
#include "desk/requests/SRequestWork.h"

#include "common/BoxRules.h"
#include "common/DeskSettings.h"
#include "common/RecordToolTip.h"
#include "common/Session.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/requests/Activity.h"
#include "desk/requests/RequestActivities.h"
#include "desk/requests/RequestAllocation.h"
#include "desk/requests/RequestCost.h"
#include "desk/requests/RequestMail.h"
#include "desk/requests/RequestTimes.h"
#include "desk/requests/RequestWorkSheet.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "desk/requests/SRequest.h"
#include "ui/BoundCheck.h"
#include "ui/CommonDialog.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace orvane {

namespace {

// Current time as text in the same format the date boxes show, so a stamp can be set straight into
// a box.
QString now()
{
    return db::jet::Format(db::jet::Now(), QStringLiteral("General Date"));
}

} // namespace

void ConnectRequestWork(SRequest& window)
{
    // The window becomes the parent, so Qt deletes the helper with it and no pointer is kept here.
    // Other window code reaches the helper through findChild, which depends on that parentage.
    new SRequestWork(window);
}

void ConnectCompletedRequestWork(SRequest& window)
{
    // The second argument switches on the completed-request rules, which differ in stamping,
    // escalation, the availability question, notices and the audit trail.
    new SRequestWork(window, true);
    ConnectSkillsSearch(window);
}

SRequestWork::SRequestWork(SRequest& window, bool completedRequests)
    : QObject(&window)
    , m_window(window)
    , m_completed(completedRequests)
{
    setObjectName(QStringLiteral("SRequestWork"));
    SRequest* w = &window;
    // Allocate tab. The allocation follows a choice from the list, or a name
    // typed in full once the box is left, never each keystroke.
    connect(w->Personnel(), &QComboBox::activated, this, [this] { AllocateToPerson(true); });
    // A combo box that is not editable has no line edit, hence the test. Leaving the box after a
    // choice from the list also ends up here, so one choice can run the allocation twice;
    // AllocationChanges decides whether the second run does anything.
    if (QLineEdit* edit = w->Personnel()->lineEdit())
        connect(edit, &QLineEdit::editingFinished, this, [this] { AllocateToPerson(false); });
    connect(w->WorkGroup(), &QComboBox::activated, this, &SRequestWork::WorkGroupClicked);
    connect(w->Notifyf(), &QPushButton::clicked, this, &SRequestWork::NotifyClicked);
    connect(w->Respondf(), &QPushButton::clicked, this, &SRequestWork::RecordResponse);
    connect(w->Priority(), &QComboBox::activated, this, &SRequestWork::PriorityClicked);
    // textEdited fires for typing but not for text set by code. Code that sets a priority has to
    // call PriorityChanged itself, as filling in the user's details does.
    if (QLineEdit* edit = w->Priority()->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &SRequestWork::PriorityChanged);
    // Another record brings its own priority and raw numbers, so colour and display forms are
    // redone after each move.
    connect(w->Data1(), &ui::DataControl::Reposition, this, [this] {
        ShowPriorityColour();
        ShowDisplayForms();
    });
    // The store shows the stored values again once it is done.
    connect(w, &SRequest::RequestStored, this, [this] { QTimer::singleShot(0, this, &SRequestWork::ShowDisplayForms); });
    connect(w, &SRequest::AllocationNoticeWanted, this, &SRequestWork::SendAllocationNotice);

    // Activity and Close tabs.
    connect(w, &SRequest::TabShown, this, [this](int tab) {
        // Tab 2 holds the activities and tab 4 the closing details. Each is brought up to date
        // when it is shown, not when the record changes.
        if (tab == 2)
            LoadActivities();
        else if (tab == 4)
            CloseTabShown();
    });
    for (int i = 0; i < 3; ++i)
        connect(w->ActivityButton(i), &QPushButton::clicked, this, [this, i] { ActivityButtonClicked(i); });
    // A double click goes through button 1 instead of calling the handler, so it does the same as
    // Edit and does nothing while that button is disabled.
    connect(w->TDBGrid1(), &ui::Grid::RowDoubleClicked, this, [this] { m_window.ActivityButton(1)->click(); });
    connect(w->ResolutionCode(), &QComboBox::activated, this, &SRequestWork::ResolutionCodeClicked);
    // eventFilter tells these three boxes apart by pointer; a further box added here also needs a
    // branch there.
    w->Completed()->installEventFilter(this);
    w->HoursWorked()->installEventFilter(this);
    w->TotalCost()->installEventFilter(this);

    // Toolbar buttons 4, the work sheet, and 5, the request message.
    connect(w, &SRequest::ToolbarFeature, this, [this](int index) {
        // The signal carries other indexes too, such as 10 for choosing a template, and those are
        // left to their own handlers.
        if (index == 4)
            PrintWorkSheet();
        else if (index == 5)
            SendRequestMessage();
    });
}

void SRequestWork::ShowDisplayForms()
{
    // Hours and cost in their display forms; showing is no change.
    for (auto [box, format] : {std::pair{m_window.HoursWorked(), "0.00"}, std::pair{m_window.TotalCost(), "Currency"}}) {
        // The flag is read before the text is set and put back afterwards. A box with an unsaved
        // edit still reports it, and a stored 7.5 shown as 7.50 does not make the record look
        // edited.
        const bool changed = box->DataChanged();
        const QString shown = db::jet::Format(box->text(), QLatin1String(format));
        if (shown != box->text())
            box->setText(shown);
        box->SetDataChanged(changed);
    }
    // The casts give the differing label classes one common type, which the braced list needs.
    for (QLabel* label : {static_cast<QLabel*>(m_window.ResponseTime()), static_cast<QLabel*>(m_window.LeadTime()),
                          static_cast<QLabel*>(m_window.DownTime())})
        label->setText(db::jet::Format(label->text(), QStringLiteral("0.00")));
}

// Number of the saved request on screen, or 0 when there is none: while adding, without a current
// row, or when the column can't be read. Callers treat 0 as "not saved yet".
qint64 SRequestWork::SavedRequestNo() const
{
    if (m_window.IsAdding())
        return 0;
    return StoredText(QStringLiteral("RequestNo")).toLongLong();
}

// Reads the column from the current row, not from its box, so unsaved typing has no influence. No
// row, a closed recordset and a database error all give an empty string, which callers can't tell
// from an empty column.
QString SRequestWork::StoredText(const QString& column) const
{
    try {
        db::Recordset* rs = m_window.Data1()->Recordset();
        if (rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
            return rs->Text(column);
    } catch (const db::Error&) {
    }
    return {};
}

// ---- Allocation, priority and response ----

void SRequestWork::AllocateToPerson(bool click)
{
    // Runs for a choice from the list and for a name typed in full. The telephone is refreshed on
    // each run, but the date, work group and notice state change only when AllocationChanges
    // accepts the person as a new allocation.
    const auto database = m_window.WorkingDatabase();
    if (!database)
        return;
    const QString person = m_window.Personnel()->currentText();
    const requests::PersonProfile profile = requests::ReadPersonProfile(*database, person);
    m_window.PersonnelNo()->setText(profile.telephone);

    // The window's allocation state is copied into a plain structure for the rule functions.
    // Whatever they change must be copied back below; the sent flag is only an input here.
    requests::AllocationVisit visit;
    visit.lastAllocatedPerson = m_window.LastAllocatedPerson;
    visit.noticeDue = m_window.AllocationNoticeDue;
    visit.noticeSent = m_window.AllocationNoticeSent;
    // A new request has no stored person to compare with, so an empty name stands in.
    const QString stored = m_window.IsAdding() ? QString() : StoredText(QStringLiteral("Personnel"));
    if (!requests::AllocationChanges(person, stored, visit))
        return;

    // The date goes in before the work group's rule runs, so on a completed request that rule
    // finds the box filled and leaves it alone. WorkGroupClicked is called by hand because a combo
    // box's activated signal comes only from the user's own choice.
    m_window.Allocated()->setText(now());
    m_window.WorkGroup()->SetText(profile.workGroup);
    WorkGroupClicked();
    requests::TakeOverPerson(visit, person, profile);
    m_window.LastAllocatedPerson = visit.lastAllocatedPerson;
    m_window.AllocationNoticeDue = visit.noticeDue;

    // Asked only after a choice from the list on a current request, never when a typed name is
    // left. Any answer but Yes empties the person box; the date and work group set above are not
    // taken back here.
    if (click && !m_completed && requests::AskAvailability(profile)) {
        const auto answer = ui::Msg::Show(&m_window, requests::AvailabilityQuestion(), ui::Msg::Buttons::YesNo,
                                          ui::Msg::Icon::Question, QLatin1String(requests::kAllocateTitle));
        if (answer != ui::Msg::Answer::Yes)
            m_window.Personnel()->SetText(QString());
    }
}

void SRequestWork::WorkGroupClicked()
{
    // For a completed request the date is stamped only when the box is blank and a work group is
    // named. With "Support" chosen and a date already there, that date stays.
    if (m_completed) {
        // Any text in the box stays, a date or not.
        if (m_window.Allocated()->text().trimmed().isEmpty() && !m_window.WorkGroup()->currentText().isEmpty())
            m_window.Allocated()->setText(now());
        return;
    }
    if (requests::WorkGroupStampsAllocation(m_window.Allocated()->text(), m_window.WorkGroup()->currentText()))
        m_window.Allocated()->setText(now());
}

void SRequestWork::NotifyClicked()
{
    SendAllocationNotice();
    // Set for the button only; a notice sent through AllocationNoticeWanted doesn't pass here.
    // AllocateToPerson hands the flag on to AllocationChanges.
    m_window.AllocationNoticeSent = true;
}

// Completed-request rule for both choosing and typing a priority: an escalation already named is
// never replaced, and a new one is taken only if the box lists it.
void SRequestWork::TakePriorityEscalation()
{
    const auto database = m_window.WorkingDatabase();
    ui::BoundCombo* box = m_window.EscalationId();
    const QString priority = m_window.Priority()->currentText();
    if (!database || !box->currentText().isEmpty() || priority.isEmpty())
        return;
    const QString e = requests::PriorityEscalationId(*database, priority);
    if (e.isEmpty())
        return;
    // The comparison is exact, including case. An id that isn't in the list leaves the box empty.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == e) {
            box->SetText(e);
            // The id comes from code and not from typing, so the box is marked as changed
            // explicitly.
            box->SetDataChanged(true);
            return;
        }
}

void SRequestWork::PriorityClicked()
{
    ShowPriorityColour();
    if (m_completed) {
        TakePriorityEscalation();
        return;
    }
    const auto database = m_window.WorkingDatabase();
    // On a current request, choosing from the list fills only an empty escalation box. Typing a
    // priority goes through PriorityChanged, which replaces an escalation already there.
    if (!database || !m_window.EscalationId()->currentText().isEmpty())
        return;
    const QString e = requests::PriorityEscalationId(*database, m_window.Priority()->currentText());
    if (!e.isEmpty())
        m_window.EscalationId()->SetText(e);
}

void SRequestWork::PriorityChanged()
{
    if (m_completed) {
        TakePriorityEscalation();
        return;
    }
    const auto database = m_window.WorkingDatabase();
    const QString priority = m_window.Priority()->currentText();
    if (!database || priority.isEmpty())
        return;
    // This runs on each keystroke. While the text so far gives no escalation id, the box keeps
    // what it has; once an id is found, it replaces the old one.
    const QString e = requests::PriorityEscalationId(*database, priority);
    if (!e.isEmpty())
        m_window.EscalationId()->SetText(e);
}

void SRequestWork::ShowPriorityColour()
{
    const auto database = m_window.WorkingDatabase();
    if (!database)
        return;
    const auto colour = requests::PriorityColour(*database, m_window.Priority()->currentText());
    if (!colour)
        return;
    // The palette is copied and only its Window colour replaced, so the shape's other colours stay
    // as they were.
    QPalette palette = m_window.Shape1()->palette();
    palette.setColor(QPalette::Window, *colour);
    m_window.Shape1()->setPalette(palette);
}

void SRequestWork::RecordResponse()
{
    // Measured from the stored request date, so a date typed but not saved doesn't count. Without
    // a readable stored date, or on a new request, the caption becomes 0.00 and no notice goes
    // out.
    const auto requested = db::jet::ParseDate(StoredText(QStringLiteral("Requested")));
    if (!requested || m_window.IsAdding()) {
        m_window.ResponseTime()->SetCaption(QStringLiteral("0.00"));
        return;
    }
    const double h = requests::ResponseHours(*requested, db::jet::Now());
    m_window.ResponseTime()->SetCaption(requests::FormatHours(h));
    // The user is told only when the setting is on, and after the caption has been set.
    if (deskSettings().AutoRespondMsg != 0)
        SendUserNotice(requests::UserNoticeKind::InProgress);
}

// ---- Times and cost ----

void SRequestWork::CalculateLeadTime()
{
    const auto requested = db::jet::ParseDate(StoredText(QStringLiteral("Requested")));
    // The clock is read once, so the stamped completion date and the end of the calculation agree.
    const QDateTime current = db::jet::Now();
    QDateTime end = current;
    const QString completed = m_window.Completed()->text().trimmed();
    // An empty box is stamped with the current time, which then is the end; a date already there
    // is used as the end instead. Text that is no date gives an invalid end, which is passed on as
    // such. Callers that want an empty box to stay empty must not call this.
    if (completed.isEmpty())
        m_window.Completed()->setText(db::jet::Format(current, QStringLiteral("General Date")));
    else
        end = db::jet::ParseDate(completed).value_or(QDateTime());
    const requests::LeadTimes t = requests::CalculateLeadTimes(requested.value_or(QDateTime()), end,
                                                               m_window.DownFlag()->isChecked(), current);
    m_window.LeadTime()->SetCaption(t.leadTime);
    m_window.DownTime()->SetCaption(t.downTime);
    m_window.IdleDatabase();
}

void SRequestWork::CalculateRequestCost()
{
    // Starts from the totals of an empty list, so a missing or closed activity list still gives
    // well-formed texts. The sums come from the loaded list, not from a new query, so callers
    // reload it first.
    requests::RequestCostTotals totals = requests::SumActivities({});
    if (db::Recordset* list = m_window.Data2()->Recordset(); list && list->IsOpen())
        totals = requests::CalculateRequestCost(*list);
    // The boxes are written only when the text differs, so recalculating unchanged totals doesn't
    // touch them.
    if (m_window.TotalCost()->text() != totals.costText)
        m_window.TotalCost()->setText(totals.costText);
    if (m_window.HoursWorked()->text() != totals.hoursText)
        m_window.HoursWorked()->setText(totals.hoursText);
}

void SRequestWork::CloseTabShown()
{
    // A completion date is kept only together with a resolution code. A request with a date but no
    // code gets the current time each time the tab is shown; once both are there, the date stays
    // and only the times are recalculated.
    if (m_window.Completed()->text().trimmed().isEmpty() || m_window.ResolutionCode()->currentText().isEmpty())
        m_window.Completed()->setText(now());
    CalculateLeadTime();
}

void SRequestWork::ResolutionCodeClicked()
{
    // Choosing a code replaces any earlier completion date. The stamp must come first because
    // CalculateLeadTime reads the box.
    m_window.Completed()->setText(now());
    CalculateLeadTime();
}

void SRequestWork::CompletedLostFocus()
{
    ui::BoundText* box = m_window.Completed();
    // Noted before the date rule runs, since the rule may rewrite the text.
    const bool empty = box->text().trimmed().isEmpty();
    DateBoxOptions options;
    options.format = QStringLiteral("General Date");
    // eventFilter ignores focus changes while this is set, so one that happens during the rule
    // can't start the same check again.
    m_refusing = true;
    const bool accepted = ApplyDateBoxRule(*box, *m_window.Data1(), options);
    m_refusing = false;
    // An emptied box is left out because CalculateLeadTime would fill it with the current time
    // again.
    if (accepted && !empty)
        CalculateLeadTime();
}

bool SRequestWork::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_refusing) {
        // LeftTheBox filters out focus changes that aren't a real leaving of the box, and a window
        // that isn't loaded is ignored.
        if (LeftTheBox(event) && m_window.IsLoaded()) {
            if (watched == m_window.Completed()) {
                CompletedLostFocus();
            } else if (watched == m_window.HoursWorked() || watched == m_window.TotalCost()) {
                auto* box = static_cast<ui::BoundText*>(watched);
                // A typed 7.5 in the hours box becomes 7.50 on leaving. Unlike ShowDisplayForms,
                // this doesn't restore the changed flag, as the user may have just edited the
                // value.
                const QString shown = db::jet::Format(
                    box->text(), watched == m_window.HoursWorked() ? QStringLiteral("0.00") : QStringLiteral("Currency"));
                if (shown != box->text())
                    box->setText(shown);
            }
        }
    }
    // The event is only observed: the base class returns false, so the box still handles its own
    // focus change.
    return QObject::eventFilter(watched, event);
}

// ---- Activities ----

void SRequestWork::LoadActivities()
{
    const auto database = m_window.WorkingDatabase();
    if (!database)
        return;
    // A new request queries with number 0. If opening fails, SetRecordset is never reached and the
    // grid keeps its previous list.
    try {
        m_window.Data2()->SetRecordset(
            database->OpenRecordset(requests::ActivityListSql(), db::RecordsetType::Dynaset, {SavedRequestNo()}));
    } catch (const db::Error&) {
    }
    // A long description shows whole, on as many lines as it takes.
    ui::Grid* grid = m_window.TDBGrid1();
    // A negative index means the grid has no such column. Wrapping is switched on once, so later
    // reloads don't trigger another column update.
    if (const int d = grid->ColumnIndex(QStringLiteral("Description")); d >= 0 && !grid->Column(d).wrapText) {
        grid->Column(d).wrapText = true;
        grid->ColumnsChanged();
    }
    m_window.IdleDatabase();
}

void SRequestWork::ActivityButtonClicked(int index)
{
    // The button's tip would otherwise stay up behind the dialog or message.
    if (RecordToolTip* tips = m_window.ToolTips())
        tips->HideTip();
    // Activities are stored under the request's number, so a request must be saved before the add,
    // edit or delete button does anything.
    const qint64 number = SavedRequestNo();
    if (number == 0) {
        ui::Msg::Warn(&m_window, QStringLiteral("Unable to add new activity.\n\nYou must first save the current request."),
                      QStringLiteral("Add Activity"));
        return;
    }
    const auto database = m_window.WorkingDatabase();
    // The list may not have been loaded yet if the Activity tab was never shown.
    if (!m_window.Data2()->Recordset())
        LoadActivities();
    db::Recordset* list = m_window.Data2()->Recordset();
    // True only when a row can be read; edit and delete take the activity number from that row.
    const bool current = list && list->IsOpen() && !list->AtBOF() && !list->AtEOF();
    const auto showDialog = [&](const QString& mode, int actNo) {
        // The dialog is a child of the window and may be deleted while it runs modally. The
        // guarded pointer then turns null, and the unload below is skipped.
        QPointer<Activity> dialog = new Activity(&m_window);
        dialog->setWindowFlag(Qt::Window);
        dialog->LoadForm();
        // Mode, request number and activity number travel in tags, so they are set after loading
        // and before ShowModal, which doesn't return until the dialog is done.
        dialog->SetTag(mode);
        dialog->RequestNo()->SetTag(QString::number(number));
        dialog->ActivityNo()->SetTag(QString::number(actNo));
        // A new activity is offered the work group and person now on screen, saved or not; an
        // edited one keeps its own.
        if (mode == QLatin1String("Add"))
            dialog->SetProposedAllocation(m_window.WorkGroup()->currentText(), m_window.Personnel()->currentText());
        dialog->SetCallerList(list);
        session().DialogValues[10] = m_completed ? QStringLiteral("Complete") : QStringLiteral("Current");
        dialog->ShowModal();
        if (dialog && dialog->IsLoaded())
            dialog->UnloadForm();
    };
    const QString noneSelected = QStringLiteral("\n\nClick Add button to add new activity to this request.");
    switch (index) {
    case 0: {
        // 1 is used when there is no database or the next number can't be read.
        int next = 1;
        try {
            if (database)
                next = requests::NextActNo(*database, number);
        } catch (const db::Error&) {
        }
        showDialog(QStringLiteral("Add"), next);
        break;
    }
    case 1:
        if (!current)
            ui::Msg::Warn(&m_window, QStringLiteral("Unable to edit activity.  There are no activities currently selected.") + noneSelected,
                          QStringLiteral("Edit Request Activity"));
        else
            showDialog(QStringLiteral("Edit"), list->Value(QStringLiteral("ActNo")).toInt());
        break;
    case 2:
        if (!current) {
            ui::Msg::Warn(&m_window, QStringLiteral("Unable to delete activity.  There are no activities currently selected.") + noneSelected,
                          QStringLiteral("Delete Request Activity"));
        } else if (ui::Msg::Show(&m_window, QStringLiteral("Deleting selected activity from database.\n\nAre you sure?"),
                                 ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Delete Activity"))
                   == ui::Msg::Answer::Yes) {
            try {
                if (database)
                    requests::DeleteActivity(*database, number, list->Value(QStringLiteral("ActNo")).toInt());
            } catch (const db::Error&) {
                // A delete that failed leaves every activity as it was.
            }
        }
        break;
    default:
        return;
    }
    // Reached by all three buttons, even after a warning or a declined delete. The order matters:
    // the list is reloaded first because the totals are summed from it.
    LoadActivities();
    // Pending events are handled, but clicks and keys wait, so another button can't start before
    // the totals are in.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CalculateRequestCost();
}

// ---- Work sheet ----

void SRequestWork::PrintWorkSheet()
{
    if (RecordToolTip* tips = m_window.ToolTips())
        tips->HideTip();
    // The PDF printer asks for its file first; cancelling prints nothing.
    const qint64 shown = SavedRequestNo();
    // The suggested name carries the number of a saved request, such as "Service Request 1234",
    // and just "Service Request" for a new one.
    if (!ui::CommonDialog::ChoosePrintFile(&m_window, shown == 0 ? QStringLiteral("Service Request")
                                                                  : QStringLiteral("Service Request %1").arg(shown)))
        return;
    const auto database = m_window.WorkingDatabase();
    // The saved row, read afresh: what is typed and not yet stored is not
    // printed, and a new request prints empty values.
    QVariantMap saved;
    const qint64 number = SavedRequestNo();
    if (database && number != 0) {
        // A table name can't be a query parameter, so it is put into the text in brackets, while
        // the number is passed as one. If the read fails before any column is copied, the sheet is
        // laid out as for a new request.
        try {
            auto rs = database->OpenRecordset(
                QStringLiteral("SELECT * FROM [%1] WHERE RequestNo=?").arg(m_window.Setup().table),
                db::RecordsetType::Snapshot, {number});
            if (!rs->AtEOF())
                for (int i = 0; i < rs->FieldCount(); ++i)
                    saved.insert(rs->FieldName(i), rs->Value(i));
            rs->Close();
        } catch (const db::Error&) {
        }
        m_window.IdleDatabase();
    }
    requests::RecordReader reader;
    // The reader refers to the local map instead of copying it, so it must not be used after this
    // method ends. With no saved values it stays unset.
    if (!saved.isEmpty())
        reader = [&saved](const QString& column) { return saved.value(column); };

    requests::WorkSheetOptions options;
    options.showActivities = deskSettings().HelpDeskPrintOptions[1] != 0;
    options.completedRequest = m_window.Setup().table == QLatin1String("Completed_Requests");
    options.userId = session().LoginUserId;
    options.printedAt = db::jet::Now();
    print::Document doc;
    // The whole sheet is laid out before anything is sent to the printer. The local handle keeps
    // the database available meanwhile, and may be null.
    requests::LayOutWorkSheet(doc, reader, database.get(), options);
    QString error;
    if (!print::sendToPrinter(doc, ui::CommonDialog::DefaultPrinter(), &error))
        ui::Msg::Warn(&m_window, QStringLiteral("Unable to print the work sheet.\n\n") + error, QStringLiteral("Print"));
}

// ---- Notices ----

requests::RequestTexts SRequestWork::ScreenTexts() const
{
    const SRequest& w = m_window;
    // A snapshot of the screen for the notices, including edits not yet stored. The request number
    // is the exception: it comes from the saved row and is empty for a new request, while the
    // label's text is passed separately as shown.
    requests::RequestTexts r;
    const qint64 saved = SavedRequestNo();
    r.requestNo = saved == 0 ? QString() : QString::number(saved);
    r.requestNoLabel = w.RequestNo()->text();
    r.requested = w.Requested()->text();
    r.currentStatus = w.CurrentStatus()->currentText();
    r.priority = w.Priority()->currentText();
    r.contact = w.Contact()->text();
    r.telephone = w.Telephone()->text();
    r.userId = w.UserId()->text();
    r.department = w.Department()->currentText();
    r.subDept = w.SubDept()->currentText();
    r.location = w.Location()->currentText();
    r.product = w.Product()->currentText();
    r.systemCode = w.SystemCode()->currentText();
    r.description = w.Description()->Text();
    r.scheduled = w.Scheduled()->text();
    r.scheduleNotes = w.ScheduleNotes()->text();
    r.allocated = w.Allocated()->text();
    r.workGroup = w.WorkGroup()->currentText();
    r.personnel = w.Personnel()->currentText();
    r.refNo = w.RefNo()->text();
    r.allocateNotes = w.AllocateNotes()->text();
    r.escalationId = w.EscalationId()->currentText();
    r.completed = w.Completed()->text();
    r.resolution = w.Resolution()->Text();
    r.notes = w.Notes()->Text();
    return r;
}

requests::AuditWriter SRequestWork::AuditOf()
{
    // A completed request's trail ends with its close.
    if (m_completed)
        return [](int) {};
    SRequest* w = &m_window;
    // The writer holds the window pointer by value, so it doesn't depend on this helper, but the
    // window must outlive it.
    return [w](int type) { w->SetAuditTrail(type); };
}

void SRequestWork::SendUserNotice(requests::UserNoticeKind kind)
{
    // All three senders gather the texts at the moment of sending, so a message reflects the boxes
    // as they are then.
    requests::SendUserNotice(kind, ScreenTexts(), &m_window, AuditOf());
}

void SRequestWork::SendAllocationNotice()
{
    // The last argument tells the sender whether this is a current request; the other two senders
    // aren't told.
    requests::SendAllocationNotice(ScreenTexts(), &m_window, AuditOf(), !m_completed);
}

void SRequestWork::SendRequestMessage()
{
    requests::SendRequestMessage(ScreenTexts(), &m_window, AuditOf());
}

} // namespace orvane
