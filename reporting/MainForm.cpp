/*
 * Shows the reports listed for a chosen data table and opens the run window for the selected one.
 * The constructor builds the controls, Load fills them once the session is known, and ChooseTable
 * refills the list at each change of table. m_reports and the list widget are kept row for row
 * alike, which is how RunClicked finds its report. StartReportingProgram puts the login window
 * first and hands it a callback that creates this window; the unloading of either can end the
 * program.
 */
#include "reporting/MainForm.h"

#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/OrvaneLogin.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "reporting/RunReport.h"
#include "ui/Forms.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane::reporting {

MainForm::MainForm(QWidget* parent) : ui::Form(parent)
{
    // StartReportingProgram asks for a form by this same text to learn whether the main window
    // exists, so change both together.
    setObjectName(QStringLiteral("MainForm"));
    SetCaption(QStringLiteral("Orvane 3.3 Reporting"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    auto* layout = new QGridLayout(this);
    auto* databaseLabel = new QLabel(QStringLiteral("Current Database:"), this);
    databaseLabel->setObjectName(QStringLiteral("Label2"));
    m_location = new QLabel(this);
    m_location->setObjectName(QStringLiteral("CurrentDatabaseLocation"));
    m_location->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_location->setAutoFillBackground(true);
    // Plain text keeps a path or name with markup characters from being shown as rich text.
    m_location->setTextFormat(Qt::PlainText);
    QPalette yellow = m_location->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    yellow.setColor(QPalette::WindowText, QColor(128, 0, 0));
    m_location->setPalette(yellow);
    m_location->setMinimumWidth(420);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto* options = new QVBoxLayout(panel);
    auto* group = new QButtonGroup(this);
    const auto& tables = ReportTables();
    for (size_t i = 0; i < tables.size(); ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(tables[i].caption), panel);
        option->setObjectName(QStringLiteral("TableOption(%1)").arg(i));
        options->addWidget(option);
        // The button's id is its index in ReportTables() and in m_options; ChooseTable uses the
        // one number for both.
        group->addButton(option, int(i));
        m_options.push_back(option);
    }
    options->addStretch(1);
    m_options[0]->setChecked(true);

    auto* listLabel = new QLabel(QStringLiteral("Available Reports:"), this);
    listLabel->setObjectName(QStringLiteral("Label4"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ReportList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setProperty(ui::Form::kKeepsEnter, false);
    m_list->setMinimumSize(300, 200);
    listLabel->setBuddy(m_list);

    m_run = new QPushButton(QStringLiteral("&Run"), this);
    m_run->setObjectName(QStringLiteral("Runf"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closef"));

    layout->addWidget(databaseLabel, 0, 0);
    layout->addWidget(m_location, 0, 1, 1, 2);
    layout->addWidget(panel, 1, 0, 2, 1);
    layout->addWidget(listLabel, 1, 1, 1, 2);
    layout->addWidget(m_list, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_close);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);

    // idClicked comes from clicks and not from setChecked, so ChooseTable can check a button
    // without being called again.
    connect(group, &QButtonGroup::idClicked, this, &MainForm::ChooseTable);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { RunClicked(); });
    connect(m_run, &QPushButton::clicked, this, &MainForm::RunClicked);
    connect(m_close, &QPushButton::clicked, this, &MainForm::CloseClicked);
    SetDefaultButton(m_run);
    SetCancelButton(m_close);
}

void MainForm::Load()
{
    CentreForm(*this);
    const auto& database = session().AppDatabase;
    // Without an open database the label falls back on the path held by the session.
    m_location->setText(database ? database->Name() : DatabaseFile(session().DatabasePath));
    ChooseTable(0);
}

void MainForm::ChooseTable(int index)
{
    // An index out of range leaves the choice and the list as they were.
    if (index < 0 || index >= int(m_options.size()))
        return;
    m_chosen = index;
    if (!m_options[size_t(index)]->isChecked())
        m_options[size_t(index)]->setChecked(true);
    // Both are emptied before anything can fail, so with no database, or after a failed query, no
    // report of the previous table can be run.
    m_list->clear();
    m_reports.clear();
    const auto& database = session().AppDatabase;
    if (!database)
        return;
    try {
        m_reports = ReportsOfTable(*database, QString::fromLatin1(ReportTables()[size_t(index)].table));
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, QStringLiteral("Unable to list the reports.\n") + e.text(), Caption());
    }
    // Items go in by the order of m_reports, and the list must stay unsorted, because RunClicked
    // takes the row as the index.
    for (const TableReport& report : m_reports)
        m_list->addItem(report.name);
}

void MainForm::RunClicked()
{
    const int row = m_list->currentRow();
    // A list can have a current row that is not selected, so the selection is tested as well as
    // the row.
    if (row < 0 || row >= int(m_reports.size()) || !m_list->currentItem() || !m_list->currentItem()->isSelected()) {
        ui::Msg::Show(this, QStringLiteral("Unable to run report.\nNo report currently selected."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Run Report"));
        return;
    }
    // The run window lives on the stack: it is unloaded explicitly after ShowModal returns and
    // destroyed at the end of this function.
    RunReport run(m_reports[size_t(row)], this);
    run.ShowModal();
    run.UnloadForm();
}

void MainForm::CloseClicked()
{
    UnloadForm(ui::UnloadMode::Code);
}

void MainForm::Unload(bool& cancel)
{
    // The login entry is shared with the suite's other windows, so it stays while one of them is
    // running. cancel is not touched, so this form raises no objection to closing.
    if (!IsAlreadyRunning(this))
        DeleteLoginEntry();
}

ui::Form* StartReportingProgram()
{
    LoginProgram program;
    program.showMainWindow = [] {
        auto* main = new MainForm;
        main->SetDeleteOnUnload(true);
        // Queued, so that quit runs from the event loop after the unloading code has returned.
        QObject::connect(main, &ui::Form::Unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        main->ShowModeless();
    };
    auto* login = new OrvaneLogin(program);
    // The check waits for a later turn of the event loop, when the code that emitted Unloaded has
    // finished.
    QObject::connect(login, &ui::Form::Unloaded, qApp, [] {
        // Cancel at the login: with no main window the program ends.
        if (!ui::Forms::FindByName(QStringLiteral("MainForm")))
            QCoreApplication::quit();
    }, Qt::QueuedConnection);
    login->ShowModeless();
    return login;
}

} // namespace orvane::reporting
