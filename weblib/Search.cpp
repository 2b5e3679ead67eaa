/*
 * Shows the search forms for inventory and solutions and runs the searches they post. runSearch
 * routes on the command word: the two "NOW" words run a search, any other word brings up a form.
 * Form and search read the same configured field list, so a posted box counts only while its name
 * is in that list. Each filled box becomes one condition, joined to the others by AND, and the
 * rows found are rendered into m_html. On a database error the message goes to m_errorDescription.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/Recordset.h"


namespace ovwlb {

namespace {

// Only leading blanks go; tabs and trailing blanks stay. A box holding nothing but blanks becomes
// empty, and the search then skips it.
QString withoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// A typed pattern, whose wildcard is "%", as the database's Like reads it:
// "%" becomes "*", and the characters that Like would read as patterns
// stand for themselves.
QString likePattern(const QString& typed)
{
    QString pattern;
    for (const QChar c : typed) {
        // A one-character set in brackets matches just that character, so "a*b%" becomes "a[*]b*":
        // a literal star in the middle and a wildcard at the end.
        if (c == QLatin1Char('%'))
            pattern += QLatin1Char('*');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            pattern += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

} // namespace

// Splits a typed value into an operator and an operand. A leading operator wins over a wildcard,
// so "=A%" looks for the literal text "A%", while "A%" alone becomes a Like. The operand is not
// trimmed: ">= 5" yields " 5".
SearchCriterion ParseSearchCriterion(const QString& typed)
{
    // The two-character operators are the only ones besides "=". A single "<" or ">" is part of
    // the value, so ">5" is compared for equality as it stands.
    for (const char* op : {">=", "<=", "<>"})
        if (typed.startsWith(QLatin1String(op)))
            return {QString::fromLatin1(op), typed.mid(2)};
    if (typed.startsWith(QLatin1Char('=')))
        return {QStringLiteral("="), typed.mid(1)};
    if (typed.contains(QLatin1Char('%')))
        return {QStringLiteral("Like"), typed};
    return {QStringLiteral("="), typed};
}

// Adding a final comma where there is none and then dropping the last piece makes "A,B" and "A,B,"
// both give A and B. Names are not trimmed, so "A, B" gives " B", and an empty list gives one
// empty name.
QStringList SearchFieldNames(const QString& list)
{
    QString text = list;
    if (!text.endsWith(QLatin1Char(',')))
        text += QLatin1Char(',');
    QStringList names = text.split(QLatin1Char(','));
    names.removeLast();
    return names;
}

// The words are compared exactly, so they must arrive in capitals although the buttons' captions
// are in mixed case.
bool OVWLBSession::runSearch(const QString& word, CommandParam& p1, CommandParam&)
{
    if (word == QLatin1String("SEARCH INVENTORY NOW"))
        return ShowSearchResults(p1, true);
    if (word == QLatin1String("SEARCH SOLUTIONS NOW"))
        return ShowSearchResults(p1, false);
    return ShowSearchForm(word);
}

// Any word other than "SEARCH INVENTORY" gives the solutions form. The settings list decides which
// boxes appear and in what order.
bool OVWLBSession::ShowSearchForm(const QString& word)
{
    const bool inventory = word == QLatin1String("SEARCH INVENTORY");
    const QString list = m_settings.ReadFieldList(inventory ? QStringLiteral("SearchInventory") : QStringLiteral("SearchSolutions"));
    const QString title = inventory ? QStringLiteral("Search Inventory Database") : QStringLiteral("Search Solutions Database");
    // The caption is also the command that the button posts, and runSearch knows it by its
    // capitalised form. A change here needs the same change there, or the button would only bring
    // up a form again.
    const QString button = inventory ? QStringLiteral("Search Inventory Now") : QStringLiteral("Search Solutions Now");
    QString page = PageHead(title);
    page += QStringLiteral("<blockquote><blockquote>");
    page += QStringLiteral("<table>");
    for (const QString& field : SearchFieldNames(list)) {
        page += QStringLiteral("<tr><td><font size=2 face=arial>") + HtmlText(field);
        // The record forms' drop-downs, and the product types, which no
        // record form offers.
        const QString table = field == QLatin1String("ProductType") ? QStringLiteral("Product_Types") : DropDownTable(field);
        if (!table.isEmpty())
            page += QStringLiteral("</td><td>") + BuildDropDown(field, table, QString());
        else
            page += QStringLiteral("</td><td><input type='Text' name='") + HtmlAttribute(field) + QStringLiteral("'>");
        page += QStringLiteral("</td></tr>");
    }
    page += QStringLiteral("<tr><td></td><td><input type=submit name='OVWLBCommand' value='") + button + QStringLiteral("'></td></tr>");
    page += QStringLiteral("</table>");
    page += QStringLiteral("</blockquote>");
    page += QStringLiteral("<hr size=2 width=100% color=#008080 noshade>");
    m_html = page;
    return true;
}

// m_html is cleared first and filled only at the very end, so an error halfway through the rows
// leaves no partial page behind.
bool OVWLBSession::ShowSearchResults(const CommandParam& request, bool inventory)
{
    m_html.clear();
    m_errorDescription.clear();
    m_currentRS.reset();
    const QString table = inventory ? QStringLiteral("Items") : QStringLiteral("Solutions");
    const QStringList searchFields
        = SearchFieldNames(m_settings.ReadFieldList(inventory ? QStringLiteral("SearchInventory") : QStringLiteral("SearchSolutions")));
    const QString columns = m_settings.ReadFieldList(inventory ? QStringLiteral("InventoryList") : QStringLiteral("SolutionsList"));
    const QString failureText = inventory
        ? QStringLiteral("An error occurred while trying to retrieve inventory items from Items table (")
        : QStringLiteral("An error occurred while trying to retrieve solutions from Solutions table (");

    QString page;
    int count = 0;
    QString query;
    QVariantList values;
    try {
        auto database = OpenStep(m_settings.ReadSetting(QStringLiteral("DBPath")));
        auto def = database->SharedDef(table);
        QString clause;
        // With no posted form, or with every box blank, the clause stays empty and the whole table
        // is listed.
        if (const RequestObject* form = request.Request()) {
            for (const QString& name : form->Names()) {
                // This skips the command button and other OVWLB fields, and any posted name
                // outside the configured list. The list is matched with letter case, unlike the
                // column lookup below.
                if (name.startsWith(QLatin1String("OVWLB")) || !searchFields.contains(name))
                    continue;
                const QString value = withoutLeadingBlanks(form->Form(name));
                if (value.isEmpty())
                    continue;
                // Only a column of the table enters the statement, by its
                // own spelling; the value is always bound.
                QString column;
                for (const auto& f : def->fields)
                    if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                        column = f.name;
                // A configured field that the table lacks fails the search with a message;
                // skipping it would quietly widen the result.
                if (column.isEmpty())
                    throw db::Error(db::err::Other, QStringLiteral("No column named ") + name + QStringLiteral(" in ") + table);
                const SearchCriterion c = ParseSearchCriterion(value);
                // Clause and values grow together, so each question mark meets its own value.
                // Boxes ColA "=5" and ColB "pump%" give " WHERE [ColA] = ? AND [ColB] Like ?" with
                // the values "5" and "pump*".
                clause += (clause.isEmpty() ? QStringLiteral(" WHERE [") : QStringLiteral(" AND [")) + column + QStringLiteral("] ")
                    + (c.op == QLatin1String("Like") ? QStringLiteral("Like") : c.op) + QStringLiteral(" ?");
                values << (c.op == QLatin1String("Like") ? likePattern(c.value) : c.value);
            }
        }
        query = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table + clause
            + (inventory ? QStringLiteral(" ORDER BY ItemId") : QStringLiteral(" ORDER BY SolutionId DESC"));
        // The statement goes to the server's log, never into the page.
        m_trace = QStringLiteral("strQuery: ") + query;
        m_currentRS = database->OpenRecordset(query, db::RecordsetType::Snapshot, values);
        db::Recordset& rs = *m_currentRS;
        const int fieldCount = rs.FieldCount();
        int descriptionAt = -1;
        int itemIdAt = -1;
        // Both indexes stay -1 for solutions, whose columns are therefore all plain cells. For
        // inventory the names must match exactly, and a column missing from the configured list
        // simply loses its special treatment.
        if (inventory)
            for (int i = 0; i < fieldCount; ++i) {
                if (rs.FieldName(i) == QLatin1String("Description"))
                    descriptionAt = i;
                else if (rs.FieldName(i) == QLatin1String("ItemId"))
                    itemIdAt = i;
            }
        page += PageHead(inventory ? QStringLiteral("Inventory Search Results") : QStringLiteral("Solutions Search Results"));
        page += QStringLiteral("<p><blockquote><blockquote><font face=arial size=2><b>");
        page += QStringLiteral("<table cellpadding=2 valign=top><tr>");
        // Description gets no heading because its text goes into a row of its own below each item.
        for (int i = 0; i < fieldCount; ++i)
            if (i != descriptionAt)
                page += QStringLiteral("<td bgcolor='#00c0ff'><font size=2><b>") + HtmlText(rs.FieldName(i)) + QStringLiteral("</b></td>");
        page += QStringLiteral("</tr>");
        for (; !rs.AtEOF(); rs.MoveNext()) {
            ++count;
            page += QStringLiteral("<tr>");
            for (int i = 0; i < fieldCount; ++i) {
                // The id is shown as a submit button, so a click posts it as the command, with a
                // leading "*" that sets it apart from command words.
                if (i == itemIdAt)
                    // Quoted, so that an id with a blank in it posts whole.
                    page += QStringLiteral("<td><input name=OVWLBCommand value='*") + HtmlAttribute(rs.Text(i))
                        + QStringLiteral("' type=submit></td>");
                else if (i != descriptionAt)
                    page += QStringLiteral("<td><font size=2>") + HtmlText(rs.Text(i)) + QStringLiteral("</td>");
            }
            page += QStringLiteral("</tr>");
            if (descriptionAt >= 0)
                page += QStringLiteral("<tr><td></td><td colspan=") + QString::number(fieldCount - 1)
                    + QStringLiteral("><font size=2>") + HtmlText(rs.Text(descriptionAt)) + QStringLiteral("</td>");
        }
    } catch (const db::Error& e) {
        m_currentRS.reset();
        // An empty query means the failure came before the statement was built, and m_trace then
        // keeps what it held.
        if (!query.isEmpty())
            m_trace = QStringLiteral("strQuery: ") + query;
        m_errorDescription = failureText + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    page += QStringLiteral("</table>");
    page += QStringLiteral("<font size=1 face=arial></b><i><p>") + QString::number(count)
        + (inventory ? QStringLiteral(" items in current list.") : QStringLiteral(" solutions in current list.")) + QStringLiteral("</i><br>");
    page += inventory ? QStringLiteral("<input name=OVWLBCommand value='Show List' type=submit>"
                                       "<input name=OVWLBCommand value='Search Solutions' type=submit>"
                                       "<input name=OVWLBCommand value='Search Inventory' type=submit>"
                                       "<input name=OVWLBCommand value='Logout' type=submit>")
                      : QStringLiteral("<input name=OVWLBCommand value='Show List' type=submit>"
                                       "<input name=OVWLBCommand value='Search Inventory' type=submit>"
                                       "<input name=OVWLBCommand value='Search Solutions' type=submit>"
                                       "<input name=OVWLBCommand value='Logout' type=submit>");
    // All the text has been copied into page by now, so the recordset is no longer needed.
    m_currentRS.reset();
    m_html = page;
    return true;
}

} // namespace ovwlb
