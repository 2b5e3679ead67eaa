/*
 * Builds the HTML pages that show one request for display, allocation, scheduling or closing, and
 * computes the stamp that ties such a page to the row behind it. ShowRequestPage picks a variant
 * by its kind, reads the row that matches both the person and the number, and leaves the finished
 * page in m_html, or a message in m_errorDescription when it fails. RowStamp hashes the whole
 * stored row; the stamp travels through the page as a hidden field, and a save compares it with
 * the stamp of the row as it is then.
 */
#include "weblib/OVWLBSession.h"

#include "weblib/HtmlText.h"
#include "weblib/WebDatabase.h"

#include "db/Database.h"
#include "db/JetValue.h"
#include "db/Recordset.h"

#include <QCryptographicHash>

namespace ovwlb {

namespace {

// The request number is appended straight to title, so each title ends in a blank. listKey names
// the column list in the settings.
struct PageVariant {
    const char* listKey;
    const char* title;
    const char* buttons;
    const char* preset;   // the column that shows the current time when empty
};

// Indexed by the numeric value of RequestPage, so the order of these entries must follow that of
// the enum's values.
const PageVariant kVariants[] = {
    {"DisplayRequest", "Service Request ",
     "<input name=OVWLBCommand value='Save Request' type=submit><input name=OVWLBCommand value='Allocate' type=submit>"
     "<input name=OVWLBCommand value='Schedule' type=submit><input name=OVWLBCommand value='Close' type=submit>"
     "<input name=OVWLBCommand value='Activities' type=submit><input name=OVWLBCommand value='Show List' type=submit>"
     "<input name=OVWLBCommand value='Logout' type=submit><br>",
     nullptr},
    {"AllocateRequest", "Allocate Service Request ",
     "<input name=OVWLBCommand value='Save Allocation' type=submit><input name=OVWLBCommand value='Show Request' type=submit>"
     "<input name=OVWLBCommand value='Show List' type=submit><input name=OVWLBCommand value='Logout' type=submit><br>",
     "Allocated"},
    {"ScheduleRequest", "Schedule Service Request ",
     "<input name=OVWLBCommand value='Save Schedule' type=submit><input name=OVWLBCommand value='Show Request' type=submit>"
     "<input name=OVWLBCommand value='Show List' type=submit><input name=OVWLBCommand value='Logout' type=submit><br>",
     nullptr},
    {"CloseRequest", "Close Service Request ",
     "<input name=OVWLBCommand value='Close Now' type=submit><input name=OVWLBCommand value='Save Close Details' type=submit>"
     "<input name=OVWLBCommand value='Show Request' type=submit><input name=OVWLBCommand value='Show List' type=submit>"
     "<input name=OVWLBCommand value='Logout' type=submit><br>",
     "Completed"},
};

} // namespace

// Blanks around the digits are accepted. Text that is empty, not a whole number or too large for
// an int gives false and leaves number as the caller set it.
bool ParseRequestNumber(const QString& text, std::int32_t& number)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        number = value;
    return ok;
}

QString OVWLBSession::RowStamp(db::Database& database, std::int32_t requestNo)
{
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM Current_Requests WHERE RequestNo = ?"),
                                     db::RecordsetType::Snapshot, {requestNo});
    return RowStamp(*rs);
}

// Hashes the row the recordset stands on without moving it; an empty string means there was no
// row. The result depends on which columns were read and in what order, so two stamps compare only
// when both come from the same SELECT *.
QString OVWLBSession::RowStamp(db::Recordset& row)
{
    db::Recordset* rs = &row;
    if (rs->AtEOF())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < rs->FieldCount(); ++i) {
        const QVariant v = rs->Value(i);
        // Null has a marker of its own, so a column that goes from Null to empty text changes the
        // stamp.
        hash.addData(v.isNull() ? QByteArrayView("\x01N") : QByteArrayView(rs->Text(i).toUtf8()));
        // The separator keeps the field boundaries: without it "ab", "c" and "a", "bc" would hash
        // alike.
        hash.addData(QByteArrayView("\x1f"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool OVWLBSession::ShowRequestPage(RequestPage kind, const QString& requestNoText, const QString& person)
{
    const PageVariant& variant = kVariants[static_cast<int>(kind)];
    m_errorDescription.clear();
    m_currentRS.reset();
    const QString dbPath = m_settings.ReadSetting(QStringLiteral("DBPath"));
    const QString columns = m_settings.ReadFieldList(QString::fromLatin1(variant.listKey));
    auto failed = [&](const QString& error) {
        m_currentRS.reset();
        m_errorDescription = QStringLiteral("An error occurred while trying to retrieve a request from the Current_Requests table (")
            + error + QStringLiteral(").");
        return false;
    };
    std::int32_t requestNo = 0;
    if (!ParseRequestNumber(requestNoText, requestNo))
        return failed(QStringLiteral("the request number is not a number"));

    QString stamp;
    FormValues preset;
    try {
        auto database = OpenStep(dbPath);
        m_currentRS = database->OpenRecordset(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM Current_Requests WHERE Personnel = ? AND RequestNo = ?"),
                                              db::RecordsetType::Snapshot, {person, requestNo});
        // A missing row is no failure here: the page is still built, but without a stamp or a
        // preset time.
        if (!m_currentRS->AtEOF()) {
            // A save hashes the full row, so the stamp is read with its own SELECT * and not taken
            // from m_currentRS, which holds the configured columns.
            stamp = RowStamp(*database, requestNo);
            if (variant.preset) {
                const QString column = QString::fromLatin1(variant.preset);
                const int at = m_currentRS->FieldIndex(column);
                // Only a column that is on the page and still Null gets the current time; a date
                // already stored is kept.
                if (at >= 0 && m_currentRS->Value(at).isNull())
                    preset[m_currentRS->FieldName(at)] = db::jet::Now();
            }
        }
    } catch (const db::Error& e) {
        return failed(ErrorText(e));
    }

    const QString number = QString::number(requestNo);
    QString page = PageHead(QString::fromLatin1(variant.title) + number);
    page += QStringLiteral("<input name=requestno value=") + number + QStringLiteral(" type=hidden>");
    // What the row held when the page was built: a save of the page is
    // refused when the row has changed since.
    if (!stamp.isEmpty())
        page += QStringLiteral("<input name=OVWLBRowStamp value='") + stamp + QStringLiteral("' type=hidden>");
    page += QStringLiteral("<blockquote><blockquote>");
    page += QString::fromLatin1(variant.buttons);
    page += QStringLiteral("<br>");
    m_html = BuildRecordForm(page, preset);
    m_currentRS.reset();
    return true;
}

} // namespace ovwlb
