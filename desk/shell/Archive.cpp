/*
 * Drives archiving and restoring of requests from a modal window with two date boxes. A button
 * click first passes the date check, then the matching run method reads the boxes again and hands
 * the dates to ArchiveRange or RestoreRange. A Run object on the stack acts as the observer of
 * that call, turning its reports into status text, bar position, event pumping and the replace
 * question. Because events are pumped during a run, m_running is the shared guard: Run sets and
 * clears it, and the clicks, Escape and Unload consult it.
 */
#include "desk/shell/Archive.h"

#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "desk/shell/ArchiveRequests.h"
#include "ui/Msg.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

const QString kCheckTitle = QStringLiteral("Process Archive");

// Blank text and text that does not parse both come back as nullopt, so callers cannot tell them
// apart. A time typed after the date is dropped.
std::optional<QDate> BoxDate(const QLineEdit* box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto date = db::jet::ParseDate(text);
    if (!date)
        return std::nullopt;
    return date->date();
}

} // namespace

// The window's side of a run: status line, bar, pending events, question.
class Archive::Run : public ArchiveObserver {
public:
    // The flag goes up before the first event can be pumped, so a click or close handled during
    // the run already finds m_running set.
    explicit Run(Archive& window) : m_window(window)
    {
        m_window.m_running = true;
        m_window.HoldButtons(true);
    }
    // Runs on normal return and while an exception unwinds, so the controls come back however the
    // run ends. In the run methods this happens before the catch block shows its message.
    ~Run() override
    {
        m_window.SetProgress(-1);
        m_window.HoldButtons(false);
        m_window.m_running = false;
    }
    void Status(const QString& text) override { m_window.SetStatus(text); }
    void Progress(int percent) override { m_window.SetProgress(percent); }
    // Lets repaints through, but also clicks and close requests; without m_running a second run
    // could start inside the first.
    void Pump() override { QCoreApplication::processEvents(); }
    // Only a Yes replaces the completed row; every other answer counts as a refusal and leaves
    // both rows alone.
    bool ReplaceCompleted(qint64 requestNo) override
    {
        return ui::Msg::Show(&m_window,
                             QStringLiteral("Request %1 already exists in Completed Requests table.\n\n"
                                            "Replace with archived request?")
                                 .arg(requestNo),
                             ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                             QStringLiteral("Replace Completed Request"))
            == ui::Msg::Answer::Yes;
    }

private:
    // A reference is enough, as Run is a local of the window's own methods and Unload refuses to
    // close while it exists.
    Archive& m_window;
};

Archive::Archive(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Archive"));
    SetCaption(QStringLiteral("Orvane 3.3 - Archiving"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetKeyPreview(true);

    m_start = new QLineEdit(this);
    m_start->setObjectName(QStringLiteral("StartDate"));
    m_start->setMaxLength(10);
    m_end = new QLineEdit(this);
    m_end->setObjectName(QStringLiteral("EndDate"));
    m_end->setMaxLength(10);
    // The filter catches FocusOut for both boxes in one place, without a line edit subclass; see
    // eventFilter.
    for (QLineEdit* box : {m_start, m_end})
        box->installEventFilter(this);
    m_archive = new QPushButton(QStringLiteral("&Archive"), this);
    m_archive->setObjectName(QStringLiteral("Archive"));
    m_restore = new QPushButton(QStringLiteral("&Restore"), this);
    m_restore->setObjectName(QStringLiteral("Restore"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));
    m_status = new QProgressBar(this);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    m_status->setRange(0, 100);
    m_status->setAlignment(Qt::AlignCenter);
    // Starts with the bar off: value 0 and the still empty status text in place of a percentage.
    // m_status must exist by now.
    SetProgress(-1);

    auto* warning = new QLabel(QStringLiteral("WARNING:  Ensure that you have a current backup of the Orvane database "
                                              "prior to running an archive or restore process."),
                               this);
    warning->setObjectName(QStringLiteral("Label3"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: red; font-style: italic;"));
    auto* explanation = new QLabel(QStringLiteral("The Archive button removes closed requests and places them in the "
                                                  "Archived_Requests table.  The Restore button restores archived "
                                                  "requests to the Completed_Requests table."),
                                   this);
    explanation->setObjectName(QStringLiteral("Label4"));
    explanation->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Start Date"), this), 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Date"), this), 1, 0);
    grid->addWidget(m_end, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_archive);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_cancel);
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(explanation);
    layout->addLayout(top);
    layout->addWidget(m_status);
    resize(440, 240);

    connect(m_archive, &QPushButton::clicked, this, &Archive::ArchiveClicked);
    connect(m_restore, &QPushButton::clicked, this, &Archive::RestoreClicked);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(); });
}

void Archive::Load()
{
    // The layout may widen the window when it first runs: centre that size.
    layout()->activate();
    CentreForm(*this);
}

// Escape closes the window when it is idle. During a run it is still marked consumed but does
// nothing.
void Archive::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        if (!m_running)
            UnloadForm();
    }
}

void Archive::Unload(bool& cancel)
{
    // Closing in the middle of a run would leave it without its window.
    if (m_running)
        cancel = true;
}

// The cast holds because watched was just compared with the two boxes. The event goes on to the
// base class, so the box still does its own focus handling.
bool Archive::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_start || watched == m_end))
        DateLostFocus(static_cast<QLineEdit*>(watched));
    return ui::Form::eventFilter(watched, event);
}

void Archive::DateLostFocus(QLineEdit* box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        box->setText(db::jet::Format(db::jet::Now(), QStringLiteral("Short Date")));
        return;
    }
    // Text that is no date stays as typed; the date check refuses it.
    if (const auto date = db::jet::ParseDate(text))
        box->setText(db::jet::Format(db::jet::WallClock(date->date()), QStringLiteral("Short Date")));
}

// While the bar shows a percentage the text is only remembered; SetProgress(-1) brings the latest
// one into view.
void Archive::SetStatus(const QString& text)
{
    m_statusText = text;
    if (!m_barOn)
        m_status->setFormat(text);
}

// A negative percent switches the bar off. For example 40 fills the bar to 40 and shows "40%",
// while -1 empties it and shows the last status text instead.
void Archive::SetProgress(int percent)
{
    m_barOn = percent >= 0;
    m_status->setValue(std::max(percent, 0));
    m_status->setFormat(m_barOn ? QStringLiteral("%p%") : m_statusText);
}

QString Archive::StatusText() const
{
    return m_statusText;
}

// Covers the window's own controls only; the title bar's close button stays live and is answered
// by Unload. The casts give the list one element type.
void Archive::HoldButtons(bool hold)
{
    for (QWidget* w : {static_cast<QWidget*>(m_archive), static_cast<QWidget*>(m_restore),
                       static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_end)})
        w->setEnabled(!hold);
}

// Both run methods rely on this having returned true. Equal dates pass and mean one day: 5 March
// to 5 March is accepted, 5 March to 4 March is refused.
bool Archive::CheckArchiveDates()
{
    const auto start = BoxDate(m_start);
    const auto end = BoxDate(m_end);
    if (!start || !end) {
        ui::Msg::Show(this, QStringLiteral("Unable to process.  You must supply a start date and end date."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, kCheckTitle);
        return false;
    }
    if (*end < *start) {
        ui::Msg::Show(this, QStringLiteral("Unable to process.  Invalid end date for operation."), ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::None, kCheckTitle);
        return false;
    }
    return true;
}

// m_running is tested first, so a click that arrives during a run does not even bring up a date
// message.
void Archive::ArchiveClicked()
{
    if (!m_running && CheckArchiveDates())
        ArchiveRequests();
}

void Archive::RestoreClicked()
{
    if (!m_running && CheckArchiveDates())
        RestoreRequests();
}

// The orvane:: prefix is needed: inside the class the plain name finds this member, which hides
// the free function. A run does not depend on this call, as ArchiveRange makes a missing table
// itself.
void Archive::CreateArchiveTable()
{
    if (session().AppDatabase)
        orvane::CreateArchiveTable(*session().AppDatabase);
}

// Call only after CheckArchiveDates has returned true, since the dates are dereferenced without
// another test. A closed database is refused with the same message as a missing right.
void Archive::ArchiveRequests()
{
    if (!HasAdminRight() || !session().AppDatabase) {
        ui::Msg::Show(this, QStringLiteral("Unable to process.  You need the administration right to archive requests."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, kCheckTitle);
        return;
    }
    const ArchiveDates dates{*BoxDate(m_start), *BoxDate(m_end)};
    try {
        // Declared inside the try block so that it is destroyed before the handler runs; the error
        // message then appears over a window that is usable again.
        Run run(*this);
        ArchiveRange(*session().AppDatabase, dates, run);
    } catch (const db::Error& e) {
        ui::Msg::Show(this,
                      QStringLiteral("An error ocurred while archiving requests (%1 (%2).  Archive process stopped.")
                          .arg(e.text())
                          .arg(e.number()),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QStringLiteral("Archive Requests"));
        // The bar is already off here, so the empty text blanks the line at once instead of
        // leaving the last step of the failed run on show.
        SetStatus(QString());
    }
}

void Archive::RestoreRequests()
{
    if (!HasAdminRight() || !session().AppDatabase) {
        ui::Msg::Show(this, QStringLiteral("Unable to process.  You need the administration right to restore requests."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, kCheckTitle);
        return;
    }
    const ArchiveDates dates{*BoxDate(m_start), *BoxDate(m_end)};
    try {
        // Declared outside the inner block so that the result outlives Run. The block ends the
        // run, with controls enabled and m_running cleared, before the message below can open.
        std::optional<int> restored;
        {
            Run run(*this);
            restored = RestoreRange(*session().AppDatabase, dates, run);
        }
        // Only a missing archive table gives nullopt. A range without matching requests gives 0,
        // which is a normal result and already stands in the status line.
        if (!restored)
            ui::Msg::Warn(this, QStringLiteral("Unable to restore requests.\n\nNo requests have been archived."),
                          QStringLiteral("Restore Requests"));
    } catch (const db::Error& e) {
        ui::Msg::Show(this,
                      QStringLiteral("And error ocurred while restoring requests (%1).  Archive process stopped.")
                          .arg(e.number()),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QStringLiteral("Response Requests"));
        SetStatus(QString());
    }
}

} // namespace orvane
