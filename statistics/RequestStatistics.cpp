/*
 * Counts requests per label of a chosen grouping and lays the counts out as text rows with a TOTAL
 * at the end. GenerateStatistics drives a run: it gets the labels, makes a blank row for each,
 * then lets grouped queries on the current and completed requests add their group counts to the
 * rows whose labels match. The totals are summed last, from the rows and not from the database.
 * The row vector must not change size while the counts are placed, as the lookup refers to rows by
 * index. A failed count query becomes a message and the run goes on.
 */
#include "statistics/RequestStatistics.h"

#include "db/Database.h"
#include "db/GroupTally.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QHash>

namespace stats {

namespace {

const QString kTitle = QStringLiteral("Generate Statistics");

// Without the brackets the hyphen in a name such as Sub-Department would read as a minus sign.
QString JetName(const QString& name)
{
    return u'[' + name + u']';
}

// A period date as the window reads it: with its own time when the text has
// one, else the given time of day.
std::optional<QDateTime> PeriodDate(const QString& text, QTime dayTime)
{
    const auto parsed = db::jet::ParseDate(text.trimmed());
    if (!parsed)
        return std::nullopt;
    // A colon is taken as the sign of a typed time; otherwise only the date part is kept and
    // joined with dayTime.
    if (text.contains(u':'))
        return parsed;
    return db::jet::WallClock(parsed->date(), dayTime);
}

// Jet's Like wild cards taken literally, so a typed id is only a prefix.
QString LikePrefix(const QString& text)
{
    // Each wild card is put in a bracket class of its own, which Like matches literally, and one
    // real * is added at the end: "A*1#" becomes "A[*]1[#]*".
    QString out;
    for (QChar c : text) {
        if (c == u'[' || c == u'*' || c == u'?' || c == u'#')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out + u'*';
}

QString LongDate(const QDate& day)
{
    return db::jet::Format(db::jet::WallClock(day), QStringLiteral("Long Date"));
}

// The group key of a row: the grouping column's text, or the day of the
// period column (dates are stored as "yyyy-MM-dd HH:mm:ss").
QString GroupExpression(Grouping grouping, const QString& periodColumn)
{
    // The first ten characters are the day: "2024-03-05 14:20:00" gives "2024-03-05", the form
    // LabelOfGroup parses again.
    if (grouping == Grouping::DateRequested)
        return QStringLiteral("substr(%1, 1, 10)").arg(JetName(periodColumn));
    return JetName(InfoOf(grouping).column);
}

QString LabelOfGroup(Grouping grouping, const QVariant& key)
{
    const QString text = key.toString();
    // A Null or empty key gives an empty label, which Find refuses, so requests without a value in
    // the grouping column enter no row.
    if (text.isEmpty())
        return QString();
    // Has to produce the same text as BuildStatisticsLabels, as rows are found by it; both go
    // through LongDate.
    if (grouping == Grouping::DateRequested)
        return LongDate(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
    return text;
}

void AddCount(QString& cell, qint64 n)
{
    // Leaves a cell blank instead of writing "0". A blank cell reads as 0 below, so adding 3 and
    // then 2 gives "3" and then "5".
    if (n == 0)
        return;
    cell = QString::number(cell.toLongLong() + n);
}

// Looks rows up by label through a hash, so placing a group needs no scan of the table. It keeps a
// reference to the vector, and a pointer from Find holds only until the vector reallocates.
class Rows {
public:
    Rows(std::vector<StatisticsRow>& rows) : m_rows(rows)
    {
        // Stops before the last row, so a group whose key is "TOTAL" cannot land in the totals.
        // Writing i + 1 < size also keeps an empty vector from wrapping the unsigned size. Of
        // equal labels the first row takes the counts and the others stay blank.
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            if (!m_first.contains(rows[i][Label]))
                m_first.insert(rows[i][Label], int(i));
    }
    StatisticsRow* Find(const QString& label)
    {
        if (label.isEmpty())
            return nullptr;
        // The match is exact, including case and blanks; a group whose key differs from its label
        // in either finds no row.
        const auto it = m_first.constFind(label);
        return it == m_first.constEnd() ? nullptr : &m_rows[size_t(*it)];
    }

private:
    std::vector<StatisticsRow>& m_rows;
    QHash<QString, int> m_first;
};

QString ErrorText(const char* which, const QString& error)
{
    return QStringLiteral("An error occured while trying to build statistics from %1 requests database (%2).")
        .arg(QString::fromLatin1(which), error);
}

const QString kBadDate = QStringLiteral("Data type mismatch in criteria expression.");

} // namespace

const GroupingInfo& InfoOf(Grouping grouping)
{
    // Indexed by the enum's value, so the entries have to stay in the order of Grouping: SubDept
    // is 10 and reads the eleventh entry. The four texts may differ within an entry, and only the
    // second goes into SQL.
    static const GroupingInfo table[kGroupingCount] = {
        {"Date Requested", "Requested", "Date Requested", "Date Requested"},
        {"Request Type", "RequestType", "Request Type", "Request Type"},
        {"Department", "Department", "Department", "Department"},
        {"Location", "Location", "Location", "Location"},
        {"User Id", "UserId", "User Id", "User Id"},
        {"Work Group", "WorkGroup", "Work Group", "Work Group"},
        {"Personnel", "Personnel", "Personnel Id", "Personnel"},
        {"System", "System", "System Code", "System"},
        {"Priority", "Priority", "Priority Code", "Priority"},
        {"Product", "Product", "Product Code", "Product"},
        {"Sub-Dept", "Sub-Department", "Sub-Department", "Sub-Department"},
    };
    return table[int(grouping)];
}

StatisticsCondition BuildStatisticsCondition(const StatisticsChoice& choice, const QString& periodColumn)
{
    StatisticsCondition out;
    // Each term adds its values to params at the same moment, so the question marks and the values
    // stay in step. An end date without a start date adds no term.
    QStringList terms;
    if (!choice.startDate.isEmpty()) {
        // Dates typed without times cover whole days: 5 March to 7 March runs from 00:00:01 on the
        // 5th to 23:59:59 on the 7th.
        const auto start = PeriodDate(choice.startDate, QTime(0, 0, 1));
        if (!choice.endDate.isEmpty()) {
            const auto end = PeriodDate(choice.endDate, QTime(23, 59, 59));
            out.valid = start && end;
            terms << JetName(periodColumn) + QStringLiteral(" Between ? And ?");
            // A date that does not parse is still entered as a null value, so the number of values
            // fits the text; valid is what tells RunGrouped not to run the query.
            out.params << (start ? QVariant(*start) : QVariant()) << (end ? QVariant(*end) : QVariant());
        } else {
            // A start alone names one moment: its midnight when no time is typed.
            const auto moment = db::jet::ParseDate(choice.startDate.trimmed());
            out.valid = bool(moment);
            terms << JetName(periodColumn) + QStringLiteral(" = ?");
            out.params << (moment ? QVariant(*moment) : QVariant());
        }
    }
    const std::pair<const char*, const QString*> filters[] = {
        {"Department", &choice.department}, {"Sub-Department", &choice.subDept},
        {"Location", &choice.location},     {"UserId", &choice.userId},
        {"WorkGroup", &choice.supportGroup}, {"Personnel", &choice.personnel},
        {"RequestType", &choice.requestType}, {"Priority", &choice.priority},
        {"Status", &choice.currentStatus},  {"System", &choice.systemCode},
    };
    // Only the fixed column names enter the SQL text, while the values are bound, so a quote in
    // one needs no escaping. Department "IT" and priority "2" alone give "[Department] = ? AND
    // [Priority] = ?" with IT and 2.
    for (const auto& [column, value] : filters) {
        if (value->isEmpty())
            continue;
        terms << JetName(QString::fromLatin1(column)) + QStringLiteral(" = ?");
        out.params << *value;
    }
    out.where = terms.join(QStringLiteral(" AND "));
    return out;
}

QStringList BuildStatisticsLabels(db::Database& database, const StatisticsChoice& choice)
{
    QStringList labels;
    switch (choice.grouping) {
    case Grouping::DateRequested: {
        const auto start = db::jet::ParseDate(choice.startDate.trimmed());
        const auto end = db::jet::ParseDate(choice.endDate.trimmed());
        if (!start || !end)
            return labels;
        // Both ends count: 5 March to 7 March is 2 days apart and gives 3 labels. A period
        // reversed by one day gives 0, and any larger reversal a negative number, so the loop adds
        // nothing.
        const qint64 days = start->date().daysTo(end->date()) + 1;
        for (qint64 i = 0; i < days; ++i)
            labels << LongDate(start->date().addDays(i));
        return labels;
    }
    case Grouping::UserId: {
        QString sql = QStringLiteral("SELECT [UserId] FROM [Users]");
        QVariantList params;
        if (!choice.userId.isEmpty()) {
            sql += QStringLiteral(" WHERE [UserId] Like ?");
            params << LikePrefix(choice.userId);
        }
        sql += QStringLiteral(" ORDER BY [UserId]");
        auto rs = database.OpenRecordset(sql, db::RecordsetType::Snapshot, params);
        for (; !rs->AtEOF(); rs->MoveNext())
            labels << rs->Text(0);
        return labels;
    }
    default:
        // The other groupings take the caller's list as it stands and read nothing from the
        // database.
        return choice.listItems;
    }
}

namespace {

// No rows for a date grouping whose period is reversed by two days or more.
std::vector<StatisticsRow> EmptyRows(const StatisticsChoice& choice, const QStringList& labels)
{
    std::vector<StatisticsRow> rows;
    if (choice.grouping == Grouping::DateRequested) {
        const auto start = db::jet::ParseDate(choice.startDate.trimmed());
        const auto end = db::jet::ParseDate(choice.endDate.trimmed());
        // A missing or unreadable date also gives no rows at all, not even TOTAL. An end one day
        // before the start gives -1 + 2 = 1 and passes, leaving TOTAL alone; two days before gives
        // 0 and returns here.
        if (!start || !end || start->date().daysTo(end->date()) + 2 <= 0)
            return rows;
    }
    for (const QString& label : labels) {
        StatisticsRow row;
        row[Label] = label;
        rows.push_back(row);
    }
    // TOTAL has to be the last row: Rows leaves the last one out of its lookup and
    // SumStatisticsTotals writes into it.
    StatisticsRow total;
    total[Label] = QStringLiteral("TOTAL");
    rows.push_back(total);
    return rows;
}

// The groups of one table under the conditions: one pass of the tally
// aggregate, which keys the groups by their exact text.
std::vector<db::TallyGroup> RunGrouped(db::Database& database, const QString& table, const QString& groupExpr,
                                       const QString& values, const StatisticsCondition& condition,
                                       QVariantList leadingParams)
{
    // Thrown before any SQL is built, so a bad period date reaches the caller's catch in the same
    // way as a database error.
    if (!condition.valid)
        throw db::Error(db::err::DataTypeMismatch, kBadDate);
    // The extra value expressions follow the Null after a comma; with none, a count by department
    // reads "SELECT orvane_tally([Department], Null) FROM [Completed_Requests]".
    QString sql = QStringLiteral("SELECT orvane_tally(%1, Null%2) FROM %3")
                      .arg(groupExpr, values.isEmpty() ? QString() : QStringLiteral(", ") + values, JetName(table));
    if (!condition.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition.where;
    // Values are bound in the order of the question marks, and those in the select list come
    // before those in the WHERE clause.
    leadingParams += condition.params;
    auto rs = database.OpenRecordset(sql, db::RecordsetType::Snapshot, leadingParams);
    // The groups arrive together in the first value of one row, which ReadTally unpacks.
    return rs->AtEOF() ? std::vector<db::TallyGroup>{} : db::ReadTally(rs->Value(0));
}

void CountOpenRequests(db::Database& database, const StatisticsChoice& choice, const QDateTime& now, Rows& rows,
                       StatisticsResult& result)
{
    const StatisticsCondition condition = BuildStatisticsCondition(choice, QStringLiteral("Requested"));
    // The order here fixes the indices of g.sums below: 0 held, 1 escalated, 2 past schedule. The
    // question mark takes now, passed as the leading value.
    const QString values = QStringLiteral(
        "IIf([Status] = 'HELD', 1, 0), IIf([LastEscalated] Is Null, 0, 1), IIf([Scheduled] < ?, 1, 0)");
    try {
        const auto groups = RunGrouped(database, QStringLiteral("Current_Requests"),
                                       GroupExpression(choice.grouping, QStringLiteral("Requested")), values, condition,
                                       {now});
        for (const db::TallyGroup& g : groups) {
            StatisticsRow* row = rows.Find(LabelOfGroup(choice.grouping, g.key1));
            // A group without a row is dropped, and so is missing from TOTAL as well, which adds
            // up the rows only.
            if (!row)
                continue;
            // Open is what remains after the held requests: a group of 12 with 3 held adds 12 to
            // Logged, 3 to Held and 9 to Open. Escalated and PastScheduled overlap with these and
            // do not reduce them.
            const qint64 held = qint64(g.sums[0]);
            AddCount((*row)[Logged], g.count);
            AddCount((*row)[Held], held);
            AddCount((*row)[Open], g.count - held);
            AddCount((*row)[Escalated], qint64(g.sums[1]));
            AddCount((*row)[PastScheduled], qint64(g.sums[2]));
        }
    } catch (const db::Error& e) {
        result.messages.push_back({ErrorText("open", e.text()), kTitle});
    }
}

// Reads the completed table twice, because the period and, for the date grouping, the day depend
// on the column used. A request made on 5 March and completed on 7 March adds 1 to Logged on the
// 5th and 1 to Closed on the 7th. Each pass has its own try, so one that fails leaves the other's
// counts in place.
void CountCompletedRequests(db::Database& database, const StatisticsChoice& choice, Rows& rows,
                            StatisticsResult& result)
{
    try {
        const auto groups = RunGrouped(database, QStringLiteral("Completed_Requests"),
                                       GroupExpression(choice.grouping, QStringLiteral("Requested")), QString(),
                                       BuildStatisticsCondition(choice, QStringLiteral("Requested")), {});
        for (const db::TallyGroup& g : groups)
            if (StatisticsRow* row = rows.Find(LabelOfGroup(choice.grouping, g.key1)))
                AddCount((*row)[Logged], g.count);
    } catch (const db::Error& e) {
        result.messages.push_back({ErrorText("closed", e.text()), kTitle});
    }
    try {
        const auto groups = RunGrouped(database, QStringLiteral("Completed_Requests"),
                                       GroupExpression(choice.grouping, QStringLiteral("Completed")), QString(),
                                       BuildStatisticsCondition(choice, QStringLiteral("Completed")), {});
        for (const db::TallyGroup& g : groups)
            if (StatisticsRow* row = rows.Find(LabelOfGroup(choice.grouping, g.key1)))
                AddCount((*row)[Closed], g.count);
    } catch (const db::Error& e) {
        result.messages.push_back({ErrorText("completed", e.text()), kTitle});
    }
}

void SumStatisticsTotals(std::vector<StatisticsRow>& rows)
{
    if (rows.empty())
        return;
    StatisticsRow& total = rows.back();
    // Relies on Logged to Closed being consecutive in StatisticsColumn. Blank cells read as 0, and
    // the sum is written even when it is 0.
    for (int c = Logged; c <= Closed; ++c) {
        qint64 sum = 0;
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            sum += rows[r][size_t(c)].toLongLong();
        total[size_t(c)] = QString::number(sum);
    }
}

} // namespace

StatisticsResult GenerateStatistics(db::Database& database, const StatisticsChoice& choice, const QDateTime& now)
{
    StatisticsResult result;
    QStringList labels;
    try {
        labels = BuildStatisticsLabels(database, choice);
    } catch (const db::Error&) {
        // A Users table that cannot be read leaves only the TOTAL row.
    }
    // The rows have to be complete before the lookup is built over them, as it indexes the labels
    // once, in its constructor.
    result.rows = EmptyRows(choice, labels);
    Rows rows(result.rows);
    CountOpenRequests(database, choice, now, rows, result);
    CountCompletedRequests(database, choice, rows, result);
    // Comes after both counts, since it reads their finished cells; with no rows it does nothing.
    SumStatisticsTotals(result.rows);
    return result;
}

QString StatisticsSummary(const StatisticsChoice& choice)
{
    const QString crlf = QStringLiteral("\r\n");
    // Written even when both dates are blank, unlike the filter lines below, which appear only for
    // a filter that is set.
    QString out = QStringLiteral("Date Requested: ") + choice.startDate + QStringLiteral("  to  ") + choice.endDate + crlf;
    const std::pair<const char*, const QString*> lists[] = {
        {"Current Status: ", &choice.currentStatus}, {"Request Type: ", &choice.requestType},
        {"Department: ", &choice.department},        {"Location: ", &choice.location},
        {"Priority: ", &choice.priority},            {"Work Group: ", &choice.supportGroup},
        {"Personnel: ", &choice.personnel},          {"System Code: ", &choice.systemCode},
    };
    for (const auto& [label, value] : lists)
        if (!value->isEmpty())
            out += QString::fromLatin1(label) + *value + crlf;
    if (!choice.userId.isEmpty())
        out += QStringLiteral("User Id:") + choice.userId + crlf;
    out += QStringLiteral("SORTED BY: ") + InfoOf(choice.grouping).printName + crlf;
    return out;
}

} // namespace stats
