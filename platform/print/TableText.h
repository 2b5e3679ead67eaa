#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace print {

enum class Align { Left, Centre, Right };

// One column of a table: its width in twips and how its cells align.
struct Column {
    int width = 0;
    Align align = Align::Left;
    bool operator==(const Column&) const = default;
};

// A table as the print engine takes it: a format and rows of cells.
struct TableText {
    QList<Column> columns;
    QList<QStringList> rows;
};

// Reads table text: "w1|>w2|w3;" then rows "c1|c2|c3;". ">" before a width
// right-aligns the column, "<" left-aligns it. A final row may go without its
// ";". Inside a cell "\|", "\;" and "\\" stand for "|", ";" and "\"; any other
// backslash is kept as it is, so texts written without escapes read as before.
// Returns nothing when a width is not a whole number of twips.
std::optional<TableText> parseTableText(const QString& text);

// The format part: "1200|>900;".
QString formatText(const QList<Column>& columns);
// One row with every cell escaped: "a\|b|c;".
QString rowText(const QStringList& cells);
// Format and rows together; parseTableText gives back exactly these cells.
QString tableText(const QList<Column>& columns, const QList<QStringList>& rows);
QString escapeCell(const QString& cell);

} // namespace print
