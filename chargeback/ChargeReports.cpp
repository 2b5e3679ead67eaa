/*
 * Prints the billing and service level reports from the shared database's requests and the stored
 * charges. Each report walks rows sorted by the chosen grouping column, prints a title when the
 * group changes, a line for each row and totals when the group ends, then a summary over the whole
 * report. The activity report first fills a work table in the charge database, because activities
 * must be sorted by a value that may belong to their request. Rows, titles and totals go through
 * one ReportPrinter, between Setup and End.
 */
#include "chargeback/ChargeReports.h"

#include "chargeback/BillingRun.h"
#include "chargeback/ChargeStore.h"
#include "chargeback/RateRules.h"
#include "chargeback/ReportPages.h"
#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "db/TableDef.h"
#include "print/Document.h"

#include <QCoreApplication>

namespace chargeback {

namespace {

// Ten columns, in the same widths as kActivityFormat, so that activity lines stand under the
// columns of their request.
const QString kRequestFormat = QStringLiteral("1200|1200|1500|4000|1200|1200|700|900|1400|>1200;");
const QString kActivityFormat = QStringLiteral("1200|1200|>1500|4000|1200|1200|700|900|1400|>1200;");
// Eleven columns: the headings and the detail cells in BuildServiceLevelsReport must keep the same
// count and order.
const QString kServiceFormat = QStringLiteral("1200|900|4000|1200|1200|600|>1200|>1100|>1000|>1100|>1000;");
const QString kBillingTotals = QStringLiteral("2300|1000;");
const QString kServiceTotals = QStringLiteral("2000|1000;");

QString Text(const QVariant& stored)
{
    return stored.isNull() ? QString() : stored.toString();
}

double Number(const QVariant& stored)
{
    return stored.isNull() ? 0.0 : stored.toDouble();
}

// For values handed out by ForEachRow, which go through FromStorage before they can be formatted
// as dates; null prints as an empty cell.
QString MediumDate(const QVariant& stored)
{
    if (stored.isNull())
        return QString();
    return db::jet::Format(db::jet::FromStorage(stored, db::FieldType::Date), QStringLiteral("Medium Date"));
}

QString Hours(double hours)
{
    return db::jet::Format(hours, QStringLiteral("0.00"));
}

QString Amount(Money amount)
{
    return db::jet::Format(FromMoney(amount), QStringLiteral("Currency"));
}

QString Count(qint64 count)
{
    return QString::number(count);
}

// The grouping column, bracketed for the statement; from the known list only.
QString GroupColumn(const ReportChoice& choice)
{
    // A column name cannot be a statement parameter, so it is set into the text, and therefore
    // comes from the fixed list by index. An index outside the list gives an empty string, which
    // the callers take as no grouping.
    if (choice.grouping < 0 || choice.grouping >= Groupings().size())
        return QString();
    return QStringLiteral("[") + QString::fromLatin1(Groupings()[choice.grouping].column) + QStringLiteral("]");
}

// The description a group's title prints.
class GroupNames {
public:
    // Keeps a reference to the database for the lookups, so it must not outlive it. With an index
    // outside the list m_grouping stays null and each title is the text for everything.
    GroupNames(db::Database& sharedDb, const ReportChoice& choice, const QString& everything)
        : m_db(sharedDb), m_everything(everything)
    {
        if (choice.grouping >= 0 && choice.grouping < Groupings().size())
            m_grouping = &Groupings()[choice.grouping];
    }
    QString Describe(const QString& value)
    {
        if (!m_grouping)
            return m_everything;
        // A blank value is tested before the lookup, as there is nothing to look up. A grouping
        // captioned X gives "(No X)".
        if (value.trimmed().isEmpty())
            return QStringLiteral("(No ") + QString::fromLatin1(m_grouping->caption) + QLatin1Char(')');
        // Position 0 marks a grouping whose value is its own description; otherwise the position
        // says which column of the lookup table holds it.
        if (m_grouping->descriptionPosition == 0)
            return value;
        return LookupGroupName(m_db, QString::fromLatin1(m_grouping->table), value, m_grouping->descriptionPosition);
    }

private:
    db::Database& m_db;
    const Grouping* m_grouping = nullptr;
    QString m_everything;
};

// Decides where a group ends. A stricter comparison would split "Sales" and "SALES", which the
// sorting mixes, into several groups with their own titles and totals.
bool SameGroup(const QString& a, const QString& b)
{
    // As the statement sorts them: letter case ignored.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A count and an amount or hours over it, or a word when there is none.
QString Average(Money amount, qint64 count, const QString& none)
{
    // Works in whole Money units and rounds halves away from zero: 1000 over 3 gives 333, and 5
    // over 2 gives 3. A count of 0 gives the word instead of a division by zero.
    return count == 0 ? none : Amount(Money(std::llround(double(amount) / double(count))));
}

// One is kept for the current group and one for the report. The exceptions are counted by the
// service level report alone.
struct Totals {
    qint64 count = 0;
    Money amount = 0;
    double hours = 0;
    qint64 exceptions = 0;
};

// Counts one request in its group and in the report: its charged amount
// (0 without a charge row), which it gives back, and its hours.
Money CountRequest(const QHash<int, RequestCharge>& charges, int requestNo, double hours, Totals& group,
                   Totals& total)
{
    // A request that no billing run has stored is still counted, with amount 0, and so lowers the
    // average.
    const auto found = charges.constFind(requestNo);
    const Money amount = found != charges.constEnd() ? found->charged : 0;
    group.amount += amount;
    ++group.count;
    total.amount += amount;
    // Hours go to the report's total and not to the group's, whose closing lines print no hours.
    total.hours += hours;
    ++total.count;
    return amount;
}

// Builds the label and value pairs common to the reports; pairs of empty strings make blank lines.
// The averages divide by the count and the hourly rate by the hours, each with its own test for
// zero: 90.00 billed over 4.5 hours in 3 calls gives 30.00 a call, 1.50 hours a call and 20.00 an
// hour.
QList<QPair<QString, QString>> SummaryRows(const ReportChoice& choice, const Totals& t, const QString& countLabel,
                                          const QString& averageLabel, const QString& none)
{
    QList<QPair<QString, QString>> rows{
        {QString(), QString()},
        {QString(), QString()},
        {QStringLiteral("Start Date:"), choice.startText},
        {QStringLiteral("End Date:"), choice.endText},
        {QString(), QString()},
        {countLabel, Count(t.count)},
        {QString(), QString()},
        {QStringLiteral("Total Hours:"), Hours(t.hours)},
        {QString(), QString()},
        {QStringLiteral("Total Amt Billed:"), Amount(t.amount)},
        {QString(), QString()},
        {averageLabel, Average(t.amount, t.count, none)},
        {QStringLiteral("Av. Hours Wkd:"), t.count == 0 ? none : Hours(t.hours / double(t.count))},
        {QStringLiteral("Av. Hourly Rate:"),
         t.hours == 0 ? QStringLiteral("No hours") : Amount(Money(std::llround(double(t.amount) / t.hours)))},
    };
    return rows;
}

void LetEventsRun(int& counter)
{
    // Keeps the window painted during a long report, at rows 2000, 4000 and so on. User input is
    // held back, so no click or key can start something else while the report is half built.
    if (++counter % 2000 == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Billing report, "Completed Requests Only" ----

void BillingCompleted(ReportPrinter& out, db::Database& sharedDb, db::Database& chargeDb, const ReportChoice& choice)
{
    // Loaded once into memory, so that pricing a request is a hash lookup and not a query for each
    // row.
    const QHash<int, RequestCharge> charges = LoadRequestCharges(chargeDb);
    GroupNames names(sharedDb, choice, QStringLiteral("All Requests"));
    const QString group = GroupColumn(choice);
    // The grouping column comes last, as row[9], so the indexes of the others stay the same with
    // or without it. It also leads the sort order, which the group change below relies on.
    const QString statement =
        QStringLiteral("SELECT Requested, RequestNo, UserId, Description, RequestType, Priority, HoursWorked, "
                       "Completed, Personnel%1 FROM Completed_Requests WHERE Requested >= ? AND Requested < ? "
                       "ORDER BY %2RequestNo")
            .arg(group.isEmpty() ? QString() : QStringLiteral(", ") + group,
                 group.isEmpty() ? QString() : group + QStringLiteral(", "));
    Totals total;
    Totals inGroup;
    // Tells the first row from a group whose value is empty, since previous starts out empty too.
    bool started = false;
    QString previous;
    // Reads inGroup at the time of the call, so it must run before inGroup is reset for the next
    // group.
    auto groupTotals = [&] {
        out.Blank(kBillingTotals);
        out.Line(kBillingTotals, {QStringLiteral("Total Calls in Period:"), Count(inGroup.count)}, true);
        out.Blank(kBillingTotals);
        out.Line(kBillingTotals, {QStringLiteral("Total Billing Amount: "), Amount(inGroup.amount)}, true);
    };
    int events = 0;
    // When the dates cannot be read no rows are printed, but the totals and the summary still
    // follow, with zeros.
    if (const auto period = ParsePeriod(choice.startText, choice.endText)) {
        sharedDb.ForEachRow(statement, period->Bounds(), [&](const QVariantList& row) {
            LetEventsRun(events);
            const QString value = group.isEmpty() ? QString() : Text(row[9]);
            // For groups A, A, B the first row prints title A, the second nothing extra, and the
            // third the totals of A with count 2 and then title B.
            if (!started || !SameGroup(value, previous)) {
                if (started)
                    groupTotals();
                out.GroupTitle(names.Describe(value), choice.startText, choice.endText);
                inGroup = Totals{};
                started = true;
                previous = value;
            }
            const int requestNo = row[1].toInt();
            const Money amount = CountRequest(charges, requestNo, Number(row[6]), inGroup, total);
            out.Detail(kRequestFormat, {MediumDate(row[0]), Count(requestNo), Text(row[2]), Text(row[3]), Text(row[4]),
                                        Text(row[5]), Hours(Number(row[6])), MediumDate(row[7]), Text(row[8]),
                                        Amount(amount)});
            // The activity lines have no amount, because the charge is for the request as a whole.
            // An error while reading them leaves the request's line in place and the report goes
            // on with the next request.
            if (choice.includeActivities) {
                try {
                    // Every activity of the request, also those outside the period.
                    auto acts = sharedDb.OpenRecordset(
                        QStringLiteral("SELECT ActNo, Description, Duration, Personnel FROM Request_Activities "
                                       "WHERE RequestNo = ? ORDER BY ActNo"),
                        db::RecordsetType::Snapshot, {requestNo});
                    for (; !acts->AtEOF(); acts->MoveNext())
                        out.Detail(kActivityFormat,
                                   {QString(), QString(), acts->Text(0) + QLatin1Char(')'), acts->Text(1), QString(),
                                    QString(), Hours(Number(acts->Value(2))), QString(), acts->Text(3)});
                    acts->Close();
                } catch (const db::Error&) {
                }
            }
            return true;
        });
    }
    groupTotals();  // the last group's, or an empty group's when there was none
    out.Summary(QStringLiteral("Billing Report Summary"),
                SummaryRows(choice, total, QStringLiteral("Total Calls:"), QStringLiteral("Av. Call Value:"),
                            QStringLiteral("No calls")));
}

// ---- Billing report, "Activities Worked during Period" ----

struct ActivityRow {
    QString personnel;
    QString description;
    double duration = 0;
};

// Works in three steps: collect the period's activities in memory, write their keys and categories
// to the work table, then read that back sorted and print. Sorting by category there spares a join
// across two databases and two request tables.
void BillingActivities(ReportPrinter& out, db::Database& sharedDb, db::Database& chargeDb, const ReportChoice& choice)
{
    CreateWorkFile(chargeDb);
    // The work table stays in the database between reports. Rows left by an earlier one would be
    // read back and printed with this one's.
    chargeDb.Execute(QStringLiteral("DELETE * FROM WORKFILE"));
    GroupNames names(sharedDb, choice, QStringLiteral("All Activities"));
    // The person belongs to the activity and not to the request, so this grouping takes its value
    // from the activity row and needs no categories.
    const bool byPerson = choice.grouping >= 0 && choice.grouping < Groupings().size()
        && QLatin1String(Groupings()[choice.grouping].column) == QLatin1String("Personnel");
    const QString group = GroupColumn(choice);
    const auto period = ParsePeriod(choice.startText, choice.endText);

    // Holds the text and hours of each activity by request and activity number; the work table
    // carries no more than the key and the category.
    QHash<ActivityKey, ActivityRow> activities;
    if (period) {
        // The grouping value of each request with activities in the period.
        QHash<int, QString> categories;
        // The requests found in the completed or the current table. Activities of other requests
        // are left out of the report below.
        QSet<int> known;
        if (!group.isEmpty() && !byPerson) {
            for (const char* table : {"Completed_Requests", "Current_Requests"}) {
                sharedDb.ForEachRow(
                    QStringLiteral("SELECT RequestNo, %1 FROM [%2] WHERE RequestNo IN (SELECT RequestNo FROM "
                                   "Request_Activities WHERE [Date/Time] >= ? AND [Date/Time] < ?)")
                        .arg(group, QString::fromLatin1(table)),
                    period->Bounds(), [&](const QVariantList& row) {
                        categories.insert(row[0].toInt(), Text(row[1]));  // current wins: read last
                        known.insert(row[0].toInt());
                        return true;
                    });
            }
        } else {
            // Nothing has to be read for the grouping here, so the request numbers are enough.
            for (const char* table : {"Completed_Requests", "Current_Requests"})
                sharedDb.ForEachRow(QStringLiteral("SELECT RequestNo FROM [%1] WHERE RequestNo IN (SELECT RequestNo "
                                                   "FROM Request_Activities WHERE [Date/Time] >= ? AND [Date/Time] < ?)")
                                        .arg(QString::fromLatin1(table)),
                                    period->Bounds(), [&](const QVariantList& row) {
                                        known.insert(row[0].toInt());
                                        return true;
                                    });
        }
        // Gathered first and written after the walk, so the shared statement is finished before
        // the inserts start.
        QList<QVariantList> work;
        sharedDb.ForEachRow(QStringLiteral("SELECT RequestNo, ActNo, Personnel, Description, Duration FROM "
                                           "Request_Activities WHERE [Date/Time] >= ? AND [Date/Time] < ? "
                                           "ORDER BY RequestNo, ActNo"),
                            period->Bounds(), [&](const QVariantList& row) {
                                const int requestNo = row[0].toInt();
                                if (!known.contains(requestNo))
                                    return true;  // a request in neither table
                                const ActivityKey key{requestNo, row[1].toInt()};
                                activities.insert(key, ActivityRow{Text(row[2]), Text(row[3]), Number(row[4])});
                                // The person when grouping by person, nothing when there is no
                                // grouping, else the value read from the activity's request.
                                QString category = byPerson ? Text(row[2]) : group.isEmpty() ? QString()
                                                                                             : categories.value(requestNo);
                                // The work table needs a category: an empty one is kept as a blank, which
                                // sorts first and heads "(No ...)".
                                category = category.left(50);
                                // Cut to 50 characters before this test, the width that
                                // CreateWorkFile gives the field.
                                if (category.trimmed().isEmpty())
                                    category = QStringLiteral(" ");
                                work.append({key.first, key.second, category});
                                return true;
                            });
        // One transaction around all the inserts; Commit is reached when none of them has thrown.
        db::Transaction fill(chargeDb);
        for (const QVariantList& row : work)
            chargeDb.Execute(QStringLiteral("INSERT INTO WorkFile (RequestNo, ActNo, Category) VALUES (?, ?, ?)"), row);
        fill.Commit();
    }

    QHash<QString, Money> rates;
    chargeDb.ForEachRow(QStringLiteral("SELECT Personnel, [Charge Rate] FROM [Personnel Charge Rates]"), {},
                        [&](const QVariantList& row) {
                            // Folded to one letter case, as is the name at the lookup below, so
                            // "SMITH" finds the rate of "Smith". A person without a rate is billed
                            // at 0.
                            rates.insert(Text(row[0]).toCaseFolded(), ToMoney(Number(row[1])));
                            return true;
                        });
    const QHash<ActivityKey, double> corrected = LoadChargedHours(chargeDb);

    Totals total;
    Totals inGroup;
    bool started = false;
    QString previous;
    int previousRequest = 0;
    auto groupTotals = [&] {
        out.Blank(kBillingTotals);
        out.Line(kBillingTotals, {QStringLiteral("Total Activities in Period:"), Count(inGroup.count)}, true);
        out.Blank(kBillingTotals);
        out.Line(kBillingTotals, {QStringLiteral("Total Billing Amount: "), Amount(inGroup.amount)}, true);
    };
    // Finds a request for its heading line, in the current table first and then in the completed
    // one, the same precedence as for the categories. The result is an empty list when neither has
    // it. Hours, engineer and charge stay blank, as the activity lines below carry them.
    auto requestLine = [&](int requestNo) -> QStringList {
        for (const char* table : {"Current_Requests", "Completed_Requests"}) {
            auto rs = sharedDb.OpenRecordset(
                QStringLiteral("SELECT Requested, RequestNo, UserId, Description, RequestType, Priority, Completed "
                               "FROM [%1] WHERE RequestNo = ?")
                    .arg(QString::fromLatin1(table)),
                db::RecordsetType::Snapshot, {requestNo});
            if (!rs->AtEOF()) {
                // These values come from a recordset and are formatted as they are, without the
                // conversion that MediumDate makes for ForEachRow.
                auto date = [&](int i) {
                    return rs->Value(i).isNull()
                        ? QString()
                        : db::jet::Format(rs->Value(i), QStringLiteral("Medium Date"));
                };
                QStringList cells{date(0), rs->Text(1), rs->Text(2), rs->Text(3), rs->Text(4), rs->Text(5),
                                  QString(), date(6), QString(), QString()};
                rs->Close();
                return cells;
            }
            rs->Close();
        }
        return {};
    };
    // Rows of the work table by category; their number is small beside the
    // pages, and the statement must not stay open while lines are printed
    // and requests read on the same connection.
    QList<QVariantList> workRows;
    // Category first gives the group changes, request number next keeps the activities of a
    // request together, and activity number puts them in order.
    chargeDb.ForEachRow(QStringLiteral("SELECT * FROM WORKFILE ORDER BY CATEGORY, REQUESTNO, ACTNO"), {},
                        [&](const QVariantList& row) {
                            workRows.append(row);
                            return true;
                        });
    int events = 0;
    for (const QVariantList& row : workRows) {
        LetEventsRun(events);
        const int requestNo = row[0].toInt();
        const ActivityKey key{requestNo, row[1].toInt()};
        const QString value = Text(row[2]);
        if (!started || !SameGroup(value, previous)) {
            if (started)
                groupTotals();
            out.GroupTitle(names.Describe(value), choice.startText, choice.endText);
            inGroup = Totals{};
            started = true;
            previous = value;
        }
        const auto found = activities.constFind(key);
        const auto fixed = corrected.constFind(key);
        // The hours billed: the corrected ones (0 included), else the logged Duration.
        const double hours = fixed != corrected.constEnd() ? *fixed
                             : found != activities.constEnd() ? found->duration
                                                               : 0.0;
        const QString person = found != activities.constEnd() ? found->personnel : QString();
        // The amount is worked out here from rate and hours, not read from the stored charges: 2
        // hours at a rate of 20.00 give 40.00.
        const Money amount = TimesHours(rates.value(person.toCaseFolded(), 0), hours);
        inGroup.amount += amount;
        ++inGroup.count;
        total.amount += amount;
        total.hours += hours;
        ++total.count;
        // Within a category the rows of a request are adjacent, so comparing with the previous
        // number keeps its heading line from being repeated before each activity.
        if (requestNo != previousRequest) {
            const QStringList cells = requestLine(requestNo);
            if (!cells.isEmpty())
                out.Detail(kRequestFormat, cells);
        }
        previousRequest = requestNo;
        if (found != activities.constEnd())
            out.Detail(kActivityFormat, {QString(), QString(), QString::number(key.second) + QLatin1Char(')'),
                                         found->description, QString(), QString(), Hours(hours), QString(),
                                         found->personnel, Amount(amount)});
    }
    // Closes the last group, which no later row does; without any rows it prints zeros.
    groupTotals();
    out.Summary(QStringLiteral("Billing Report Summary"),
                SummaryRows(choice, total, QStringLiteral("Total Activities:"), QStringLiteral("Av. Activity Value:"),
                            QStringLiteral("No activities")));
}

} // namespace

void CreateWorkFile(db::Database& chargeDb)
{
    // An existing table is used as it stands, with its rows, which is why the report clears it
    // after this call.
    if (chargeDb.TableExists(QStringLiteral("WorkFile")))
        return;
    db::TableDef def;
    def.name = QStringLiteral("WorkFile");
    // Each field is required and refuses an empty string, hence the single blank that stands for a
    // missing category.
    auto field = [](const char* name, db::FieldType type, int size) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = size;
        f.required = true;
        f.allowZeroLength = false;
        return f;
    };
    def.fields = {field("RequestNo", db::FieldType::Long, 4), field("ActNo", db::FieldType::Integer, 2),
                  field("Category", db::FieldType::Text, 50)};
    // Covers request and activity number together, as the activity number alone repeats from one
    // request to the next.
    def.indexes = {db::IndexDef{QStringLiteral("PrimaryKey"), true, true, {QStringLiteral("RequestNo"), QStringLiteral("ActNo")}}};
    chargeDb.CreateTable(def);
}

// Setup, the report body and End must run in this order. An error inside the body goes past its
// remaining lines, the last totals and the summary included, but End is still reached.
void BuildBillingReport(print::Document& document, db::Database& sharedDb, db::Database& chargeDb,
                        const ReportChoice& choice, const QString& company)
{
    // The headings differ in the last column: "Charged" heads amounts of single activities, "Call
    // Total" those of whole requests.
    ReportPrinter out(document, QStringLiteral("Billing Report for: "),
                      choice.activitiesType ? kRequestFormat : kRequestFormat,
                      choice.activitiesType
                          ? QStringLiteral("Date|Call No|User Id|Job Description|Call Type|Priority|Hours|Resolved|"
                                           "Engineer|Charged;")
                          : QStringLiteral("Date|Call No|User Id|Job Description|Call Type|Priority|Hours|Resolved|"
                                           "Engineer|Call Total;"));
    out.Setup(company);
    try {
        if (choice.activitiesType)
            BillingActivities(out, sharedDb, chargeDb, choice);
        else
            BillingCompleted(out, sharedDb, chargeDb, choice);
    } catch (const db::Error&) {
        // What could be read is printed; the document still ends.
    }
    sharedDb.Idle();
    chargeDb.Idle();
    out.End();
}

// Compares the response and completion times of each request with the targets of its best rate
// rule, and can list just the requests that miss one. Group titles are held back until a group has
// a line to print.
void BuildServiceLevelsReport(print::Document& document, db::Database& sharedDb, db::Database& chargeDb,
                              const ReportChoice& choice, const QString& company)
{
    const QString title = choice.exceptionsOnly ? QStringLiteral("Service Level Exceptions Report for: ")
                                                : QStringLiteral("Service Levels Report for: ");
    ReportPrinter out(document, title, kServiceFormat,
                      QStringLiteral("Date|Call No|Job Description|Call Origin|Priority|Hours|Call Total|Targ Resp|"
                                     "Act Resp|Targ Comp|Act Comp;"));
    out.Setup(company);
    Totals total;
    Totals inGroup;
    // Differs from seen, which says that a row has been read at all, and from anyGroup, which says
    // that some title has been printed and so has totals to close.
    bool titled = false;     // the current group's title is printed
    bool anyGroup = false;
    QString current;
    bool seen = false;
    auto groupTotals = [&] {
        out.Blank(kServiceTotals);
        out.Line(kServiceTotals, {QStringLiteral("Total Calls in Period:"), Count(inGroup.count)}, true);
        out.Blank(kServiceTotals);
        out.Line(kServiceTotals, {QStringLiteral("Total Billing Amount: "), Amount(inGroup.amount)}, true);
        out.Blank(kServiceTotals);
        out.Line(kServiceTotals, {QStringLiteral("Total Exceptions: "), Count(inGroup.exceptions)}, true);
    };
    try {
        const std::vector<RateRule> rules = LoadRateRules(chargeDb);
        // Loaded together with the rules before the walk, so the rows need no further queries on
        // the charge database.
        const QHash<int, RequestCharge> charges = LoadRequestCharges(chargeDb);
        GroupNames names(sharedDb, choice, QStringLiteral("All Requests"));
        const QString group = GroupColumn(choice);
        // The grouping column is again last, here row[11], and first in the sort order.
        const QString statement =
            QStringLiteral("SELECT Requested, RequestNo, Description, RequestType, Priority, HoursWorked, "
                           "ResponseTime, LeadTime, Department, [Sub-Department], Location%1 FROM Completed_Requests "
                           "WHERE Requested >= ? AND Requested < ? ORDER BY %2RequestNo")
                .arg(group.isEmpty() ? QString() : QStringLiteral(", ") + group,
                     group.isEmpty() ? QString() : group + QStringLiteral(", "));
        int events = 0;
        if (const auto period = ParsePeriod(choice.startText, choice.endText)) {
            sharedDb.ForEachRow(statement, period->Bounds(), [&](const QVariantList& row) {
                LetEventsRun(events);
                const QString value = group.isEmpty() ? QString() : Text(row[11]);
                // A new group is just noted here. Printing its title at once would leave titles
                // without lines in an exceptions report.
                if (!seen || !SameGroup(value, current)) {
                    current = value;
                    seen = true;
                    titled = false;
                }
                // The facts go in the order date, department, sub-department, location, priority,
                // type, as in the billing run, so a request meets the same rule in both.
                const int chosen = MatchRateRule(
                    rules, StoredRequestFacts(row[0], row[8], row[9], row[10], row[4], row[3]));
                // Without a rule both targets are 0 and print as 0.00.
                const double responseTarget = chosen >= 0 ? rules[size_t(chosen)].responseTime : 0;
                const double resolutionTarget = chosen >= 0 ? rules[size_t(chosen)].resolutionTime : 0;
                const double response = Number(row[6]);
                const double completion = Number(row[7]);
                // A time equal to its target meets it. With targets 2 and 8, a response of 2 and a
                // completion of 8.5 make an exception through the completion. A request without a
                // rule is none; its zero targets would otherwise fail nearly any time.
                const bool exception = chosen >= 0 && (response > responseTarget || completion > resolutionTarget);
                // Comes before the title and the counting, so a request left out adds to no total
                // either.
                if (choice.exceptionsOnly && !exception)
                    return true;
                if (!titled) {
                    // Closes the previous printed group before its totals are reset. Groups passed
                    // over without a line in between leave no trace.
                    if (anyGroup)
                        groupTotals();
                    out.GroupTitle(names.Describe(value), choice.startText, choice.endText);
                    inGroup = Totals{};
                    titled = true;
                    anyGroup = true;
                }
                const int requestNo = row[1].toInt();
                // Counts the request for group and report and gives back its stored charge, which
                // the line prints.
                const Money amount = CountRequest(charges, requestNo, Number(row[5]), inGroup, total);
                if (exception) {
                    ++inGroup.exceptions;
                    ++total.exceptions;
                }
                out.Detail(kServiceFormat,
                           {MediumDate(row[0]), Count(requestNo), Text(row[2]), Text(row[3]), Text(row[4]),
                            Hours(Number(row[5])), Amount(amount), Hours(responseTarget), Hours(response),
                            Hours(resolutionTarget), Hours(completion)},
                           exception);
                return true;
            });
        }
    } catch (const db::Error&) {
    }
    if (!anyGroup)
        inGroup = Totals{};
    // Stands outside the try block, so the totals and the summary are printed for what was read
    // even when the database failed midway.
    groupTotals();
    QList<QPair<QString, QString>> rows =
        SummaryRows(choice, total, QStringLiteral("Total Calls:"), QStringLiteral("Av. Call Value:"),
                    QStringLiteral("No calls"));
    // Adds the service level figures below the rows shared with the billing reports.
    rows << QPair<QString, QString>{QString(), QString()}
         << QPair<QString, QString>{QStringLiteral("Total Exceptions:"), Count(total.exceptions)};
    // The share of counted calls that met their targets: 3 exceptions in 40 calls give 100 - 7.5 =
    // 92.50. With no calls the division is skipped and the summary prints "No calls".
    const float rate = total.count == 0 ? 0.0f : 100.0f - float(total.exceptions) / float(total.count) * 100.0f;
    rows << QPair<QString, QString>{QStringLiteral("Success Rate:"),
                                    total.count == 0 ? QStringLiteral("No calls")
                                                     : db::jet::Format(double(rate), QStringLiteral("0.00"))};
    out.Summary(QStringLiteral("Service Levels Report Summary"), rows);
    sharedDb.Idle();
    chargeDb.Idle();
    out.End();
}

} // namespace chargeback
