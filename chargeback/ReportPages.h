#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}
namespace print {
class Document;
}

namespace chargeback {

// A grouping of the report dialogs: the caption of its option, the request
// column it groups by, the shared table whose row describes a group and the
// position of the description in it.
struct Grouping {
    const char* caption;
    const char* column;
    const char* table;
    int descriptionPosition;
};
// Department, Sub-Department, Location, Request Type, Priority, Work Group,
// Personnel, in the dialogs' order.
const QList<Grouping>& Groupings();

// The description of a group: the column at position of the row of table
// whose key is key; empty when there is no such row or it cannot be read.
QString LookupGroupName(db::Database& sharedDb, const QString& table, const QString& key, int position);

// The page elements both reports share, on one document: the set-up, the
// group title block with the period, the column heading and its
// continuation form, the line printer that starts a new page (with the
// continuation heading and the group's next page number in the footer)
// when a line would end less than 100 twips above the bottom margin, and
// the summary page. Cells are given as lists, so a "|" or ";" in a value
// prints as it stands.
class ReportPrinter {
public:
    ReportPrinter(print::Document& document, const QString& titleText, const QString& format,
                  const QString& captions);

    // No borders, the organisation's name at the top left and the date and
    // time at the bottom left of every page. The orientation is the
    // document's (the report window lays reports out landscape).
    void Setup(const QString& company);
    // A new page when a detail line has been written; the group title, the
    // period block, the group's page number back to 1; the column heading
    // comes before the next detail line.
    void GroupTitle(const QString& description, const QString& startText, const QString& endText);
    // A detail line (8 points, bold or not) after the column heading when
    // it is due.
    void Detail(const QString& format, const QStringList& cells, bool bold = false);
    // Any other line in the report's current type (the group totals).
    void Line(const QString& format, const QStringList& cells, bool bold = false);
    // An empty row written straight to the document.
    void Blank(const QString& format);
    // The summary page: its title, then label and value rows.
    void Summary(const QString& title, const QList<QPair<QString, QString>>& rows);
    void End();

    int GroupPage() const { return m_groupPage; }
    bool DetailWritten() const { return m_detailWritten; }

private:
    void Heading(bool continuation);
    void Write(const QString& format, const QStringList& cells);
    void BreakIfNeeded(const QString& format, const QStringList& cells);
    void SetFooter(bool withPage);

    print::Document& m_doc;
    QString m_title;
    QString m_format;
    QStringList m_captions;
    QString m_description;
    int m_groupPage = 0;
    bool m_detailWritten = false;
    bool m_headingDue = false;
    bool m_inGroup = false;
};

} // namespace chargeback
