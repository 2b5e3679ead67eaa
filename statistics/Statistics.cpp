/*
 * Lets the user filter and group help desk requests, counts them and shows the counts in a grid,
 * on paper or as a graph. Load fills the drop-down lists, picks the first grouping and runs the
 * first count. A run packs the filter boxes into a StatisticsChoice, hands it to the free function
 * GenerateStatistics and keeps the answer in m_result. The grid, the print and the graph all take
 * their counts from m_result, so it must be filled before they have anything to show. Layout is
 * separate: a resize only sets a flag, and a timer that runs from Load to Unload does the
 * arranging.
 */
#include "statistics/Statistics.h"

#include "db/JetValue.h"
#include "print/Document.h"
#include "statistics/AppDatabase.h"
#include "statistics/ChartData.h"
#include "statistics/CrossReference.h"
#include "statistics/Graphics.h"
#include "statistics/StatisticsPrint.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/RowStoreModel.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace stats {

namespace {

// Goes through the Jet formatter, so the date boxes and the print footer write the day in the same
// form.
QString ShortDateToday()
{
    return db::jet::Format(db::jet::Now().date(), QStringLiteral("Short Date"));
}

QLabel* FieldLabel(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

Statistics::Statistics(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Statistics"));
    SetCaption(QStringLiteral("Orvane 3.3 Statistics"));

    m_filters = new QGroupBox(QStringLiteral("Select Requests"), this);
    auto* grid = new QGridLayout(m_filters);
    auto text = [this](const char* name) {
        auto* edit = new QLineEdit(m_filters);
        edit->setObjectName(QString::fromLatin1(name));
        // setText cuts at this length too. The defaults from Load fit: a date of ten characters
        // with " 17:00" after it makes 16.
        edit->setMaxLength(20);
        return edit;
    };
    m_startDate = text("StartDate");
    m_endDate = text("EndDate");
    m_userId = text("userid");
    m_currentStatus = AddList(m_filters, "currentstatus");
    m_requestType = AddList(m_filters, "requesttype");
    m_priority = AddList(m_filters, "priority");
    m_department = AddList(m_filters, "department");
    m_subDept = AddList(m_filters, "subdept");
    m_location = AddList(m_filters, "location");
    m_systemCode = AddList(m_filters, "systemcode");
    m_supportGroup = AddList(m_filters, "supportgroup");
    m_personnel = AddList(m_filters, "personnel");
    m_productCode = AddList(m_filters, "ProductCode");
    // The order here is the order on the screen, filled downwards. Moving an entry moves its label
    // and control together and shifts those after it.
    const std::pair<const char*, QWidget*> fields[] = {
        {"Start Date", m_startDate},  {"End Date", m_endDate},         {"Current Status", m_currentStatus},
        {"Request Type", m_requestType}, {"Priority", m_priority},    {"Department", m_department},
        {"Sub-Dept", m_subDept},      {"Location", m_location},        {"System", m_systemCode},
        {"User Id", m_userId},        {"Work Group", m_supportGroup},  {"Personnel", m_personnel},
        {"Product", m_productCode},
    };
    int i = 0;
    for (const auto& [label, control] : fields) {
        // Five fields go in one pair of grid columns, label on the left and control on the right.
        // Location is entry 7: row 7 % 5 = 2, label in column 2, control in column 3.
        const int row = i % 5;
        const int col = (i / 5) * 2;
        grid->addWidget(FieldLabel(m_filters, label), row, col);
        grid->addWidget(control, row, col + 1);
        control->setMinimumWidth(ui::Twips::ToPixelsX(1700));
        ++i;
    }

    m_order = new QGroupBox(QStringLiteral("Order Statistics By"), this);
    auto* order = new QGridLayout(m_order);
    // The buttons are added in the order of the Grouping values, so an index in m_sortOption is
    // the grouping's number. Load and ChosenGrouping rely on that. Six go in a column: number 7
    // lands in row 1 of column 1.
    for (int g = 0; g < kGroupingCount; ++g) {
        auto* option = new QRadioButton(InfoOf(Grouping(g)).option, m_order);
        option->setObjectName(QStringLiteral("sortoption(%1)").arg(g));
        order->addWidget(option, g % 6, g / 6);
        m_sortOption << option;
    }

    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetAllowUpdate(false);
    m_graph = new QPushButton(QStringLiteral("Display &Graph"), this);
    m_graph->setObjectName(QStringLiteral("graph"));
    m_okf = new QPushButton(QStringLiteral("&Reload Statistics"), this);
    m_okf->setObjectName(QStringLiteral("okf"));
    m_printf = new QPushButton(QStringLiteral("&Print"), this);
    m_printf->setObjectName(QStringLiteral("printf"));
    m_xref = new QPushButton(QStringLiteral("&Cross Reference"), this);
    m_xref->setObjectName(QStringLiteral("Xref"));
    m_showZeros = new QCheckBox(QStringLiteral("Show &Zero Values"), this);
    m_showZeros->setObjectName(QStringLiteral("showzeros"));
    m_statusBar = new QLabel(this);
    m_statusBar->setObjectName(QStringLiteral("SSPanel1"));
    m_statusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    for (QPushButton* b : {m_graph, m_okf, m_printf, m_xref})
        b->resize(ui::Twips::ToPixels(1800, 375));
    m_showZeros->adjustSize();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(250);
    // However many resize events came in since the last tick, the controls are arranged once. The
    // timer is not started here but at the end of Load.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_resizePending)
            return;
        m_resizePending = false;
        ArrangeStatisticsForm();
    });

    connect(m_okf, &QPushButton::clicked, this, &Statistics::GenerateStatistics);
    connect(m_printf, &QPushButton::clicked, this, &Statistics::PrintStatistics);
    connect(m_graph, &QPushButton::clicked, this, &Statistics::GraphStatistics);
    connect(m_xref, &QPushButton::clicked, this, &Statistics::ShowCrossReference);
    // Showing or hiding zeros only refills the grid from m_result; nothing is counted again.
    connect(m_showZeros, &QCheckBox::toggled, this, &Statistics::FillGrid);

    // Both frames get the height of the taller one, so their lower edges line up. The zero width
    // leaves the width of the filters' own hint as it is.
    const QSize top = m_filters->sizeHint().expandedTo(QSize(0, m_order->sizeHint().height()));
    m_filters->setGeometry(8, 8, m_filters->sizeHint().width(), top.height());
    m_order->setGeometry(m_filters->geometry().right() + 8, 8, m_order->sizeHint().width(), top.height());
    // The grid's corner is fixed here for good. ArrangeStatisticsForm changes only its size and
    // measures the free space from this position.
    m_grid->move(8, m_filters->geometry().bottom() + 8);
    resize(m_order->geometry().right() + 16, m_filters->geometry().bottom() + ui::Twips::ToPixelsY(4200));
}

QComboBox* Statistics::AddList(QWidget* frame, const char* name)
{
    auto* list = new QComboBox(frame);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    // Sends the list's key presses through eventFilter, where Delete empties the selection. The
    // text boxes do not get the filter, so Delete edits their text as usual.
    list->installEventFilter(this);
    return list;
}

// The order matters: the lists must be full before the first run, because Choice copies their
// entries, and the grid must have its columns before rows are put in. An exception on the way is
// reported and the window still comes up, arranged and with its timer running.
void Statistics::Load()
{
    try {
        m_startDate->setText(ShortDateToday() + QStringLiteral(" 09:00"));
        m_endDate->setText(ShortDateToday() + QStringLiteral(" 17:00"));
        const std::pair<QComboBox*, const char*> lists[] = {
            {m_department, "Departments"}, {m_location, "Locations"},      {m_supportGroup, "Work_Groups"},
            {m_personnel, "Personnel"},    {m_requestType, "Request_Types"}, {m_priority, "Priority"},
            {m_systemCode, "System_Codes"}, {m_currentStatus, "Status"},   {m_productCode, "Products"},
            {m_subDept, "Sub-Departments"},
        };
        for (const auto& [list, table] : lists)
            LoadDropDownList(this, *list, QString::fromLatin1(table));
        // Set before the run below, which asks ChosenGrouping for the checked button.
        m_sortOption[int(Grouping::RequestType)]->setChecked(true);
        SetUpGrid();
        GenerateStatistics();
    } catch (const std::exception& e) {
        ui::Msg::Warn(this,
                      QStringLiteral("An error occurred during the statistics initialization process.\n\n")
                          + QString::fromUtf8(e.what()),
                      QStringLiteral("Initialize Statistics"));
    }
    // The flag makes the first tick arrange the controls once more, a quarter of a second after
    // the direct call below.
    m_resizePending = true;
    ArrangeStatisticsForm();
    m_timer->start();
}

// Stops the timer before the database is closed. The argument is left as it came, so this window
// never holds up its own closing.
void Statistics::Unload(bool&)
{
    m_timer->stop();
    CloseApplicationDatabase();
}

void Statistics::SetUpGrid()
{
    // Column 0 has no caption yet; each run names it after the chosen grouping. The other six hold
    // counts, hence the right alignment below.
    m_grid->SetUnbound({QString(), QStringLiteral("Logged"), QStringLiteral("Open"), QStringLiteral("Held"),
                        QStringLiteral("Escalated"), QStringLiteral("Past Scheduled"), QStringLiteral("Closed")});
    m_grid->SetColumnWidth(0, 2400);
    for (int c = 1; c < kStatisticsColumns; ++c) {
        m_grid->Column(c).alignment = Qt::AlignRight | Qt::AlignVCenter;
        m_grid->SetColumnWidth(c, c == PastScheduled ? 1600 : 1100);
    }
    m_grid->ColumnsChanged();
}

// Falls back to RequestType when no button is checked, which is the case if Load failed before it
// checked one.
Grouping Statistics::ChosenGrouping() const
{
    for (int g = 0; g < m_sortOption.size(); ++g)
        if (m_sortOption[g]->isChecked())
            return Grouping(g);
    return Grouping::RequestType;
}

// Takes a snapshot of the filter boxes as text. A list without a selection gives an empty string.
// Nothing is checked or converted here, so a date arrives just as it was typed.
StatisticsChoice Statistics::Choice() const
{
    StatisticsChoice c;
    c.startDate = m_startDate->text();
    c.endDate = m_endDate->text();
    c.currentStatus = m_currentStatus->currentText();
    c.requestType = m_requestType->currentText();
    c.priority = m_priority->currentText();
    c.department = m_department->currentText();
    c.subDept = m_subDept->currentText();
    c.location = m_location->currentText();
    c.systemCode = m_systemCode->currentText();
    c.userId = m_userId->text();
    c.supportGroup = m_supportGroup->currentText();
    c.personnel = m_personnel->currentText();
    c.grouping = ChosenGrouping();
    // Pairs a grouping with the list that names its rows. With Priority chosen, listItems receives
    // the text of every entry in the priority list, in list order and whatever is selected there.
    // A grouping that is not in this table leaves listItems empty.
    const std::pair<Grouping, QComboBox*> rowLists[] = {
        {Grouping::RequestType, m_requestType}, {Grouping::Department, m_department},
        {Grouping::Location, m_location},       {Grouping::WorkGroup, m_supportGroup},
        {Grouping::Personnel, m_personnel},     {Grouping::System, m_systemCode},
        {Grouping::Priority, m_priority},       {Grouping::Product, m_productCode},
        {Grouping::SubDept, m_subDept},
    };
    for (const auto& [grouping, list] : rowLists)
        if (grouping == c.grouping)
            for (int i = 0; i < list->count(); ++i)
                c.listItems << list->itemText(i);
    return c;
}

// Runs one count from start to finish: opens the database, reads the filters, counts, shows the
// messages that came back, then fills the grid and the status bar.
void Statistics::GenerateStatistics()
{
    ui::WaitCursor wait;
    OpenApplicationDatabase(this);
    const StatisticsChoice choice = Choice();
    // Emptied first, so that a run without a database shows no rows of an earlier one.
    m_result = StatisticsResult{};
    if (appDatabase()) {
        // The namespace is needed: inside the class the bare name finds this method, which takes
        // no arguments.
        m_result = stats::GenerateStatistics(*appDatabase(), choice, db::jet::Now());
    } else {
        // Without a database the user gets three messages, one for each set of requests, and the
        // grid ends up empty.
        for (const char* which : {"open", "closed", "completed"})
            m_result.messages.push_back(
                {QStringLiteral("An error occured while trying to build statistics from %1 requests database (The database is not open.).")
                     .arg(QString::fromLatin1(which)),
                 QStringLiteral("Generate Statistics")});
    }
    m_grid->SetColumnCaption(0, InfoOf(choice.grouping).labelCaption);
    for (const StatisticsMessage& m : m_result.messages)
        ui::Msg::Show(this, m.text, ui::Msg::Buttons::Ok, ui::Msg::Icon::None, m.title);
    FillGrid();
    // One row is left out of the number, so eight rows read " 7 rows". The test for an empty
    // result keeps it from reading -1.
    m_statusBar->setText(QStringLiteral(" %1 rows").arg(m_result.rows.empty() ? 0 : int(m_result.rows.size()) - 1));
}

void Statistics::FillGrid()
{
    ui::RowStoreModel* rows = m_grid->Rows();
    // Without a row store there is nothing to fill. The next call starts from m_result again, so
    // no counts are lost.
    if (!rows)
        return;
    rows->Clear();
    const bool zeros = m_showZeros->isChecked();
    for (const StatisticsRow& row : m_result.rows) {
        QVariantList cells;
        // The zero is put only into the cell shown and m_result keeps its empty text, so unticking
        // the box brings the blanks back. Column 0 is the row's label and is never replaced.
        for (int c = 0; c < kStatisticsColumns; ++c)
            cells << ((c > 0 && zeros && row[size_t(c)].isEmpty()) ? QStringLiteral("0") : row[size_t(c)]);
        rows->AddRow(cells);
    }
}

void Statistics::PrintStatistics()
{
    print::Document doc;
    doc.setOrientation(print::Orientation::Portrait);
    doc.setTableBorder(print::TableBorder::None);
    doc.setHeaderFont(print::Font{QStringLiteral("Arial"), 11, true, false, false});
    doc.setHeader(QStringLiteral("|Orvane Statistics|Page %d"));
    doc.setFooter(QStringLiteral("||") + ShortDateToday());
    doc.startDoc();
    doc.setFontBold(false);
    QString summary = StatisticsSummary(Choice());
    // The summary's line ends are cut down to a single newline, and the last one is dropped, so
    // that the gap before the table is just the blank line added below.
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (summary.endsWith(u'\n'))
        summary.chop(1);
    doc.addParagraph(summary);
    doc.addBlankLine();

    // Widths in display order; captions of columns 0 to 6.
    QList<print::Column> columns;
    QStringList captions;
    // Turns ColumnOrder round, from position by column to column by position. If columns 1 and 2
    // have changed places, ColumnOrder(1) is 2, so byPosition[2] is 1 and byPosition[1] is 2. The
    // positions must be 0 to 6, each used once, since they index this vector directly.
    std::vector<int> byPosition(kStatisticsColumns);
    for (int c = 0; c < kStatisticsColumns; ++c)
        byPosition[size_t(m_grid->ColumnOrder(c))] = c;
    for (int c : byPosition)
        columns << print::Column{int(m_grid->ColumnWidth(c)), print::Align::Left};
    for (int c = 0; c < kStatisticsColumns; ++c)
        captions << m_grid->ColumnCaption(c);
    doc.setFontBold(true);
    doc.addTable(columns, {captions});
    doc.setFontBold(false);
    // Each row is added as a table of its own with the same column widths, so it lines up under
    // the captions, which were printed in bold as a separate table.
    for (const StatisticsRow& row : m_result.rows)
        doc.addTable(columns, {QStringList(row.begin(), row.end())});
    doc.endDoc();
    SendToPrinter(this, doc, QStringLiteral("statistics.pdf"));
}

void Statistics::GraphStatistics()
{
    const auto answer = ui::Msg::Show(this,
                                      QStringLiteral("Do you want to graph all statistics columns?\n\n"
                                                     "Click No to see only the Logged column in the graph."),
                                      ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                                      QStringLiteral("Select Graph Columns"));
    // The chart does not go to the window through its constructor but through the object this
    // reference leads to, so values, title and footnote are set before the window is made.
    ChartHandOver& chart = chartHandOver();
    // Anything but Yes graphs the Logged column alone.
    chart.values = StatisticsChart(m_result, answer == ui::Msg::Answer::Yes);
    chart.title = QStringLiteral("Help Desk Activity");
    chart.footnote = QStringLiteral("From: ") + m_startDate->text() + QStringLiteral(" to: ") + m_endDate->text();
    Graphics window(this);
    window.ShowModal();
}

void Statistics::ShowCrossReference()
{
    CrossReference window(this);
    window.ShowModal();
}

// Works from the bottom up: status bar, then the buttons above it, then the grid in what is left.
// At 96 dpi, with a height of 600, the bar is 22 pixels and starts at 578, buttons of 25 put top
// at 553, and a grid starting at 200 gets 553 - 200 - 8 = 345.
void Statistics::ArrangeStatisticsForm()
{
    const int statusHeight = ui::Twips::ToPixelsY(330);
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const int top = m_statusBar->y() - m_graph->height();
    if (top <= m_grid->y())
        return; // too small a window: the controls keep their places
    int left = 8;
    for (QPushButton* b : {m_graph, m_okf, m_printf, m_xref}) {
        b->move(left, top - 4);
        left += b->width() + 8;
    }
    m_showZeros->move(left + 8, top + ui::Twips::ToPixelsY(30));
    const int gridHeight = top - m_grid->y() - ui::Twips::ToPixelsY(120);
    const int gridWidth = width() - ui::Twips::ToPixelsX(360);
    // A very narrow or low window would give a size of zero or less; the grid then keeps the size
    // it had.
    if (gridHeight > 0 && gridWidth > 0)
        m_grid->resize(gridWidth, gridHeight);
}

// Only notes the change. The timer does the work, so dragging the window's edge does not lay out
// the controls at each step.
void Statistics::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    m_resizePending = true;
}

bool Statistics::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QKeyEvent holds only for key events.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete clears a filter list, except the two without a filter key.
        auto* list = qobject_cast<QComboBox*>(watched);
        if (list && list != m_subDept && list != m_productCode) {
            // Index -1 means nothing is selected, which Choice then reads as an empty string.
            // Returning true ends the key press here; other events go on to the base class.
            list->setCurrentIndex(-1);
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

} // namespace stats
