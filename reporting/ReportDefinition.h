#pragma once

#include "print/Document.h"
#include "print/TableText.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
struct TableDef;
}

namespace orvane::reporting {

// A report definition: a JSON file (docs/report-definitions.md describes
// it) that says which table a report reads, its columns, order, groups,
// totals and page texts. It is data only: the engine (ReportEngine.h)
// lays it out on the print engine's pages.
//
// Texts may hold the placeholders {title}, {productversion}, {sqlstring},
// {userid} (the run's four formulas), {page}, {printdate} and {printtime};
// group texts also {value} and {count}, the summary {count}. A placeholder
// is put in once: a value that itself holds braces stays as it is.
struct ReportColumn {
    QString field;
    QString caption;
    int width = 1440;                  // twips
    print::Align align = print::Align::Left;
    QString format;                    // a Format pattern or name; empty: the value's own text
    enum class Total { None, Sum, Count };
    Total total = Total::None;
};

struct ReportSort {
    QString field;
    bool descending = false;
};

struct ReportGroup {
    QString field;
    QString header;                    // "{value}" when not given
    QString footer;                    // "" when not given: no footer line
    bool totals = true;                // the columns' totals on the footer line
    bool newPage = false;              // each group starts a page
};

struct ReportDefinition {
    QString file;                      // the file's name as Table_Reports gives it
    QString title;
    QString table;
    print::Orientation orientation = print::Orientation::Portrait;
    print::Font font;                  // the detail lines' type
    QStringList pageHeader{QStringLiteral("{title}"), QString(), QStringLiteral("Orvane {productversion}")};
    QStringList pageFooter{QStringLiteral("Printed {printdate} {printtime} by {userid}"), QString(),
                           QStringLiteral("Page {page}")};
    std::vector<ReportColumn> columns;
    std::vector<ReportSort> sort;
    std::vector<ReportGroup> groups;
    QString summary;                   // the last line, "" for none
};

struct LoadedDefinition {
    std::optional<ReportDefinition> definition;
    QString error;                     // why it was refused
};

// Reads a definition from JSON text and checks it against the table it
// names: every column, sort and group field must be a field of the table,
// widths positive, totals only where they can be summed. The table must be
// expectedTable (the one Table_Reports lists it under) when that is given.
LoadedDefinition ParseDefinition(const QByteArray& json, const QString& name, const db::TableDef& table,
                                 const QString& expectedTable = QString());

// The table a definition's text names, or "" when it names none.
QString DefinitionTable(const QByteArray& json);

// The definition file of a report: name inside folder. A name that would
// lead out of the folder (a path, "..") gives "".
QString DefinitionPath(const QString& folder, const QString& name);

// Where the shipped definitions are: the setting ReportPath of the section
// Orvane when set, else "reports" beside the program, else
// "../share/orvane/reports" (the installed layout).
QString ReportFolder();

} // namespace orvane::reporting
