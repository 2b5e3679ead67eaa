/*
 * Collects the settings of two report dialogs and shows the chosen report in a modal preview. Run
 * tidies the dates, asks the virtual Choice for the settings, to which each dialog adds its own
 * options, and passes them to ShowReport. That wraps them in a page source whose callback picks
 * the billing or the service levels builder when the pages are produced. The dialog stays open
 * behind the preview, so the settings can be changed and run again.
 */
#include "chargeback/ReportDialogs.h"

#include "chargeback/ChargeBackRun.h"
#include "chargeback/DateBox.h"
#include "chargeback/ReportPages.h"
#include "common/CentreForm.h"
#include "print/SpooledPages.h"
#include "ui/PPreview.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace chargeback {

std::unique_ptr<print::PageSource> ReportPages(ReportKind kind, const ReportChoice& choice)
{
    // Kind and choice are captured by value because the callback can run after this function has
    // returned. The databases are looked up in the callback instead; if either is missing, nothing
    // is written to the document.
    return std::make_unique<print::SpooledPages>(
        [kind, choice](print::Document& document) {
            ChargeBackRun& r = run();
            if (!r.sharedDb || !r.chargeDb)
                return;
            if (kind == ReportKind::Billing)
                BuildBillingReport(document, *r.sharedDb, *r.chargeDb, choice, r.company);
            else
                BuildServiceLevelsReport(document, *r.sharedDb, *r.chargeDb, choice, r.company);
        },
        print::Orientation::Landscape);
}

void ShowReport(QWidget* parent, ReportKind kind, const ReportChoice& choice)
{
    // The preview gets only a raw pointer, so the pages are owned here and declared first: they
    // outlive the preview, which is destroyed before them.
    const std::unique_ptr<print::PageSource> pages = ReportPages(kind, choice);
    ui::PPreview preview(parent);
    preview.SetCaption(QStringLiteral("Print Report"));
    preview.SetPages(pages.get());
    preview.ShowModal();
}

ReportDialog::ReportDialog(ReportKind kind, const char* name, const char* caption, QWidget* parent)
    : ui::Form(parent), m_kind(kind)
{
    setObjectName(QString::fromLatin1(name));
    SetCaption(QString::fromUtf8(caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* groups = new QGroupBox(QStringLiteral("Group Report By:"), this);
    auto* groupsLayout = new QVBoxLayout(groups);
    // The number of an option is its position in Groupings(), and Choice returns that same number.
    for (int i = 0; i < Groupings().size(); ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(Groupings()[i].caption), groups);
        option->setObjectName(QStringLiteral("GroupBy(%1)").arg(i));
        groupsLayout->addWidget(option);
        m_groupBy << option;
    }

    auto* dates = new QGroupBox(QStringLiteral("Date Range for Request Selection"), this);
    auto* datesLayout = new QFormLayout(dates);
    m_start = new DateBox(QStringLiteral("StartDate"), dates);
    m_end = new DateBox(QStringLiteral("EndDate"), dates);
    datesLayout->addRow(QStringLiteral("Start Date:"), m_start);
    datesLayout->addRow(QStringLiteral("End Date:"), m_end);

    m_run = new QPushButton(QStringLiteral("&Run"), this);
    m_run->setObjectName(QStringLiteral("Runf"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));
    SetDefaultButton(m_run);
    SetCancelButton(m_cancel);
    connect(m_run, &QPushButton::clicked, this, &ReportDialog::Run);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(ui::UnloadMode::Code); });

    // Kept as a member because the derived constructors add their options to it once this
    // constructor has finished.
    m_right = new QVBoxLayout;
    m_right->addWidget(dates);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_cancel);
    auto* top = new QHBoxLayout;
    top->addWidget(groups);
    top->addLayout(m_right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

// Call this once per dialog: the stretch added after the options would separate any later widget
// from them.
void ReportDialog::AddOptions(QWidget* options)
{
    m_right->addWidget(options);
    m_right->addStretch(1);
}

void ReportDialog::Load()
{
    orvane::CentreForm(*this);
}

void ReportDialog::FirstActivate()
{
    // Both dates start as today, so an untouched dialog covers one day. They are set only on the
    // first activation, so dates typed later survive further runs.
    m_start->SetToday();
    m_end->SetToday();
}

ReportChoice ReportDialog::Choice() const
{
    ReportChoice choice;
    // Radio buttons in one group box exclude each other, so at most one matches. With none
    // checked, grouping keeps the default of ReportChoice.
    for (int i = 0; i < m_groupBy.size(); ++i)
        if (m_groupBy[i]->isChecked())
            choice.grouping = i;
    choice.startText = m_start->text();
    choice.endText = m_end->text();
    return choice;
}

void ReportDialog::Run()
{
    // Tidied before Choice reads the boxes, so that the report receives the tidied text.
    m_start->Tidy();
    m_end->Tidy();
    ShowReport(this, m_kind, Choice());
}

ReportB::ReportB(QWidget* parent) : ReportDialog(ReportKind::Billing, "ReportB", "Billing Report", parent)
{
    auto* options = new QWidget(this);
    auto* layout = new QVBoxLayout(options);
    layout->setContentsMargins(0, 0, 0, 0);
    // The two types have a group box of their own, so choosing one does not clear the grouping
    // chosen in the other box.
    auto* type = new QGroupBox(QStringLiteral("Report Type"), options);
    auto* typeLayout = new QVBoxLayout(type);
    const char* captions[] = {"Completed Requests Only", "Activities Worked during Period"};
    for (int i = 0; i < 2; ++i) {
        m_type[i] = new QRadioButton(QString::fromLatin1(captions[i]), type);
        m_type[i]->setObjectName(QStringLiteral("ReportType(%1)").arg(i));
        typeLayout->addWidget(m_type[i]);
    }
    // Checked before toggled is connected below, so the check box gets no signal; it needs none,
    // since it starts out visible.
    m_type[0]->setChecked(true);
    m_activities = new QCheckBox(QStringLiteral("Include Activities in Report"), options);
    m_activities->setObjectName(QStringLiteral("IncludeActivities"));
    layout->addWidget(type);
    layout->addWidget(m_activities);
    AddOptions(options);
    // Shown only for the completed type; it keeps its tick while hidden.
    connect(m_type[0], &QRadioButton::toggled, m_activities, &QWidget::setVisible);
}

ReportChoice ReportB::Choice() const
{
    ReportChoice choice = ReportDialog::Choice();
    choice.activitiesType = m_type[1]->isChecked();
    // A hidden tick must not count. If the box is ticked and the type is then switched to
    // activities, this gives false; switching back makes the tick count again.
    choice.includeActivities = !choice.activitiesType && m_activities->isChecked();
    return choice;
}

ReportS::ReportS(QWidget* parent)
    : ReportDialog(ReportKind::ServiceLevels, "ReportS", "Service Levels Report", parent)
{
    m_exceptions = new QCheckBox(QStringLiteral("Show Exceptions Only"), this);
    m_exceptions->setObjectName(QStringLiteral("ShowExceptions"));
    AddOptions(m_exceptions);
}

ReportChoice ReportS::Choice() const
{
    // The base call fills in the grouping and the dates; the two billing settings keep their
    // defaults.
    ReportChoice choice = ReportDialog::Choice();
    choice.exceptionsOnly = m_exceptions->isChecked();
    return choice;
}

} // namespace chargeback
