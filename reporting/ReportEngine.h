#pragma once

#include "print/PageSource.h"
#include "reporting/ReportDefinition.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace db {
class Database;
}

namespace orvane::reporting {

// The four formulas every run hands the report: values, not formula
// source, so a quote or a brace in them is just text.
struct ReportFormulas {
    QString title;
    QString productversion = QStringLiteral("3.3.10");
    QString sqlstring;      // the record selection in use
    QString userid;
};

// One run of a report: its definition, the record selection (in the
// engine's notation, "" for every record), the formulas and the moment the
// report is printed (its {printdate} and {printtime}).
struct ReportRun {
    ReportDefinition definition;
    QString selection;
    ReportFormulas formulas;
    QDateTime printed;
};

// Puts the placeholders of a report text in: {name} becomes lookup(name)
// when that gives a value; any other brace stays as it is. Values are put
// in as they are and never read again for placeholders.
QString FillPlaceholders(const QString& text, const std::function<std::optional<QString>(const QString&)>& lookup);

// A report's pages, laid out from the shared database on request. The
// first count lays the whole report out once and keeps, for each page, only
// where its layout starts (the row, the group values and the totals so
// far); a page asked for afterwards is laid out again from there. So the
// preview holds one page and the report's start points, never the pages.
//
// Holds the database alive; GUI thread only (fonts).
class ReportPages : public print::PageSource {
public:
    ReportPages(std::shared_ptr<db::Database> database, ReportRun run);
    ~ReportPages() override;

    // Parses the selection and opens the records. False with the message
    // when the selection does not read or the records cannot be read; the
    // report then has no pages.
    bool Open(QString* error = nullptr);

    int pageCount() override;
    print::Page page(int index) override;
    bool canReorient() const override { return true; }
    print::Orientation orientation() const override;
    void setOrientation(print::Orientation orientation) override;

    // Lays the whole report out once, each page going to the writer as it
    // is finished (a PDF file, a printer). The records must be open.
    bool Write(print::PageWriter& writer, QString* error = nullptr);

    // How many records the report read (after a count or a write).
    int RecordCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The run to a PDF file or to a printer, one page at a time.
bool WriteReportPdf(std::shared_ptr<db::Database> database, const ReportRun& run, const QString& file,
                    QString* error = nullptr);
bool PrintReport(std::shared_ptr<db::Database> database, const ReportRun& run, QPrinter& printer,
                 QString* error = nullptr);

} // namespace orvane::reporting
