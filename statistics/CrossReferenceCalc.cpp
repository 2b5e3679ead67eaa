/*
 * Computes the cross table behind the statistics window. CalculateCrossReference turns the
 * criteria into one condition, lists the values of both axes, and has each request table tallied
 * by a pair of keys. An AxisReader makes a label from each key, and the label's place in the axis
 * list picks the cell. Labels and axis values are therefore built in separate places but must
 * agree character for character, since a group without a matching value is left out. The totals
 * are added last.
 */
#include "statistics/CrossReferenceCalc.h"

#include "common/CriteriaWhere.h"
#include "db/Database.h"
#include "db/GroupTally.h"
#include "db/JetSql.h"
#include "db/JetValue.h"
#include "db/ReadRestriction.h"
#include "db/Recordset.h"
#include "db/TableDef.h"

#include <QHash>
#include <algorithm>

namespace stats {

namespace {

// The brackets let a name with a blank or hyphen, such as Sub-Department, read as one name.
QString JetName(const QString& name)
{
    return u'[' + name + u']';
}

bool IsTextType(db::FieldType type)
{
    return type == db::FieldType::Text || type == db::FieldType::Memo;
}

bool IsNumberType(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Currency:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

// Uses the C locale, so the names are English whatever the user's settings. They have to equal the
// "mmm" texts from FormatLabel.
QString MonthName(int month)
{
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

QStringList Numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// Gives the complete axis for formats with a fixed range, so hours or days without requests still
// get a place. The lists are static, which keeps the returned reference valid. Date and
// MonthOfYear get an empty list here; BuildAxisValues handles them before asking.
const QStringList& FixedValues(DateFormat format)
{
    static const QStringList hours = [] {
        QStringList out;
        for (int h = 0; h < 24; ++h)
            out << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        return out;
    }();
    static const QStringList days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const QStringList ofMonth = Numbers(1, 31);
    static const QStringList ofYear = Numbers(1, 366);
    static const QStringList weeksOfMonth = Numbers(1, 5);
    // Week 53 is not offered, as it never was.
    static const QStringList weeksOfYear = Numbers(1, 52);
    static const QStringList none;
    switch (format) {
    case DateFormat::HourOfDay: return hours;
    case DateFormat::DayOfWeek: return days;
    case DateFormat::DayOfMonth: return ofMonth;
    case DateFormat::DayOfYear: return ofYear;
    case DateFormat::WeekOfMonth: return weeksOfMonth;
    case DateFormat::WeekOfYear: return weeksOfYear;
    default: return none;
    }
}

// The label a date gets under a format, from its grouped key
// ("yyyy-MM-dd", or "yyyy-MM-dd HH" for the hour).
QString FormatLabel(DateFormat format, const QString& key)
{
    if (key.isEmpty())
        return QString();
    // The first ten characters are the day in both key forms, with or without the hour.
    const QDate day = QDate::fromString(key.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return QString();
    const QDateTime at(day, QTime(0, 0));
    switch (format) {
    case DateFormat::Date: return db::jet::Format(at, QStringLiteral("Short Date"));
    case DateFormat::HourOfDay: return key.mid(11, 2);
    case DateFormat::DayOfWeek: return db::jet::Format(at, QStringLiteral("ddd"));
    case DateFormat::DayOfMonth: return QString::number(day.day());
    case DateFormat::DayOfYear: return db::jet::Format(at, QStringLiteral("y"));
    // Weeks are counted in sevens from the first of the month: days 1 to 7 give 1, day 8 gives 2,
    // and days 29 to 31 give 5.
    case DateFormat::WeekOfMonth: return QString::number((day.day() - 1) / 7 + 1);
    case DateFormat::WeekOfYear: return db::jet::Format(at, QStringLiteral("ww"));
    case DateFormat::MonthOfYear: return db::jet::Format(at, QStringLiteral("mmm"));
    }
    return QString();
}

// How one axis is read from a table: the group key and how a key becomes
// the axis's label.
struct AxisReader {
    QString keyExpr;
    enum class Kind { Text, Stored, Format } kind = Kind::Text;
    DateFormat format = DateFormat::Date;
    db::FieldType type = db::FieldType::Text;

    QString Label(const QVariant& key) const
    {
        switch (kind) {
        case Kind::Text: return key.toString();
        case Kind::Format: return FormatLabel(format, key.toString());
        case Kind::Stored: break;
        }
        // The key is the stored value's text: give it back its type first.
        if (key.isNull())
            return QString();
        QVariant stored = key;
        // A point or an exponent marks a fraction or a large value, so "12.5" becomes a double and
        // "12" a whole number.
        if (IsNumberType(type) || type == db::FieldType::Boolean)
            stored = key.toString().contains(u'.') || key.toString().contains(u'e') ? QVariant(key.toDouble())
                                                                                    : QVariant(key.toLongLong());
        return db::jet::ToJetText(db::jet::FromStorage(stored, type), type);
    }
};

// Decides how a column is grouped and labelled. Without a chosen format, a date column falls to
// the second branch and is read as a stored value; a column missing from the table is read as
// text.
AxisReader ReaderOf(const db::TableDef& def, const AxisChoice& axis)
{
    AxisReader r;
    const db::FieldDef* field = def.field(axis.column);
    if (axis.mode == AxisMode::Formats && axis.format >= 0) {
        // Dates are stored as "yyyy-MM-dd HH:mm:ss": the day, or the day and hour.
        r.kind = AxisReader::Kind::Format;
        r.format = DateFormat(axis.format);
        // Of "2024-03-05 14:20:00", 13 characters keep "2024-03-05 14" and 10 keep just the day,
        // so all requests of that hour or day share one key.
        r.keyExpr = QStringLiteral("substr(%1, 1, %2)").arg(JetName(axis.column)).arg(r.format == DateFormat::HourOfDay ? 13 : 10);
    } else {
        r.kind = field && !IsTextType(field->type) ? AxisReader::Kind::Stored : AxisReader::Kind::Text;
        r.type = field ? field->type : db::FieldType::Text;
        r.keyExpr = JetName(axis.column);
    }
    return r;
}

// Makes the summed field numeric inside the query. Number columns go in unchanged, text passes
// through Val, and other types, or a field that is not found, are turned into text first.
QString ValueExpression(const db::TableDef& def, const QString& column)
{
    const db::FieldDef* field = def.field(column);
    if (field && IsNumberType(field->type))
        return JetName(column);
    if (field && IsTextType(field->type))
        return QStringLiteral("Val(%1)").arg(JetName(column));
    return QStringLiteral("Val(CStr(%1))").arg(JetName(column));
}

// Maps each axis value to its position. Inserting a value again replaces its entry, so the last
// position wins: A, B, A gives A at 2 and B at 1.
QHash<QString, int> LastIndexes(const QStringList& values, bool skipEmpty)
{
    QHash<QString, int> out;
    for (int i = 0; i < values.size(); ++i)
        if (!(skipEmpty && values.at(i).isEmpty()))
            out.insert(values.at(i), i);
    return out;
}

} // namespace

// Brackets the criteria between their ANDs, so that an OR binds within its own group. "[A] = 1 Or
// [B] = 2 And [C] = 3" becomes "([A] = 1 Or [B] = 2 ) AND ([C] = 3 )". Empty criteria give an
// empty text, which means no condition.
QString BuildCriteriaQuery(const QString& criteria)
{
    if (criteria.isEmpty())
        return QString();
    qsizetype lead = 0;
    while (lead < criteria.size() && criteria.at(lead) == u' ')
        ++lead;
    // The added AND lets the loop open the first bracket in the same way as the later ones.
    QString text = QStringLiteral("AND ") + criteria.mid(lead);
    text.replace(u'\r', u' ');
    text.remove(u'\n');
    while (text.endsWith(u' '))
        text.chop(1);

    QString out;
    out.reserve(text.size() + 16);
    bool firstAnd = true;
    for (orvane::CriteriaTokens tokens(text, u' '); !tokens.AtEnd();) {
        const QStringView token = tokens.Next();
        if (token.isEmpty())
            continue; // a run of blanks reads as one
        if (token.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
            out += firstAnd ? QStringLiteral("AND (") : QStringLiteral(") AND (");
            firstAnd = false;
        } else {
            out += token;
            out += u' ';
        }
    }
    out += u')';
    return out.mid(3).trimmed(); // the leading AND put in front
}

// The order is part of the meaning: a row in this list is cast straight to DateFormat, so the two
// must stay in step.
const QStringList& DateFormatNames()
{
    static const QStringList names{"Date",         "Hour of Day",   "Day of Week",  "Day of Month",
                                   "Day of Year",  "Week of Month", "Week of Year", "Month of Year"};
    return names;
}

// Several spellings of a column lead to the same table. The match depends on letter case, and an
// unknown column gives an empty text, which ModeOfColumn takes as having no lookup table.
QString LookupTableOf(const QString& column)
{
    static const QHash<QString, QString> tables{
        {"Department", "Departments"},       {"Sub-Department", "Sub-Departments"},
        {"SubDepartment", "Sub-Departments"}, {"Location", "Locations"},
        {"UserId", "Users"},                 {"RequestType", "Request_Types"},
        {"System", "System_Codes"},          {"Priority", "Priority"},
        {"Product", "Products"},             {"ProductCode", "Products"},
        {"Product Code", "Products"},        {"Product Type", "Product_Types"},
        {"ProductType", "Product_Types"},    {"ResolutionCode", "Resolution_Codes"},
        {"Status", "Status"},                {"Current Status", "Status"},
        {"WorkGroup", "Work_Groups"},        {"Personnel", "Personnel"},
        {"ItemId", "Items"},
    };
    return tables.value(column);
}

AxisMode ModeOfColumn(const db::TableDef& table, const QString& column)
{
    if (column.isEmpty())
        return AxisMode::Plain;
    if (const db::FieldDef* f = table.field(column); f && f->type == db::FieldType::Date)
        return AxisMode::Formats;
    if (!LookupTableOf(column).isEmpty())
        return AxisMode::Values;
    return AxisMode::Plain;
}

// Lists the month labels, starting where the criteria's date limits suggest. A date after ">" sets
// the lower month, any other the upper, and the last one of each kind counts. With no dates found,
// the list runs from January to December.
QStringList BuildMonthValues(const QString& criteria, const QString& column)
{
    const qsizetype from = column.isEmpty() ? -1 : criteria.indexOf(column, 0, Qt::CaseSensitive);
    int lower = 0;
    int upper = 0;
    if (from >= 0) {
        bool lowerMark = false;
        for (qsizetype i = from; i < criteria.size(); ++i) {
            const QChar c = criteria.at(i);
            if (c == u'>') {
                lowerMark = true;
            } else if (c == u'<') {
                lowerMark = false;
            } else if (c == u'#') {
                const qsizetype close = criteria.indexOf(u'#', i + 1);
                if (close < 0)
                    break;
                if (const auto date = db::jet::ParseDate(criteria.mid(i + 1, close - i - 1).trimmed()))
                    (lowerMark ? lower : upper) = date->date().month();
                // Continues behind the closing sign, which would otherwise be taken as the start
                // of another date.
                i = close;
            }
        }
    }
    int first = 1;
    int count = 12;
    if (lower && upper) {
        first = lower;
        // A range may run over the year's end: from 11 to 2 the count is 12 - 11 + 1 + 2 = 4,
        // giving Nov, Dec, Jan, Feb.
        count = upper >= lower ? upper - lower + 1 : 12 - lower + 1 + upper;
    } else if (upper) {
        // With just an upper month the twelve months end there: for 3 the list starts at April and
        // closes with March. For 12 the remainder is 0, so it starts at January.
        first = upper % 12 + 1;
    } else if (lower) {
        first = lower;
    }
    QStringList months;
    for (int i = 0; i < count; ++i)
        months << MonthName((first - 1 + i) % 12 + 1);
    return months;
}

// Returns the values of one axis without the TOTAL entry, which the caller adds. Database errors
// pass through, and the caller turns them into an outcome for the axis concerned.
QStringList BuildAxisValues(db::Database& database, const AxisChoice& axis, const QString& criteria)
{
    if (axis.mode == AxisMode::Values)
        return axis.selected;
    if (axis.mode == AxisMode::Formats && axis.format == int(DateFormat::MonthOfYear))
        return BuildMonthValues(criteria, axis.column);
    if (axis.mode == AxisMode::Formats && axis.format > 0)
        return FixedValues(DateFormat(axis.format));

    QStringList values;
    if (axis.mode == AxisMode::Formats && axis.format == int(DateFormat::Date)) {
        // Day by day, in date order, shown as short dates.
        const QString day = QStringLiteral("substr(%1, 1, 10)").arg(JetName(axis.column));
        auto rs = database.OpenRecordset(QStringLiteral("SELECT DISTINCT %1 FROM [Completed_Requests] ORDER BY %1").arg(day),
                                         db::RecordsetType::Snapshot);
        for (; !rs->AtEOF(); rs->MoveNext())
            values << FormatLabel(DateFormat::Date, rs->Value(0).toString());
        return values;
    }
    auto rs = database.OpenRecordset(QStringLiteral("SELECT DISTINCT %1 FROM [Completed_Requests] ORDER BY %1").arg(JetName(axis.column)),
                                     db::RecordsetType::Snapshot);
    for (; !rs->AtEOF(); rs->MoveNext())
        values << rs->Text(0);
    // In text order without regard to letter case, as a sorted list keeps them.
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return values;
}

// Fills the last row and column, where TOTAL stands, by adding the other cells. Cells 1, 2 over 3,
// 4 give row totals 3 and 7, column totals 4 and 6, and 10 in the corner. The heading column at x
// = 0 holds zeros in a calculated table and adds nothing.
void SumCrossReferenceTotals(CrossReferenceResult& result)
{
    const int nX = int(result.xValues.size());
    const int nY = int(result.yValues.size());
    if (nX == 0 || nY == 0)
        return;
    for (int y = 0; y + 1 < nY; ++y) {
        double sum = 0;
        for (int x = 0; x + 1 < nX; ++x)
            sum += result.Value(x, y);
        result.Value(nX - 1, y) = sum;
    }
    for (int x = 0; x + 1 < nX; ++x) {
        double sum = 0;
        for (int y = 0; y + 1 < nY; ++y)
            sum += result.Value(x, y);
        result.Value(x, nY - 1) = sum;
    }
    double corner = 0;
    for (int x = 0; x + 1 < nX; ++x)
        corner += result.Value(x, nY - 1);
    result.Value(nX - 1, nY - 1) = corner;
}

CrossReferenceOutcome CalculateCrossReference(db::Database& connection, const CrossReferenceChoice& choice)
{
    CrossReferenceOutcome out;
    CrossReferenceResult& r = out.result;
    const QString condition = BuildCriteriaQuery(choice.criteria);
    if (!condition.isEmpty()) {
        // The criteria must read as one condition and nothing more: text that
        // closes the condition early cannot add clauses or statements.
        try {
            db::jet::TranslateExpression(condition);
        } catch (const db::Error& e) {
            out.status = CrossReferenceOutcome::Status::QueryFailed;
            out.errorText = e.text();
            return out;
        }
    }

    try {
        // The empty first entry is the heading above the Y labels, so real X values start at index
        // 1.
        r.xValues = QStringList{QString()} + BuildAxisValues(connection, choice.x, choice.criteria)
                    + QStringList{QStringLiteral("TOTAL")};
    } catch (const db::Error&) {
        out.status = CrossReferenceOutcome::Status::NoXValues;
        return out;
    }
    try {
        r.yValues = BuildAxisValues(connection, choice.y, choice.criteria) + QStringList{QStringLiteral("TOTAL")};
    } catch (const db::Error&) {
        out.status = CrossReferenceOutcome::Status::NoYValues;
        return out;
    }
    const size_t cells = size_t(r.xValues.size()) * size_t(r.yValues.size());
    r.values.assign(cells, 0.0);
    r.counts.assign(cells, 0);
    std::vector<double> sums(cells, 0.0);

    // Skipping empty texts on X keeps groups out of the heading column. On Y an empty label is a
    // normal row, so those requests are counted there.
    const QHash<QString, int> xIndex = LastIndexes(r.xValues, true);
    const QHash<QString, int> yIndex = LastIndexes(r.yValues, false);
    try {
        for (const QString table : {QStringLiteral("Completed_Requests"), QStringLiteral("Current_Requests")}) {
            const db::TableDef def = connection.GetTableDef(table);
            const AxisReader x = ReaderOf(def, choice.x);
            const AxisReader y = ReaderOf(def, choice.y);
            // One pass over the table; the tally groups by the keys' exact text.
            const bool summing = choice.calc != CalcType::Count;
            QString sql = QStringLiteral("SELECT orvane_tally(%1, %2%3) FROM %4")
                              .arg(x.keyExpr, y.keyExpr,
                                   summing ? QStringLiteral(", ") + ValueExpression(def, choice.calcField) : QString(),
                                   JetName(table));
            if (!condition.isEmpty())
                sql += QStringLiteral(" WHERE ") + condition;
            // The user's condition runs only as one read of the two request
            // tables: the engine refuses anything else, whatever the text.
            db::ReadRestriction::Rules rules;
            rules.tables = {QStringLiteral("Completed_Requests"), QStringLiteral("Current_Requests")};
            rules.singleSelect = true;
            db::ReadRestriction guard(connection, rules);
            guard.Check(sql);
            auto rs = connection.OpenRecordset(sql, db::RecordsetType::Snapshot);
            if (rs->AtEOF())
                continue;
            // Several groups may land in one cell, so they are added up: under "Day of Week",
            // 2024-03-05 and 2024-03-12 are both Tue. The second table adds to the same cells.
            for (const db::TallyGroup& g : db::ReadTally(rs->Value(0))) {
                const QString xLabel = x.Label(g.key1);
                const QString yLabel = y.Label(g.key2);
                const auto xi = xLabel.isEmpty() ? xIndex.constEnd() : xIndex.constFind(xLabel);
                const auto yi = yIndex.constFind(yLabel);
                // A label that is not on its axis is dropped, which is how values the user has
                // unselected stay out of the table.
                if (xi == xIndex.constEnd() || yi == yIndex.constEnd())
                    continue;
                // The cells of one X value lie together: with 4 Y values, x = 2 and y = 1 is cell
                // 2 * 4 + 1 = 9. Value(x, y) has to use the same layout.
                const size_t cell = size_t(*xi) * size_t(r.yValues.size()) + size_t(*yi);
                r.counts[cell] += g.count;
                if (summing)
                    sums[cell] += g.sums[0];
            }
        }
    } catch (const db::Error& e) {
        out.status = CrossReferenceOutcome::Status::QueryFailed;
        out.errorText = e.text();
        return out;
    }
    // Averages have to wait until both tables are in. Sums of 10 over 2 requests and 5 over 3 give
    // 15 / 5 = 3, which two separate averages would not show. A cell without requests becomes 0
    // instead of dividing by zero.
    for (size_t i = 0; i < cells; ++i) {
        switch (choice.calc) {
        case CalcType::Count: r.values[i] = double(r.counts[i]); break;
        case CalcType::Sum: r.values[i] = sums[i]; break;
        case CalcType::Average: r.values[i] = r.counts[i] ? sums[i] / double(r.counts[i]) : 0.0; break;
        }
    }
    // Adds up the finished values, so it must follow the loop above.
    SumCrossReferenceTotals(r);
    return out;
}

QString NumberText(double value)
{
    return db::jet::ToJetText(QVariant(value));
}

} // namespace stats
