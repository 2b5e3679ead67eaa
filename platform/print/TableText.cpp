/*
 * Converts tables to and from a single text: column widths first, then the rows, with ";" closing
 * each part and "|" between its items. Reading splits on ";" and then on "|", and resolves the
 * escapes only after the second split. Writing escapes each cell before joining, so separators
 * inside a cell survive the way back.
 */
#include "TableText.h"

namespace print {

namespace {

// Splits on unescaped separators and resolves the escapes, for one level
// (rows on ';' first, keeping escapes for the cells' split on '|').
QStringList splitKeepingEscapes(const QString& text, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The pair is copied whole, backslash included, so the later split on "|" still sees it.
        // Split on "|", "a\|b|c" gives "a\|b" and "c", while in "a\\|b" the backslashes pair up
        // and the "|" does split.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'|' || next == u';' || next == u'\\') {
                current += c;
                current += next;
                ++i;
                continue;
            }
        }
        if (c == separator) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            // Just these three escapes are resolved: "C:\temp" and a backslash at the end stay as
            // they are.
            if (next == u'|' || next == u';' || next == u'\\') {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::optional<TableText> parseTableText(const QString& text)
{
    QStringList segments = splitKeepingEscapes(text, u';');
    // Text ending in ';' leaves an empty piece after it that is no row.
    if (segments.size() > 1 && segments.last().isEmpty())
        segments.removeLast();
    if (segments.isEmpty())
        return std::nullopt;

    TableText table;
    for (const QString& piece : segments.first().split(u'|')) {
        QString width = piece.trimmed();
        Column column;
        // ">900" gives a width of 900 aligned right; "<" needs no assignment, since a Column
        // starts as Left.
        if (width.startsWith(u'>')) {
            column.align = Align::Right;
            width.remove(0, 1);
        } else if (width.startsWith(u'<')) {
            width.remove(0, 1);
        }
        bool ok = false;
        column.width = width.trimmed().toInt(&ok);
        // Zero is accepted. Empty text ends here too, as its one empty width is not a number.
        if (!ok || column.width < 0)
            return std::nullopt;
        table.columns << column;
    }
    // The number of cells is not compared with the number of columns, so a row may be shorter or
    // longer.
    for (qsizetype r = 1; r < segments.size(); ++r) {
        QStringList cells;
        for (const QString& cell : splitKeepingEscapes(segments[r], u'|'))
            cells << unescape(cell);
        table.rows << cells;
    }
    return table;
}

QString escapeCell(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    for (const QChar c : cell) {
        if (c == u'\\' || c == u'|' || c == u';')
            out += u'\\';
        out += c;
    }
    return out;
}

QString formatText(const QList<Column>& columns)
{
    QStringList widths;
    for (const Column& column : columns)
        widths << (column.align == Align::Right ? QStringLiteral(">") : QString()) + QString::number(column.width);
    return widths.join(u'|') + u';';
}

QString rowText(const QStringList& cells)
{
    QStringList escaped;
    for (const QString& cell : cells)
        escaped << escapeCell(cell);
    // The closing ";" matters for a last row with one empty cell: parseTableText drops an empty
    // final piece, so "100;;" keeps that row and "100;" has none.
    return escaped.join(u'|') + u';';
}

QString tableText(const QList<Column>& columns, const QList<QStringList>& rows)
{
    QString text = formatText(columns);
    for (const QStringList& row : rows)
        text += rowText(row);
    return text;
}

} // namespace print
