/*
 * Lays paragraphs and tables out as pages of positioned text boxes and border lines, measured in
 * twips from the top left corner of the paper. Content is placed at the cursor m_y, which moves
 * down until something no longer fits; the page is then finished and a new one begun. Header and
 * footer are placed only when a page is finished. Finished pages stay in m_pages for painting, PDF
 * and printing, or go to the page sink if one is set. Adding content opens the document by itself,
 * while endDoc() must close it so that the last page is finished.
 */
#include "Document.h"

#include "PageSource.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace print {

namespace {

// Room between a cell's text and its borders.
constexpr double CellPadX = 60;
constexpr double CellPadY = 20;
// Least room between two parts of a header or footer.
constexpr double HeaderGap = 240;

// The comparison ignores case and outer blanks, and an empty name counts as Arial. Other families
// go to Qt unchanged.
QString faceFor(const QString& family)
{
    // Metric-compatible faces, so widths in twips mean what the Windows
    // layouts expect.
    const QString key = family.trimmed().toLower();
    if (key == u"arial" || key == u"helvetica" || key.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (key == u"times new roman" || key == u"times")
        return QStringLiteral("Liberation Serif");
    if (key == u"courier new" || key == u"courier")
        return QStringLiteral("Liberation Mono");
    return family;
}

// 1440 twips make an inch of 25.4 mm: the 210 mm of A4 give 11905.5, rounded to 11906.
int twipsFromMm(double mm)
{
    return qRound(mm * 1440.0 / 25.4);
}

// Fonts are looked up again and again for the same few types; a QFont is
// costly to resolve, so the last ones made are kept.
struct Face {
    // The key by which face() finds the entry again.
    Font font;
    QFont qfont;
    QFontMetricsF metrics;
    // Members are initialised in the order they are declared, so metrics must stay above the two
    // values computed from it.
    double lineSpacing = metrics.lineSpacing();
    double ascent = metrics.ascent();
    // Widths of texts measured in this type: a report's columns repeat the
    // same codes, names and dates on every line, and measuring a text
    // shapes it. Two generations, so that a run of texts seen once (request
    // numbers) ages out without the repeated ones being measured again.
    mutable QHash<QString, double> widths;
    mutable QHash<QString, double> older;

    // Looks in the current generation, then in the older one, and measures only when both miss.
    // The maps are mutable because callers hold a const Face.
    double width(const QString& text) const
    {
        if (const auto it = widths.constFind(text); it != widths.constEnd())
            return *it;
        double w = 0;
        if (const auto it = older.constFind(text); it != older.constEnd())
            w = *it;
        else
            w = metrics.horizontalAdvance(text);
        // With 4096 texts the current map becomes the older one, and the previous older one is
        // dropped. A text found in the older map is inserted into the new one below, so it
        // outlives the next change; one not asked for in between goes.
        if (widths.size() >= 4096) {
            older = std::move(widths);
            widths = QHash<QString, double>();
        }
        widths.insert(text, w);
        return w;
    }
};

// Breaks a text into the lines that fit a width; "\n" always breaks.
// A cell kept to one line: line breaks read as blanks, and a text wider
// than the room ends in an ellipsis.
template <class Measured>
QString oneLine(const QString& text, const Measured& face, double width, double* lineWidth)
{
    // CR LF leaves one blank, since the LF becomes the blank and the CR is removed.
    QString line = text;
    line.replace(u'\n', u' ').remove(u'\r');
    *lineWidth = face.width(line);
    if (*lineWidth <= width)
        return line;
    // The shortened text has a width of its own, so it is measured again; right and centred
    // columns are placed by that value.
    line = face.metrics.elidedText(line, Qt::ElideRight, width);
    *lineWidth = face.width(line);
    return line;
}

// Gives the lines in order and at least one, even for an empty text, which addBlankLine relies on.
// The text is split at line breaks first, then each paragraph is broken by Qt's layout.
QStringList wrapText(const QString& text, const Face& face, double width)
{
    QStringList lines;
    // Most cells are one short line: measured once (the type keeps the
    // width), no layout needed.
    if (width > 0 && !text.contains(u'\n') && !text.contains(u'\r') && face.width(text) <= width)
        return {text};
    const QFont& font = face.qfont;
    QString clean = text;
    clean.remove(u'\r');
    const QStringList paragraphs = clean.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        // An empty paragraph is kept as an empty line so that it takes up its height. Without a
        // positive width there is nothing to wrap to, and the paragraph stays whole.
        if (paragraph.isEmpty() || width <= 0) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaks between words where it can, and inside a word that is wider than the line on its
        // own.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // A line ends at the space that broke it; that space is not text.
            while (piece.endsWith(u' ') && line.textStart() + line.textLength() < paragraph.size())
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace

namespace {

// Declared ahead because face() below needs it before its definition.
QFont makeFont(const Font& font);

// Finds or makes the cached type. The reference holds only until the next call of face(), which
// may move the vector's elements or clear them, so callers that go on to other types keep a copy
// or plain numbers.
const Face& face(const Font& font)
{
    static std::vector<Face> faces;
    for (const Face& f : faces)
        if (f.font == font)
            return f;
    // A full cache is emptied as a whole, measured widths included, and fills again with the types
    // in use.
    if (faces.size() >= 32)
        faces.clear();
    const QFont qfont = makeFont(font);
    faces.push_back(Face{font, qfont, QFontMetricsF(qfont)});
    return faces.back();
}

} // namespace

// Returns a copy, which stays valid when the cache changes.
QFont qtFont(const Font& font)
{
    return face(font).qfont;
}

namespace {
QFont makeFont(const Font& font)
{
    QFont qfont(faceFor(font.family));
    // A point is 20 twips, so a 10 point type gets 200 pixels and one painter unit is one twip. Qt
    // refuses a pixel size of 0, hence the least value of 1.
    qfont.setPixelSize(std::max(1, qRound(font.size * 20.0)));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    // Without hinting, glyph widths are not fitted to a device's pixel grid, so lines measured
    // here keep their width when painted at another scale.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}
} // namespace

namespace {

// Three parts: missing ones are empty, a fourth or later piece belongs to
// the right part.
QStringList padParts(QStringList parts)
{
    // "a" becomes "a", "" and "". "a|b|c|d" keeps "a" and "b", and the right part becomes "c|d".
    // The result has exactly three parts, and placeHeaderFooter indexes them without a check.
    while (parts.size() < 3)
        parts << QString();
    while (parts.size() > 3) {
        parts[2] += u'|' + parts[3];
        parts.removeAt(3);
    }
    return parts;
}

// Works on its own copy, so the stored header keeps its %d for the next page.
QStringList numbered(QStringList parts, int pageNumber)
{
    for (QString& part : parts)
        part.replace(QStringLiteral("%d"), QString::number(pageNumber));
    return parts;
}

} // namespace

QStringList headerParts(const QString& parts, int pageNumber)
{
    return numbered(padParts(parts.split(u'|')), pageNumber);
}

void Document::setHeader(const QString& parts)
{
    // Nothing is placed yet: finishPage() reads the header, so a change also applies to the page
    // that is open now.
    m_header = padParts(parts.split(u'|'));
}

void Document::setFooter(const QString& parts)
{
    m_footer = padParts(parts.split(u'|'));
}

void Document::setHeader(const QStringList& parts)
{
    m_header = padParts(parts);
}

void Document::setFooter(const QStringList& parts)
{
    m_footer = padParts(parts);
}

QStringList Page::bodyTexts() const
{
    QStringList texts;
    for (const TextBox& box : boxes)
        if (box.role == TextBox::Role::Body)
            texts << box.text;
    return texts;
}

// One table row, broken into lines but not yet placed. Each cell holds its own type, because the
// cell hook may change it from cell to cell, and the measures are plain numbers that do not depend
// on the face cache. The height includes the padding above and below.
struct Document::RowLayout {
    struct CellLines {
        Font font;
        QStringList lines;
        QList<double> widths; // of the lines, where measured already
        double lineHeight = 0;
        double ascent = 0;
    };
    QList<CellLines> cells;
    double height = 0;
};

Document::Document()
    : m_paper(QPageSize::A4)
{
    m_headerFont.size = 10;
}

void Document::setOrientation(Orientation orientation)
{
    m_orientation = orientation;
}

void Document::setPaperSize(const QPageSize& paper)
{
    // An invalid size is ignored and the earlier one stays.
    if (paper.isValid())
        m_paper = paper;
}

void Document::setMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = std::max(0, left);
    m_marginTop = std::max(0, top);
    m_marginRight = std::max(0, right);
    m_marginBottom = std::max(0, bottom);
}

int Document::pageWidth() const
{
    const QSizeF mm = m_paper.size(QPageSize::Millimeter);
    // Landscape swaps the sides here; the paper size itself is stored upright.
    const double side = m_orientation == Orientation::Landscape ? mm.height() : mm.width();
    return twipsFromMm(side);
}

int Document::pageHeight() const
{
    const QSizeF mm = m_paper.size(QPageSize::Millimeter);
    const double side = m_orientation == Orientation::Landscape ? mm.width() : mm.height();
    return twipsFromMm(side);
}

int Document::bodyWidth() const
{
    return std::max(0, pageWidth() - m_marginLeft - m_marginRight);
}

int Document::bodyBottom() const
{
    // The lower limit for body content: a line or row fits when its bottom edge is at most this
    // value.
    return pageHeight() - m_marginBottom;
}

// Drops the pages held from before and starts the numbering again. The counter is set one below
// the first number because beginPage() counts up before it uses it.
void Document::startDoc()
{
    m_pages.clear();
    m_pageNumber = m_firstPageNumber - 1;
    m_open = true;
    m_pageOpen = false;
    beginPage();
}

void Document::endDoc()
{
    if (!m_open)
        return;
    finishPage();
    m_open = false;
}

// With no document open this starts one, whose first page then is the new page.
void Document::newPage()
{
    if (!m_open) {
        startDoc();
        return;
    }
    finishPage();
    beginPage();
}

// Takes a ready page as it is, with its own number, header and footer. An open document is ended
// first so that its last page comes before this one; the counter moves on all the same.
void Document::appendPage(const Page& page)
{
    if (m_open)
        endDoc();
    if (m_pages.isEmpty())
        m_pageNumber = m_firstPageNumber - 1;
    m_pages << page;
    ++m_pageNumber;
}

void Document::ensurePage()
{
    if (!m_open)
        startDoc();
}

// Paper, orientation and size are copied into the page, so later changes of the settings apply
// from the next page on.
void Document::beginPage()
{
    Page next;
    next.number = ++m_pageNumber;
    // With a sink the finished pages have gone: only the new one is kept.
    if (m_pageSink)
        m_pages.clear();
    next.paper = m_paper;
    next.orientation = m_orientation;
    next.width = pageWidth();
    next.height = pageHeight();
    m_pages << next;
    m_pageOpen = true;
    m_y = bodyTop();
}

// Safe to call twice: the second call finds no open page, so no header is placed again. The page
// stays in m_pages while the sink runs and is dropped only by the next beginPage(), so the last
// one is still there after endDoc().
void Document::finishPage()
{
    if (!m_pageOpen)
        return;
    Page& current = page();
    // Without page numbering a %d is printed as it stands.
    current.header = m_pageNumbering ? numbered(m_header, current.number) : m_header;
    current.footer = m_pageNumbering ? numbered(m_footer, current.number) : m_footer;
    placeHeaderFooter(current, current.header, m_headerFont, true);
    placeHeaderFooter(current, current.footer, m_headerFont, false);
    m_pageOpen = false;
    if (m_pageSink)
        m_pageSink(current);
}

// Measures the three parts, shares out the width, wraps each part in its room, then centres the
// tallest block in the margin. All three parts start at the same height.
void Document::placeHeaderFooter(Page& target, const QStringList& texts, const Font& font, bool header)
{
    const QFont qfont = qtFont(font);
    const QFontMetricsF metrics(qfont);
    const double height = metrics.lineSpacing();
    const double left = m_marginLeft;
    const double right = target.width - m_marginRight;
    const double body = std::max(0.0, right - left);

    // Each part gets its own room across the page so that no two overlap;
    // a part longer than its room wraps onto further lines.
    const double widths[3] = {metrics.horizontalAdvance(texts[0]), metrics.horizontalAdvance(texts[1]),
                              metrics.horizontalAdvance(texts[2])};
    // Divides a room between two widths. When both fit, each gets what it needs; otherwise one
    // that needs at most half keeps its width and the other takes the rest: 100 and 900 in 600
    // give 100 and 500. Two wide ones get half each.
    const auto share = [](double a, double b, double room) -> std::pair<double, double> {
        room = std::max(0.0, room);
        if (a + b <= room)
            return {a, b};
        const double half = room / 2.0;
        if (a <= half)
            return {a, room - a};
        if (b <= half)
            return {room - b, b};
        return {half, half};
    };
    double rooms[3] = {body, body, body};
    if (!texts[1].isEmpty()) {
        // The wider side counts for both, as unequal sides would push the centre part off the
        // middle.
        const double side = std::max(texts[0].isEmpty() ? 0.0 : widths[0], texts[2].isEmpty() ? 0.0 : widths[2]);
        if (side > 0) {
            // The centre stays centred on the page: both sides get the same room.
            const auto [sideRoom, halfCentre] = share(side, widths[1] / 2.0, body / 2.0 - HeaderGap);
            // With a body of 10000, a side of 3000 and a centre of 6000, share(3000, 3000, 4760)
            // gives 2380 each. The sides get 2380 and the centre 4760, and with two gaps of 240
            // that makes 10000 again.
            rooms[0] = rooms[2] = sideRoom;
            rooms[1] = 2.0 * halfCentre;
        }
    } else if (!texts[0].isEmpty() && !texts[2].isEmpty()) {
        const auto [leftRoom, rightRoom] = share(widths[0], widths[2], body - HeaderGap);
        rooms[0] = leftRoom;
        rooms[2] = rightRoom;
    }

    QStringList lines[3];
    int lineCount = 0;
    for (int i = 0; i < 3; ++i) {
        if (texts[i].isEmpty())
            continue;
        // A room narrower than any glyph still takes the text, one piece a line.
        lines[i] = wrapText(texts[i], face(font), std::max(rooms[i], 1.0));
        lineCount = std::max(lineCount, int(lines[i].size()));
    }
    const double block = lineCount * height;
    // A top margin of 1000 and two lines of 230 make a block of 460, which starts at 270. A footer
    // is centred in the bottom margin in the same way.
    double top = header ? (m_marginTop - block) / 2.0
                        : target.height - m_marginBottom + (m_marginBottom - block) / 2.0;
    // A footer taller than its margin is raised until it ends at the paper's edge; it then reaches
    // up into the body.
    if (!header)
        top = std::min(top, target.height - block);
    // A header taller than its margin starts at the paper's edge and runs down into the body.
    top = std::max(0.0, top);

    const Align aligns[3] = {Align::Left, Align::Centre, Align::Right};
    for (int i = 0; i < 3; ++i) {
        double lineTop = top;
        for (const QString& line : lines[i]) {
            if (line.isEmpty()) {
                lineTop += height;
                continue;
            }
            const double width = metrics.horizontalAdvance(line);
            double x = left;
            if (aligns[i] == Align::Centre)
                x = left + (body - width) / 2.0;
            else if (aligns[i] == Align::Right)
                x = right - width;
            TextBox box;
            box.rect = QRectF(x, lineTop, width, height);
            // The cell is the whole block across the body, the same for all parts, while rect
            // holds just this line.
            box.cell = QRectF(left, top, body, block);
            box.text = line;
            box.align = aligns[i];
            box.font = font;
            box.role = header ? TextBox::Role::Header : TextBox::Role::Footer;
            target.boxes << box;
            lineTop += height;
        }
    }
}

// Breaks a row's texts into lines and finds its height without placing anything, so addTable and
// measureTable share it. The hook therefore also runs during a measurement.
Document::RowLayout Document::layoutRow(const QList<Column>& columns, const QStringList& cells, int rowNumber)
{
    RowLayout row;
    double tallest = 0;
    for (int c = 0; c < columns.size(); ++c) {
        // A row with fewer cells than columns gives empty texts for the rest.
        const QString text = cells.value(c);
        // Must run before m_font is read, because the hook may change it for this cell. The change
        // stays in force for the following cells until something sets it again. Row and column
        // count from 1.
        if (m_cellHook)
            m_cellHook(*this, rowNumber, c + 1, text);
        RowLayout::CellLines cell;
        cell.font = m_font;
        const Face& f = face(m_font);
        cell.lineHeight = f.lineSpacing;
        cell.ascent = f.ascent;
        const double room = columns[c].width - 2 * CellPadX;
        // A column narrower than its padding shows no text but still counts as one line of height.
        if (room <= 0)
            cell.lines = QStringList{QString()};
        else if (m_wrapCells)
            cell.lines = wrapText(text, f, room);
        else {
            double width = 0;
            cell.lines = QStringList{oneLine(text, f, room, &width)};
            cell.widths = {width};
        }
        tallest = std::max(tallest, cell.lines.size() * cell.lineHeight);
        row.cells << cell;
    }
    if (columns.isEmpty())
        tallest = face(m_font).lineSpacing;
    // Rounded up to whole twips, so the row is never lower than its text.
    row.height = std::ceil(tallest + 2 * CellPadY);
    return row;
}

// Text that does not parse returns false before any page is opened.
bool Document::addTable(const QString& text)
{
    const std::optional<TableText> table = parseTableText(text);
    if (!table)
        return false;
    addTable(table->columns, table->rows);
    return true;
}

QList<Column> Document::fittedColumns(const QList<Column>& columns) const
{
    // A table wider than the body is narrowed to it, each column in
    // proportion, so that no cell runs off the paper; its texts wrap instead.
    double total = 0;
    for (const Column& column : columns)
        total += column.width;
    const int room = bodyWidth();
    if (total <= room || total <= 0)
        return columns;
    QList<Column> fitted = columns;
    double edge = 0;
    int used = 0;
    for (Column& column : fitted) {
        edge += column.width;
        // The running edge is rounded, not the single width, so the errors do not add up. Three
        // columns of 1000 in a room of 2000 have edges at 666, 1333 and 2000, which gives widths
        // of 666, 667 and 667.
        const int end = int(std::floor(edge * room / total));
        column.width = end - used;
        used = end;
    }
    return fitted;
}

// Places the table row by row from the cursor down. A page is opened even when there are no rows.
void Document::addTable(const QList<Column>& givenColumns, const QList<QStringList>& rows)
{
    ensurePage();
    if (rows.isEmpty())
        return;
    const QList<Column> columns = fittedColumns(givenColumns);
    // The top and the row bottoms describe the part of the table on the current page; the borders
    // are drawn for each such part.
    double segmentTop = m_y;
    QList<double> rowBottoms;
    // The borders come before newPage(), since drawBorders writes to the current page. Afterwards
    // the next part starts empty at the new cursor.
    const auto breakPage = [&] {
        drawBorders(columns, segmentTop, rowBottoms);
        rowBottoms.clear();
        newPage();
        segmentTop = m_y;
    };
    for (int r = 0; r < rows.size(); ++r) {
        // Laid out once and kept while the row is split, so the cell hook runs once for each cell
        // here.
        const RowLayout row = layoutRow(columns, rows[r], r + 1);
        // A row that does not fit goes to the next page when it fits there;
        // one taller than a whole page is split across pages by its lines.
        if (m_y + row.height > bodyBottom() && m_y > bodyTop()
            && (bodyTop() + row.height <= bodyBottom() || !firstLinesFit(row)))
            breakPage();

        QList<int> next(row.cells.size(), 0); // each cell's first line still to print
        // The usual case: the row goes down in one piece with all its lines. A row without cells
        // only moves the cursor.
        if (m_y + row.height <= bodyBottom() || row.cells.isEmpty()) {
            QList<int> all;
            for (const RowLayout::CellLines& cell : row.cells)
                all << int(cell.lines.size());
            placeRowLines(columns, row, next, all, row.height, r + 1);
            m_y += row.height;
            rowBottoms << m_y;
            continue;
        }
        // Prints as many lines as fit, breaks the page and goes on with the rest. Ten lines of 230
        // on empty pages with a body of 1000 leave a room of 960: 4, 4 and 2 lines, in pieces
        // 1000, 1000 and 500 high.
        for (;;) {
            const double room = bodyBottom() - m_y - 2 * CellPadY;
            bool rest = false; // lines left over for the next page
            QList<int> counts;
            double tallest = 0;
            for (int c = 0; c < row.cells.size(); ++c) {
                const RowLayout::CellLines& cell = row.cells[c];
                const int left = int(cell.lines.size()) - next[c];
                // The small addend keeps a room of exactly n lines from coming out as n - 1
                // through a rounding error in the division.
                int fit = cell.lineHeight > 0 ? int(std::floor(room / cell.lineHeight + 1e-9)) : left;
                // The room is negative near the bottom of a page, and the count must not be.
                fit = std::clamp(fit, 0, left);
                if (fit < left)
                    rest = true;
                counts << fit;
                tallest = std::max(tallest, fit * cell.lineHeight);
            }
            if (m_y <= bodyTop()) {
                // On an empty page every cell prints at least a line, even
                // one taller than the page, or the row would never end.
                for (int c = 0; c < counts.size(); ++c)
                    if (counts[c] == 0 && next[c] < row.cells[c].lines.size()) {
                        counts[c] = 1;
                        tallest = std::max(tallest, row.cells[c].lineHeight);
                    }
                // Worked out again, because the lines forced in above may have been the last ones.
                rest = false;
                for (int c = 0; c < counts.size(); ++c)
                    if (next[c] + counts[c] < row.cells[c].lines.size())
                        rest = true;
            }
            // A piece that goes on overleaf is stretched to the bottom of the body, so its column
            // lines reach that far; the last piece is only as high as its lines.
            const double height = rest ? std::max(double(bodyBottom() - m_y), std::ceil(tallest + 2 * CellPadY))
                                       : std::ceil(tallest + 2 * CellPadY);
            placeRowLines(columns, row, next, counts, height, r + 1);
            for (int c = 0; c < counts.size(); ++c)
                next[c] += counts[c];
            m_y += height;
            rowBottoms << m_y;
            if (!rest)
                break;
            breakPage();
        }
    }
    drawBorders(columns, segmentTop, rowBottoms);
}

// Tells whether each cell can show at least one line in what is left of the page. If not, addTable
// moves even a row taller than a page to a new one, so that no cell starts blank.
bool Document::firstLinesFit(const RowLayout& row) const
{
    const double room = bodyBottom() - m_y - 2 * CellPadY;
    for (const RowLayout::CellLines& cell : row.cells)
        if (!cell.lines.isEmpty() && cell.lineHeight > room)
            return false;
    return true;
}

// Places a range of each cell's lines at the cursor but does not move it; the caller adds the
// height. Empty lines take their height without making a box.
void Document::placeRowLines(const QList<Column>& columns, const RowLayout& row, const QList<int>& first,
                             const QList<int>& counts, double height, int rowNumber)
{
    double x = m_marginLeft;
    for (int c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        const RowLayout::CellLines& cell = row.cells[c];
        const QRectF cellRect(x, m_y, column.width, height);
        const Face& f = face(cell.font);
        double lineTop = m_y + CellPadY;
        for (int i = first[c]; i < first[c] + counts[c]; ++i) {
            const QString& line = cell.lines[i];
            if (!line.isEmpty()) {
                // One-line cells bring their measured width along; wrapped lines are looked up in
                // the type's cache.
                const double width = i < cell.widths.size() ? cell.widths[i] : f.width(line);
                // In a column 2000 wide starting at 1000, a text of 500 begins at 2440 when right
                // aligned, at 1750 when centred and at 1060 otherwise.
                const double left = column.align == Align::Right ? x + column.width - CellPadX - width
                    : column.align == Align::Centre             ? x + (column.width - width) / 2.0
                                                                : x + CellPadX;
                TextBox box;
                box.rect = QRectF(left, lineTop, width, cell.lineHeight);
                box.cell = cellRect;
                box.text = line;
                box.align = column.align;
                box.font = cell.font;
                box.row = rowNumber;
                box.column = c + 1;
                page().boxes << box;
            }
            lineTop += cell.lineHeight;
        }
        x += column.width;
    }
}

// Draws the lines for one page's part of a table, so a table that runs over several pages gets its
// top and bottom lines on each of them.
void Document::drawBorders(const QList<Column>& columns, double top, const QList<double>& rowBottoms)
{
    if (rowBottoms.isEmpty() || columns.isEmpty() || m_border == TableBorder::None)
        return;
    const double left = m_marginLeft;
    double right = left;
    // The edges between columns; the outer two belong to the box.
    QList<double> inner;
    for (int c = 0; c < columns.size(); ++c) {
        right += columns[c].width;
        if (c + 1 < columns.size())
            inner << right;
    }
    const double bottom = rowBottoms.last();
    QList<QLineF>& lines = page().lines;
    auto horizontal = [&](double y) { lines << QLineF(left, y, right, y); };
    auto vertical = [&](double x) { lines << QLineF(x, top, x, bottom); };

    const TableBorder b = m_border;
    const bool box = b == TableBorder::Box || b == TableBorder::All || b == TableBorder::BoxRows
        || b == TableBorder::BoxColumns;
    const bool topLine = box || b == TableBorder::Top || b == TableBorder::TopBottom
        || b == TableBorder::ColumnsTopBottom;
    const bool bottomLine = box || b == TableBorder::Bottom || b == TableBorder::TopBottom
        || b == TableBorder::ColumnsTopBottom;
    const bool columnLines = b == TableBorder::Columns || b == TableBorder::ColumnsTopBottom
        || b == TableBorder::All || b == TableBorder::BoxColumns;
    const bool rowLines = b == TableBorder::All || b == TableBorder::BoxRows;

    if (topLine)
        horizontal(top);
    if (bottomLine)
        horizontal(bottom);
    if (box) {
        vertical(left);
        vertical(right);
    }
    if (columnLines)
        for (double x : inner)
            vertical(x);
    // Stops before the last row, whose lower edge is the bottom line.
    if (rowLines)
        for (int i = 0; i + 1 < rowBottoms.size(); ++i)
            horizontal(rowBottoms[i]);
}

// Returns the position where the table would end, not its height. Page breaks are not counted, so
// a result beyond bodyBottom() tells the caller that the table does not fit on this page.
int Document::measureTable(const QList<Column>& columns, const QList<QStringList>& rows)
{
    // The cell hook may change the type; a measurement leaves it as it was.
    const Font saved = m_font;
    double y = m_open ? m_y : bodyTop();
    const QList<Column> fitted = fittedColumns(columns);
    for (int r = 0; r < rows.size(); ++r)
        y += layoutRow(fitted, rows[r], r + 1).height;
    m_font = saved;
    return qRound(y);
}

int Document::measureTable(const QString& text)
{
    const std::optional<TableText> table = parseTableText(text);
    if (!table)
        return m_open ? m_y : bodyTop();
    return measureTable(table->columns, table->rows);
}

void Document::addParagraph(const QString& text)
{
    ensurePage();
    // A copy of the font is held because newPage() in the loop places the header through face(),
    // which can invalidate a reference into the cache.
    const QFont qfont = qtFont(m_font);
    const QFontMetricsF metrics(qfont);
    const double height = metrics.lineSpacing();
    const QStringList lines = wrapText(text, face(m_font), bodyWidth());
    for (const QString& line : lines) {
        // A line taller than the body is printed at the top of a page as it is; breaking there
        // would leave an empty page behind.
        if (m_y + height > bodyBottom() && m_y > bodyTop())
            newPage();
        if (!line.isEmpty()) {
            TextBox box;
            box.rect = QRectF(m_marginLeft, m_y, metrics.horizontalAdvance(line), height);
            box.cell = QRectF(m_marginLeft, m_y, bodyWidth(), height);
            box.text = line;
            box.font = m_font;
            page().boxes << box;
        }
        // The cursor moves by whole twips, also for an empty line, which makes no box.
        m_y += qRound(height);
    }
}

void Document::addBlankLine()
{
    addParagraph(QString());
}

void Document::renderPage(QPainter& painter, int index) const
{
    // An index outside the pages held paints nothing.
    if (index >= 0 && index < m_pages.size())
        print::renderPage(painter, m_pages[index]);
}

bool Document::writePdf(const QString& file, QString* error) const
{
    // This const method does not finish an open page, so endDoc() comes first, or the last page
    // lacks its header and footer. With a sink set, only the newest page is still held.
    DocumentPages pages(*this);
    return print::writePdf(pages, file, error);
}

bool Document::print(QPrinter& printer, QString* error) const
{
    DocumentPages pages(*this);
    const auto writer = printerPageWriter(printer);
    return writePages(pages, *writer, error);
}

} // namespace print
