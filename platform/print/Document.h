#pragma once

#include "TableText.h"

#include <QLineF>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPrinter;
class QFont;

namespace print {

enum class Orientation { Portrait = 0, Landscape = 1 };

// Lines a table draws, by the codes the print dialogs offer.
enum class TableBorder {
    None = 0,
    Bottom = 1,
    Top = 2,
    TopBottom = 3,
    Box = 4,
    Columns = 5,
    ColumnsTopBottom = 6,
    All = 7,
    BoxRows = 8,
    BoxColumns = 9,
};

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

// The Qt font a Font prints with, sized in twips (one pixel per twip), with
// the Windows faces mapped to their metric-compatible Liberation faces.
QFont qtFont(const Font& font);

// One line of text placed on a page, in twips from the paper's top left.
// rect is the text's own extent (its advance width and line height).
struct TextBox {
    enum class Role { Body, Header, Footer };
    QRectF rect;
    QString text;
    Align align = Align::Left;
    Font font;
    Role role = Role::Body;
    int row = 0;    // table row within its table text, from 1; 0 outside tables
    int column = 0; // table column, from 1; 0 outside tables
    QRectF cell;    // the whole cell for table text, else the line's band
};

struct Page {
    int number = 0; // from 1
    QPageSize paper;
    Orientation orientation = Orientation::Portrait;
    int width = 0;  // twips, as oriented
    int height = 0;
    QStringList header; // left, centre, right with the page number put in
    QStringList footer;
    QList<TextBox> boxes;
    QList<QLineF> lines;

    // The body boxes' texts in reading order (for checks and previews).
    QStringList bodyTexts() const;
};

// A print document: the page set-up, the current type and borders, and the
// pages laid out so far. Everything is measured in twips with the fonts'
// real metrics, so a layout can be checked without any printer; the same
// pages then go to a PDF file, a printer or the preview.
//
// Header and footer texts ("left|centre|right", "%d" for the page number)
// and their font are taken when a page is finished, so a footer set right
// after newPage() belongs to the new page.
//
// Owned by its caller; GUI thread only (fonts need the application object).
class Document {
public:
    Document();

    // Page set-up; applies from the next page that starts.
    void setOrientation(Orientation orientation);
    Orientation orientation() const { return m_orientation; }
    void setPaperSize(const QPageSize& paper);
    QPageSize paperSize() const { return m_paper; }
    void setMargins(int left, int top, int right, int bottom);
    int marginLeft() const { return m_marginLeft; }
    int marginTop() const { return m_marginTop; }
    int marginRight() const { return m_marginRight; }
    int marginBottom() const { return m_marginBottom; }
    int pageWidth() const;   // the paper as oriented, twips
    int pageHeight() const;
    int bodyWidth() const;   // between the left and right margins

    // Type of the body text and tables.
    void setFont(const Font& font) { m_font = font; }
    const Font& font() const { return m_font; }
    void setFontName(const QString& family) { m_font.family = family; }
    void setFontSize(double points) { m_font.size = points; }
    void setFontBold(bool on) { m_font.bold = on; }
    void setFontItalic(bool on) { m_font.italic = on; }
    void setFontUnderline(bool on) { m_font.underline = on; }
    void setHeaderFont(const Font& font) { m_headerFont = font; }
    const Font& headerFont() const { return m_headerFont; }

    // "left|centre|right"; or the three parts as they are, so that a part
    // may hold "|" itself (a heading the user typed).
    void setHeader(const QString& parts);
    void setFooter(const QString& parts);
    void setHeader(const QStringList& parts);
    void setFooter(const QStringList& parts);
    // Off: header and footer texts are printed as they are, "%d" included
    // (the caller has put each page's number in itself).
    void setPageNumbering(bool on) { m_pageNumbering = on; }
    QString header() const { return m_header.join(u'|'); }
    QString footer() const { return m_footer.join(u'|'); }

    // Off: every table cell is one line, and a text wider than its column
    // ends in an ellipsis (a report's detail lines). On by default.
    void setWrapCells(bool on) { m_wrapCells = on; }
    bool wrapCells() const { return m_wrapCells; }

    void setTableBorder(TableBorder border) { m_border = border; }
    TableBorder tableBorder() const { return m_border; }

    // Called before each cell of a table is laid out (row and column from 1;
    // cells a row leaves out at its end come as empty texts). It may change
    // the document's type, which then stays in force, as the profile prints'
    // label-and-value rule needs.
    using CellHook = std::function<void(Document&, int row, int column, const QString& text)>;
    void setCellHook(CellHook hook) { m_cellHook = std::move(hook); }

    // With a page sink each finished page goes to the sink and is dropped,
    // so the document holds only the page being laid out (a long report to
    // a PDF file or the printer). Set before startDoc().
    using PageSink = std::function<void(const Page&)>;
    void setPageSink(PageSink sink) { m_pageSink = std::move(sink); }
    // The number the first page gets (a report laid out again from part-way
    // through). 1 unless set; taken at startDoc().
    void setFirstPageNumber(int number) { m_firstPageNumber = number; }
    // The number of the page being laid out (the last one once ended).
    int pageNumber() const { return m_pageNumber; }

    // Clears any earlier pages and starts the first page. Adding to a document that
    // is not open starts it.
    void startDoc();
    // Finishes the last page.
    void endDoc();
    bool isOpen() const { return m_open; }
    void newPage();

    // One table text (format then rows). False, and nothing printed, when
    // its format cannot be read.
    bool addTable(const QString& tableText);
    // The same with the cells given as they are: a "|" or ";" in a cell is
    // just text. A table wider than the body is narrowed to it, its columns
    // in proportion; a row taller than a page goes on over the next pages.
    void addTable(const QList<Column>& columns, const QList<QStringList>& rows);
    // A paragraph across the body width in the current type; "\n" breaks lines.
    void addParagraph(const QString& text);
    // Blank space of one line of the current type.
    void addBlankLine();

    // Where the next item starts, twips from the top of the paper.
    int currentY() const { return m_y; }
    // Where a table would end if added now on this page (a taller one would
    // break to a new page). The document does not change.
    int measureTable(const QList<Column>& columns, const QList<QStringList>& rows);
    int measureTable(const QString& tableText);

    // Pages started since startDoc(), those handed to a sink included.
    // A page laid out elsewhere, kept as it is after the pages so far (a
    // print sink collecting a page source's pages).
    void appendPage(const Page& page);

    int pageCount() const { return m_pageNumber - m_firstPageNumber + 1; }
    const QList<Page>& pages() const { return m_pages; }

    // Draws one page on a painter whose coordinates are twips of the paper.
    void renderPage(QPainter& painter, int index) const;
    // Writes every page to a PDF file.
    bool writePdf(const QString& file, QString* error = nullptr) const;
    // Prints every page on a printer, in the first page's paper and
    // orientation; the printer's own set-up is put back afterwards.
    bool print(QPrinter& printer, QString* error = nullptr) const;

private:
    struct RowLayout;
    RowLayout layoutRow(const QList<Column>& columns, const QStringList& cells, int rowNumber);
    QList<Column> fittedColumns(const QList<Column>& columns) const;
    bool firstLinesFit(const RowLayout& row) const;
    void placeRowLines(const QList<Column>& columns, const RowLayout& row, const QList<int>& first,
                       const QList<int>& counts, double height, int rowNumber);
    void beginPage();
    void finishPage();
    void ensurePage();
    int bodyTop() const { return m_marginTop; }
    int bodyBottom() const;
    Page& page() { return m_pages.last(); }
    void drawBorders(const QList<Column>& columns, double top, const QList<double>& rowBottoms);
    void placeHeaderFooter(Page& page, const QStringList& texts, const Font& font, bool header);

    Orientation m_orientation = Orientation::Portrait;
    QPageSize m_paper;
    int m_marginLeft = 720;
    int m_marginTop = 1080;
    int m_marginRight = 720;
    int m_marginBottom = 1080;
    Font m_font;
    Font m_headerFont;
    QStringList m_header{QString(), QString(), QString()};
    QStringList m_footer{QString(), QString(), QString()};
    TableBorder m_border = TableBorder::None;
    CellHook m_cellHook;

    PageSink m_pageSink;
    bool m_pageNumbering = true;
    bool m_wrapCells = true;
    int m_firstPageNumber = 1;
    int m_pageNumber = 0;
    bool m_open = false;
    bool m_pageOpen = false;
    int m_y = 0;
    QList<Page> m_pages;
};

// Texts of the three parts, "%d" replaced by the page number.
QStringList headerParts(const QString& parts, int pageNumber);

} // namespace print
