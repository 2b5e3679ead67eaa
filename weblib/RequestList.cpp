/*
 * Builds the page that lists one person's rows of Current_Requests, with a sort selector above and
 * command buttons below. ShowRequestList takes the columns from the RequestList setting, lets
 * tableColumn and firstColumn settle the order, and writes the rows from a snapshot into a local
 * page. That page reaches m_html only after the last row has been read, so a database failure
 * leaves HTMLString empty and the reason in ErrorDescription. The buttons all post under the name
 * OVWLBCommand, so the value of the pressed one tells the host what to run next.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/Recordset.h"

namespace ovwlb {

namespace {

// The table's own spelling of a column that name names (letter case
// ignored, as the database compares names); empty when it names none. A
// posted sort column enters the statement only through this.
QString tableColumn(db::Database& database, const QString& table, const QString& name)
{
    if (name.isEmpty())
        return QString();
    // Matching against the table definition means that a name that is no column yields empty text,
    // and the list falls back to its default order.
    auto def = database.SharedDef(table);
    for (const auto& field : def->fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.name;
    return QString();
}

// The first column of a select list, as written there ("*": the table's
// first column, bracketed). The list is ordered by it by name: the
// database layer does not keep the order of a column given by position.
QString firstColumn(db::Database& database, const QString& table, const QString& columns)
{
    if (columns.trimmed() == QLatin1String("*")) {
        auto def = database.SharedDef(table);
        // A table without columns gives the constant 1, which keeps the ORDER BY clause from
        // ending in nothing.
        return def->fields.empty() ? QStringLiteral("1") : QStringLiteral("[") + def->fields.front().name + QStringLiteral("]");
    }
    // Only a comma outside brackets and parentheses ends the first column. In
    // "IIf([Priority]=1,2,3), Status" the depth is 1 at the two inner commas and 0 at the one
    // after the closing parenthesis, so the whole IIf call is returned.
    int depth = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const QChar c = columns.at(i);
        if (c == QLatin1Char('[') || c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(']') || c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            return columns.left(i).trimmed();
    }
    return columns.trimmed();
}

// A whole number as the page writes it: digits, nothing for Null.
QString numberText(const QVariant& value)
{
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

} // namespace

// Returns true for a person without requests as well; the page then has a heading row and a count
// of 0.
bool OVWLBSession::ShowRequestList(const QString& person, const QString& sortColumn)
{
    m_html.clear();
    m_errorDescription.clear();
    m_currentRS.reset();

    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QStringLiteral("RequestList"));

    QString page;
    page.reserve(32 * 1024);
    int count = 0;
    try {
        auto database = OpenStep(dbPath);
        const QString sortBy = tableColumn(*database, QStringLiteral("Current_Requests"), sortColumn);
        const QString first = firstColumn(*database, QStringLiteral("Current_Requests"), columns);
        // The list's first column follows the chosen one to order rows that tie on it: choosing
        // Status gives "ORDER BY [Status], " and then that first column.
        const QString order = sortBy.isEmpty() ? QStringLiteral(" ORDER BY ") + first
                                               : QStringLiteral(" ORDER BY [") + sortBy + QStringLiteral("], ") + first;
        // The person is bound as a parameter, whereas the column list goes into the statement as
        // the settings file words it.
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM Current_Requests WHERE Personnel = ?") + order,
                                              db::RecordsetType::Snapshot, {person});
        db::Recordset& rs = *m_currentRS;
        const int fieldCount = rs.FieldCount();
        const bool sortEmpty = sortBy.isEmpty();
        // Stays -1 when the setting leaves the column out; the tests below then write no
        // description row and no request button. The names are matched by exact letter case.
        int descriptionAt = -1;
        int requestNoAt = -1;
        for (int i = 0; i < fieldCount; ++i) {
            if (rs.FieldName(i) == QLatin1String("Description"))
                descriptionAt = i;
            else if (rs.FieldName(i) == QLatin1String("RequestNo"))
                requestNoAt = i;
        }

        page += PageHead(QStringLiteral("Outstanding Service Issues for: ") + HtmlText(person));
        page += QStringLiteral("<p><blockquote><blockquote><font face=arial size=2><b>");
        page += QStringLiteral("Sort Requests By: <select name='sortrequests' size='1'>");
        for (int i = 0; i < fieldCount; ++i) {
            const QString name = HtmlAttribute(rs.FieldName(i));
            // Without a usable sort column the first entry is preselected, which agrees with the
            // default order.
            const bool selected = sortEmpty ? i == 0 : rs.FieldName(i) == sortColumn;
            page += (selected ? QStringLiteral("<option selected value='") : QStringLiteral("<option value='")) + name
                + QStringLiteral("'>") + HtmlText(rs.FieldName(i)) + QStringLiteral("</option>");
        }
        page += QStringLiteral("</select><input name=OVWLBCommand value='Sort List Now' type=submit></p>");
        page += QStringLiteral("<table cellpadding=2 valign=top><tr>");
        // Description gets no heading, because its text goes on a line of its own below each
        // request.
        for (int i = 0; i < fieldCount; ++i)
            if (i != descriptionAt)
                page += QStringLiteral("<td bgcolor='#00c0ff'><font size=2><b>") + HtmlText(rs.FieldName(i))
                    + QStringLiteral("</b></td>");
        page += QStringLiteral("</tr>");

        for (; !rs.AtEOF(); rs.MoveNext()) {
            ++count;
            page += QStringLiteral("<tr>");
            for (int i = 0; i < fieldCount; ++i) {
                // The request number is itself a submit button, so pressing it posts the number as
                // the command. Its value goes unquoted, which works because numberText writes
                // digits only.
                if (i == requestNoAt)
                    page += QStringLiteral("<td><input name=OVWLBCommand value=") + numberText(rs.Value(i))
                        + QStringLiteral(" type=submit></td>");
                else if (i != descriptionAt)
                    page += QStringLiteral("<td><font size=2>") + HtmlText(rs.Text(i)) + QStringLiteral("</td>");
            }
            page += QStringLiteral("</tr>");
            // The empty first cell indents the description under its request.
            if (descriptionAt >= 0)
                page += QStringLiteral("<tr><td></td><td colspan=") + QString::number(fieldCount - 1)
                    + QStringLiteral("><font size=2>") + HtmlText(rs.Text(descriptionAt)) + QStringLiteral("</td>");
        }
    } catch (const db::Error& e) {
        // The record set is dropped and the partly built page is discarded with the local
        // variable.
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve requests from Current_Requests table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    page += QStringLiteral("</table>");
    page += QStringLiteral("<font size=1 face=arial></b><i><p>") + QString::number(count)
        + QStringLiteral(" allocated requests in current list.") + QStringLiteral("</i><br>");
    page += QStringLiteral("<br>");
    page += QStringLiteral("<input name=OVWLBCommand value='Register New Request' type=submit>"
                           "<input name=OVWLBCommand value='Search Solutions' type=submit>"
                           "<input name=OVWLBCommand value='Search Inventory' type=submit>"
                           "<input name=OVWLBCommand value='Logout' type=submit>");
    m_currentRS.reset();
    m_html = page;
    return true;
}

} // namespace ovwlb
