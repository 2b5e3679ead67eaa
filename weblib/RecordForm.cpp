/*
 * Turns the record set in m_currentRS into an HTML table of labelled values and controls for a
 * page to place inside the host's form. BuildRecordForm walks the columns once and picks the
 * control from each column's name, type and size; a column that DropDownTable knows can get a
 * select from BuildDropDown, which reads the codes on a connection of its own. Two narrow columns
 * share a table row, while a wide one takes a full row. The caller has to open and position the
 * record set first.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

namespace ovwlb {

namespace {

// Columns edited as a date and time, chosen by exact name whatever their field type. Requested is
// not among them: the form shows it as plain text.
bool isDateBox(const QString& column)
{
    return column == QLatin1String("Allocated") || column == QLatin1String("Completed")
        || column == QLatin1String("Scheduled") || column == QLatin1String("Date/Time");
}

// A column whose value takes a row of its own (a wide text or a memo).
bool isWide(db::FieldType type, int size)
{
    // Size 255 counts as wide for any type, so the caller rules out drop-down columns itself.
    return type == db::FieldType::Memo || size == 255;
}

// Null gives empty text, so an unset date shows as an empty box.
QString generalDate(const QVariant& value)
{
    return value.isNull() ? QString() : db::jet::Format(value, QStringLiteral("General Date"));
}

} // namespace

// The lookup table of a column that gets a drop-down, by the column's name
// (letter case counts); empty for any other column.
QString OVWLBSession::DropDownTable(const QString& column)
{
    // Product and ProductCode share one lookup table. A text column added here turns from a text
    // box into a select, and one of size 255 then stays in half a row instead of taking a text
    // area.
    static const std::pair<const char*, const char*> tables[] = {
        {"RequestType", "Request_Types"}, {"Priority", "Priority"},
        {"Status", "Status"},             {"System", "System_Codes"},
        {"Product", "Products"},          {"ProductCode", "Products"},
        {"Department", "Departments"},    {"Sub-Department", "Sub-Departments"},
        {"Location", "Locations"},        {"Personnel", "Personnel"},
        {"WorkGroup", "Work_Groups"},     {"EscalationId", "Escalation"},
        {"ResolutionCode", "Resolution_Codes"},
    };
    for (const auto& [name, table] : tables)
        if (column == QLatin1String(name))
            return QString::fromLatin1(table);
    return QString();
}

// Offers the first column of the table as codes, sorted, and marks the one equal to value. Empty
// text comes back when the table has no columns or a database step throws, and the form's cell
// then holds no control.
QString OVWLBSession::BuildDropDown(const QString& name, const QString& table, const QString& value)
{
    QStringList codes;
    try {
        auto database = OpenStep(m_settings.ReadSetting(QStringLiteral("DBPath")));
        auto def = database->SharedDef(table);
        if (def->fields.empty())
            return QString();
        // The brackets keep a name with a hyphen or a blank in one piece; the table name
        // Sub-Departments needs them as well.
        const QString key = QStringLiteral("[") + def->fields.front().name + QStringLiteral("]");
        auto rs = database->OpenRecordset(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM [") + table
                                              + QStringLiteral("] ORDER BY ") + key,
                                          db::RecordsetType::Snapshot);
        // The codes are collected first, so the HTML is built after the record set and the
        // connection have gone out of scope.
        for (; !rs->AtEOF(); rs->MoveNext())
            codes.append(rs->Text(0));
    } catch (const db::Error&) {
        return QString();
    }

    QString text = QStringLiteral("<select name='") + HtmlAttribute(name) + QStringLiteral("' size='1'>");
    // The blank choice posts a single space. With a value it is marked selected too, but a later
    // option is then marked as well, and in a single-choice select the last marked one wins.
    // Without a value the browser falls back on this first option.
    text += value.isEmpty() ? QStringLiteral("<option value=' '> ") : QStringLiteral("<option value=' ' selected> ");
    bool found = false;
    for (const QString& code : codes) {
        if (code == value) {
            found = true;
            text += QStringLiteral("<option value='") + HtmlAttribute(code) + QStringLiteral("' selected>") + HtmlText(code);
        } else {
            text += QStringLiteral("<option value='") + HtmlAttribute(code) + QStringLiteral("'>") + HtmlText(code);
        }
    }
    // A stored value that is no code of the list (since removed, or spelt in
    // another letter case) is offered as it stands, so that saving the page
    // keeps it rather than blanking it.
    if (!found && !value.isEmpty())
        text += QStringLiteral("<option value='") + HtmlAttribute(value) + QStringLiteral("' selected>") + HtmlText(value);
    text += QStringLiteral("</select>");
    return text;
}

// Appends the form to page and returns it too. A null m_currentRS gives an empty table; one that
// stands on no row leaves preset as the only source of values. A column that cannot be read is
// shown empty and the rest still follow; ErrorDescription ends up with the last such failure, or
// empty when there was none.
QString OVWLBSession::BuildRecordForm(QString& page, const FormValues& preset)
{
    page += QStringLiteral("<table bgcolor=#00c0ff border=1 bordercolor=teal rules=none frame=box cellpadding=3 cellspacing=2>");
    // True while the next column starts a table row. A narrow column flips it: the first finds
    // true, opens the row and leaves false; the second finds false and leaves true, which closes
    // the row.
    bool rowFlag = true;
    QString lastFailure;
    db::Recordset* rs = m_currentRS.get();
    const int count = rs ? rs->FieldCount() : 0;
    const bool hasRow = rs && !rs->AtEOF() && !rs->AtBOF();
    for (int i = 0; i < count; ++i) {
        const QString name = rs->FieldName(i);
        const db::FieldType type = rs->FieldTypeAt(i);
        const int size = rs->FieldSize(i);
        QVariant value;
        try {
            // A preset wins over the stored value even when it is null. Its key must match the
            // column name in letter case.
            if (auto it = preset.find(name); it != preset.end())
                value = it->second;
            else if (hasRow)
                value = rs->Value(i);
        } catch (const db::Error& e) {
            lastFailure = ErrorText(e);
        }
        const QString text = value.isNull() ? QString() : db::jet::ToJetText(value, type);

        if (rowFlag)
            page += QStringLiteral("<tr>");
        page += QStringLiteral("<td bgcolor='#00c0ff'><font size=2 face=arial><b>") + HtmlText(name);
        const QString field = HtmlAttribute(name);
        // The keys are written without an input, so the browser posts nothing for them from this
        // table.
        if (name == QLatin1String("RequestNo") || name == QLatin1String("ActNo")) {
            page += QStringLiteral("</td><td><font size=2 face=arial>")
                + (value.isNull() ? QString() : QString::number(value.toLongLong()));
            rowFlag = !rowFlag;
        } else if (name == QLatin1String("Requested")) {
            page += QStringLiteral("</td><td><font size=2 face=arial>") + HtmlText(generalDate(value));
            rowFlag = !rowFlag;
        } else if (isDateBox(name)) {
            page += QStringLiteral("</td><td><font size=2 face=arial><input name='") + field
                + QStringLiteral("' type=text value='") + HtmlAttribute(generalDate(value)) + QStringLiteral("' maxlength=20>");
            rowFlag = !rowFlag;
        } else if (type == db::FieldType::Boolean) {
            // Any non-zero number counts as ticked. A browser posts nothing for a cleared box, so
            // No arrives as a missing field.
            const bool yes = !value.isNull() && value.toLongLong() != 0;
            page += QStringLiteral("</td><td><font size=2 face=arial><input name='") + field + QStringLiteral("' type=checkbox ")
                + (yes ? QStringLiteral("checked") : QString()) + QStringLiteral(">");
            rowFlag = !rowFlag;
        } else if (type == db::FieldType::Memo || (size == 255 && DropDownTable(name).isEmpty())) {
            // A real text area: its text keeps its line breaks when posted.
            // The line break after the tag is the one a browser drops.
            page += QStringLiteral("</td><td colspan=3><font size=2 face=arial><textarea name='") + field
                + QStringLiteral("' rows=3 cols=65") + (size == 255 ? QStringLiteral(" maxlength=255") : QString())
                + QStringLiteral(">\n") + HtmlText(text) + QStringLiteral("</textarea>");
            // The label and a cell three columns wide fill all four columns, so the row ends here
            // whichever half came before.
            rowFlag = true;
        } else if (const QString table = DropDownTable(name); !table.isEmpty()) {
            page += QStringLiteral("</td><td>") + BuildDropDown(name, table, text);
            rowFlag = !rowFlag;
        } else {
            page += QStringLiteral("</td><td><font size=2 face=arial><input name='") + field
                + QStringLiteral("' type=text value='") + HtmlAttribute(text) + QStringLiteral("' maxlength=")
                + QString::number(size) + QStringLiteral(">");
            rowFlag = !rowFlag;
        }
        page += QStringLiteral("</td>");
        // Looks one column ahead: when a narrow column has just filled the left half (flag now
        // false) and a text area follows, setting the flag closes the row early, so the text area
        // starts a row of its own.
        if (i + 1 < count && isWide(rs->FieldTypeAt(i + 1), rs->FieldSize(i + 1))
            && DropDownTable(rs->FieldName(i + 1)).isEmpty())
            rowFlag = true;
        if (rowFlag)
            page += QStringLiteral("</tr>");
    }
    page += QStringLiteral("</table>");
    m_errorDescription = lastFailure;
    return page;
}

} // namespace ovwlb
