/*
 * Builds two inventory pages: the details of one item and the list of its configuration entries.
 * Each takes its column list from the settings file, opens a snapshot into m_currentRS, writes the
 * page into a local string and puts it in m_html once it is complete. The recordset is released on
 * success and on failure alike, and a database error returns false with its text in
 * m_errorDescription.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/Recordset.h"

namespace ovwlb {

// The word arrives upper-cased from RunCommand, so an exact comparison is enough. ShowItem gets
// plain text, while ShowConfiguration gets the whole parameter because the id may come in a posted
// form.
bool OVWLBSession::runItemPages(const QString& word, CommandParam& p1, CommandParam&)
{
    if (word == QLatin1String("SHOW ITEM"))
        return ShowItem(p1.Text());
    return ShowConfiguration(p1);
}

bool OVWLBSession::ShowItem(const QString& itemId)
{
    m_errorDescription.clear();
    m_currentRS.reset();
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    // This text goes into the SELECT as it stands, so the setting must be a valid column list. The
    // item id is bound to the question mark instead and may hold quotes or blanks.
    const QString columns = m_settings.ReadFieldList(QStringLiteral("DisplayItem"));
    try {
        auto database = OpenStep(dbPath);
        // Kept in the member, not in a local, because BuildRecordForm is handed only the page and
        // runs after the local database handle is gone.
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Items WHERE ItemId = ?"),
                                              db::RecordsetType::Snapshot, {itemId});
    } catch (const db::Error& e) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve an item from the Items table (") + ErrorText(e)
            + QStringLiteral(").");
        return false;
    }
    QString page = PageHead(QStringLiteral("Inventory Item Details: ") + HtmlText(itemId));
    // Quoted, so that an id with a blank in it travels whole.
    page += QStringLiteral("<input name=itemid value='") + HtmlAttribute(itemId) + QStringLiteral("' type=hidden>");
    page += QStringLiteral("<blockquote><blockquote>");
    // The buttons share one name, so the browser posts the value of the one pressed. Each value
    // must match a word in kCommands once upper-cased: 'Show List' becomes SHOW LIST.
    page += QStringLiteral("<input name=OVWLBCommand value='Search Inventory' type=submit>"
                           "<input name=OVWLBCommand value='Show List' type=submit>"
                           "<input name=OVWLBCommand value='Logout' type=submit><br>");
    page += QStringLiteral("<br>");
    BuildRecordForm(page);
    page += QStringLiteral("<br><input name=OVWLBCommand value='Show Configuration' type=submit>");
    m_html = page;
    m_currentRS.reset();
    return true;
}

bool OVWLBSession::ShowConfiguration(const CommandParam& request)
{
    // Cleared at the start, so a failure below does not leave the page of an earlier command in
    // place.
    m_html.clear();
    m_errorDescription.clear();
    m_currentRS.reset();
    // Comes from the form if there is one, otherwise from the parameter's text. A joined value is
    // cut at the first comma: in "A17, A17" it stands at index 3, which leaves "A17".
    QString itemId;
    if (const RequestObject* form = request.Request())
        itemId = form->Form(QStringLiteral("ItemId"));
    else
        itemId = request.Text();
    // The item page posts the id twice (its hidden field first, then the
    // form's box); the host joins them with a comma.
    if (const qsizetype comma = itemId.indexOf(QLatin1Char(',')); comma >= 0)
        itemId = itemId.left(comma);
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QStringLiteral("ConfigList"));

    QString page;
    int count = 0;
    try {
        auto database = OpenStep(dbPath);
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM Item_Configuration WHERE ItemId = ? ORDER BY SubItemId"),
                                              db::RecordsetType::Snapshot, {itemId});
        // Rows are read while the page is being written, so the writing stays inside the try
        // block: an error halfway discards the partial page.
        db::Recordset& rs = *m_currentRS;
        const int fieldCount = rs.FieldCount();
        page += PageHead(QStringLiteral("Configuration Details for Item: ") + HtmlText(itemId));
        page += QStringLiteral("<blockquote><blockquote><font face=arial><input type=submit name=OVWLBCommand value='Search Inventory'>"
                               "<input type=submit name=OVWLBCommand value='Show List'>"
                               "<input type=submit name=OVWLBCommand value='Logout'><br>");
        page += QStringLiteral("<br>");
        page += QStringLiteral("<input type=hidden name='ItemId' value='") + HtmlAttribute(itemId) + QStringLiteral("'>");
        page += QStringLiteral("<table cellpadding=2 valign=top><tr>");
        // Headings come from the recordset, so they follow the columns named in ConfigList without
        // a change here.
        for (int i = 0; i < fieldCount; ++i)
            page += QStringLiteral("<td bgcolor='#00c0ff'><font size=2><b>") + HtmlText(rs.FieldName(i)) + QStringLiteral("</b></td>");
        page += QStringLiteral("</tr>");
        // The end is tested before the first row is read. An item without configuration gives the
        // headings alone and a count of 0.
        for (; !rs.AtEOF(); rs.MoveNext()) {
            ++count;
            page += QStringLiteral("<tr>");
            for (int i = 0; i < fieldCount; ++i)
                page += QStringLiteral("<td><font size=2>") + HtmlText(rs.Text(i)) + QStringLiteral("</td>");
            page += QStringLiteral("</tr>");
        }
    } catch (const db::Error& e) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve configuration details from Item_Configuration table (")
            + ErrorText(e) + QStringLiteral(").");
        return false;
    }
    page += QStringLiteral("</table>");
    page += QStringLiteral("<font size=1 face=arial></b><i><p>") + QString::number(count)
        + QStringLiteral(" configuration items in current list.") + QStringLiteral("</i>");
    m_currentRS.reset();
    m_html = page;
    return true;
}

} // namespace ovwlb
