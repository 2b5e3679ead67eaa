/*
 * Draws laid-out pages, measured in twips, and sends them to a PDF file or a printer. writePages
 * asks a source for one page after another and passes each to a PageWriter, which draws it through
 * renderPage and reports the outcome from end(). The first addPage sets the paper and starts the
 * painter, so end() has to come last. DocumentPages is a source that keeps its document in memory
 * and, given a builder, fills it when pages are first asked for. Fonts and glyph runs are cached
 * in a static list shared by the pages drawn.
 */
#include "PageSource.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace print {

namespace {

// In twips: 15 / 1440 inch is 0.75 point.
constexpr double PenWidth = 15;

QPageLayout::Orientation qtOrientation(Orientation orientation)
{
    return orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Zero margins put the painter's origin at the corner of the paper, where page coordinates start.
QPageLayout layoutOf(const Page& page)
{
    return QPageLayout(page.paper, qtOrientation(page.orientation), QMarginsF());
}

bool samePaper(const Page& a, const Page& b)
{
    return a.paper.isEquivalentTo(b.paper) && a.orientation == b.orientation;
}

QString noPages()
{
    return QStringLiteral("The document has no pages.");
}

class PdfPageWriter : public PageWriter {
public:
    explicit PdfPageWriter(const QString& file) : m_file(file), m_writer(file)
    {
        // At 1440 dots per inch one device unit is one twip, so renderPage needs no scaling here.
        m_writer.setResolution(1440);
        m_writer.setCreator(QStringLiteral("Orvane 3.3"));
    }

    bool addPage(const Page& page) override
    {
        if (m_failed)
            return false;
        if (m_pages == 0) {
            m_writer.setPageLayout(layoutOf(page));
            if (!m_painter.begin(&m_writer)) {
                m_failed = true;
                return false;
            }
        } else {
            // A new layout must be set before newPage(), since it takes effect from the page that
            // newPage() starts.
            if (!samePaper(page, m_last))
                m_writer.setPageLayout(layoutOf(page));
            m_writer.newPage();
        }
        renderPage(m_painter, page);
        m_last.paper = page.paper;
        m_last.orientation = page.orientation;
        ++m_pages;
        return true;
    }

    bool end(QString* error) override
    {
        // The painter is ended only if a page began it. A second call would find it inactive and
        // report failure, so end() is for one call.
        if (m_failed || (m_pages > 0 && !m_painter.end())) {
            if (error)
                *error = QStringLiteral("Unable to write the file %1.").arg(m_file);
            return false;
        }
        if (m_pages == 0) {
            if (error)
                *error = noPages();
            return false;
        }
        return true;
    }

private:
    QString m_file;
    QPdfWriter m_writer;
    QPainter m_painter;
    Page m_last;
    int m_pages = 0;
    bool m_failed = false;
};

// Borrows the caller's printer, which must outlive the writer, and changes its layout for the job.
class PrinterPageWriter : public PageWriter {
public:
    explicit PrinterPageWriter(QPrinter& printer)
        : m_printer(printer), m_savedLayout(printer.pageLayout()), m_savedFullPage(printer.fullPage())
    {
    }

    // Covers a writer dropped without end(): the job is closed before the printer's layout is put
    // back.
    ~PrinterPageWriter() override
    {
        if (m_painter.isActive())
            m_painter.end();
        restore();
    }

    bool addPage(const Page& page) override
    {
        if (m_failed)
            return false;
        if (m_pages == 0) {
            m_printer.setFullPage(true);
            m_printer.setPageLayout(layoutOf(page));
            if (!m_painter.begin(&m_printer)) {
                m_failed = true;
                return false;
            }
        } else {
            // A printer keeps one paper for the whole job once it has begun.
            m_printer.newPage();
        }
        // Maps twips to printer dots: at 600 dpi the scale is about 0.417, so 1440 twips become
        // 600 dots. Without the save and restore the scale would multiply from page to page.
        const double scale = m_printer.resolution() / 1440.0;
        m_painter.save();
        m_painter.scale(scale, scale);
        renderPage(m_painter, page);
        m_painter.restore();
        ++m_pages;
        return true;
    }

    bool end(QString* error) override
    {
        // Tested before the page count, because a failed begin leaves m_pages at 0 and would
        // otherwise be reported as an empty document.
        if (m_failed) {
            restore();
            if (error)
                *error = QStringLiteral("Unable to start printing on %1.").arg(m_printer.printerName());
            return false;
        }
        if (m_pages == 0) {
            if (error)
                *error = noPages();
            return false;
        }
        const bool ended = m_painter.end();
        restore();
        if (!ended && error)
            *error = QStringLiteral("Printing on %1 failed.").arg(m_printer.printerName());
        return ended;
    }

private:
    // Takes effect once, so the destructor does not overwrite settings the caller makes after
    // end() has restored the printer.
    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        m_printer.setFullPage(m_savedFullPage);
        m_printer.setPageLayout(m_savedLayout);
    }

    QPrinter& m_printer;
    QPageLayout m_savedLayout;
    bool m_savedFullPage = false;
    QPainter m_painter;
    int m_pages = 0;
    bool m_failed = false;
    bool m_restored = false;
};

} // namespace

// Starts as built, so build() leaves the given document alone. The first page's orientation wins
// over the document's own setting.
DocumentPages::DocumentPages(const Document& document)
    : m_document(document), m_orientation(document.orientation()), m_built(true)
{
    if (!document.pages().isEmpty())
        m_orientation = document.pages().first().orientation;
}

DocumentPages::DocumentPages(Builder builder, Orientation orientation)
    : m_builder(std::move(builder)), m_orientation(orientation)
{
}

// Does its work on the first request and again after setOrientation. Starting from a new Document
// keeps pages of the previous build out.
void DocumentPages::build()
{
    if (m_built)
        return;
    m_built = true;
    m_document = Document();
    m_document.setOrientation(m_orientation);
    if (m_builder)
        m_builder(m_document);
    m_document.endDoc();
}

int DocumentPages::pageCount()
{
    build();
    return m_document.pageCount();
}

Page DocumentPages::page(int index)
{
    build();
    return m_document.pages().value(index);
}

Orientation DocumentPages::orientation() const
{
    return m_orientation;
}

void DocumentPages::setOrientation(Orientation orientation)
{
    // Without a builder a rebuild would replace the given document by an empty one, so the request
    // is ignored.
    if (!m_builder || orientation == m_orientation)
        return;
    m_orientation = orientation;
    m_built = false;
}

const Document& DocumentPages::document()
{
    build();
    return m_document;
}

namespace {

// A type's glyphs as drawn: texts become glyph runs through the font's own
// character map and advances, kept for the texts seen again. Drawing runs
// spares the painter shaping every text anew, which is most of the cost of
// a long report's PDF. A text with a character the font lacks is drawn as
// text, so the painter can take another font for it.
struct GlyphFace {
    Font font;
    QFont qfont;
    QRawFont raw;
    double ascent = 0;
    double underlineAt = 0;    // below the baseline
    double underlineWidth = 0;
    QHash<QString, QGlyphRun> runs;

    // Returns null for a text that has to be drawn as text. That answer is cached as an empty run,
    // so the check is not repeated. The pointer is for use before the next call, which may insert
    // or clear.
    const QGlyphRun* run(const QString& text)
    {
        if (const auto it = runs.constFind(text); it != runs.constEnd())
            return it->glyphIndexes().isEmpty() ? nullptr : &*it;
        if (runs.size() >= 8192)
            runs.clear();
        QGlyphRun glyphs;
        QList<quint32> indexes = raw.isValid() ? raw.glyphIndexesForString(text) : QList<quint32>();
        bool whole = raw.isValid() && !indexes.isEmpty();
        // Index 0 is the font's missing glyph; it is accepted only for white space.
        for (int i = 0; i < indexes.size() && whole; ++i)
            whole = indexes[i] != 0 || text.at(i).isSpace();
        // One index per QChar is required. A character stored as a surrogate pair takes two
        // QChars, so such a text is left to the painter.
        if (whole && indexes.size() == text.size()) {
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
            QList<QPointF> positions;
            positions.reserve(advances.size());
            // Each glyph starts where the advances before it end: advances of 500, 600 and 400
            // give x positions 0, 500 and 1100.
            QPointF at(0, 0);
            for (const QPointF& advance : advances) {
                positions << at;
                at += advance;
            }
            glyphs.setRawFont(raw);
            glyphs.setGlyphIndexes(indexes);
            glyphs.setPositions(positions);
        }
        const auto it = runs.insert(text, glyphs);
        return it->glyphIndexes().isEmpty() ? nullptr : &*it;
    }
};

// A returned reference is good until a call has to add a face to a full list, which drops the 32
// held.
GlyphFace& glyphFace(const Font& font)
{
    static std::vector<std::unique_ptr<GlyphFace>> faces;
    for (const auto& f : faces)
        if (f->font == font)
            return *f;
    if (faces.size() >= 32)
        faces.clear();
    auto f = std::make_unique<GlyphFace>();
    f->font = font;
    f->qfont = qtFont(font);
    // The underline is drawn here, under the text: the painter's own one
    // lands too high on a page measured in twips.
    f->qfont.setUnderline(false);
    f->raw = QRawFont::fromFont(f->qfont);
    const QFontMetricsF metrics(f->qfont);
    f->ascent = metrics.ascent();
    // At least one unit keeps the line below the baseline and visible when the font reports zero
    // or less.
    f->underlineAt = std::max(metrics.underlinePos(), 1.0);
    f->underlineWidth = std::max(metrics.lineWidth(), 1.0);
    faces.push_back(std::move(f));
    return *faces.back();
}

} // namespace

void renderPage(QPainter& painter, const Page& page)
{
    painter.save();
    painter.setPen(QPen(Qt::black, PenWidth));
    for (const QLineF& line : page.lines)
        painter.drawLine(line);

    // The page's texts of one type go out as one glyph run, each glyph at
    // its own place: a PDF then selects the type once, not once a text,
    // and the painter's set-up is paid once a type, not once a cell.
    struct Batch {
        Font font;
        QRawFont raw;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Batch> batches;
    QList<const TextBox*> asText; // texts with a character their type lacks
    GlyphFace* current = nullptr;
    Batch* batch = nullptr;
    for (const TextBox& box : page.boxes) {
        if (!current || !(current->font == box.font)) {
            current = &glyphFace(box.font);
            batch = nullptr;
            for (Batch& b : batches)
                if (b.font == box.font)
                    batch = &b;
            if (!batch) {
                // The batch holds its own QRawFont, so it survives glyphFace emptying its list.
                // push_back can move the batches, so the pointer is looked up again at each change
                // of font.
                batches.push_back(Batch{box.font, current->raw, {}, {}});
                batch = &batches.back();
            }
        }
        // Glyphs are placed by their baseline: a box top of 1000 and an ascent of 180 give y 1180.
        // box.align is not read here; text starts at the left edge of the rectangle.
        const QPointF origin(box.rect.left(), box.rect.top() + current->ascent);
        if (const QGlyphRun* run = current->run(box.text)) {
            batch->glyphs << run->glyphIndexes();
            for (const QPointF& at : run->positions())
                batch->positions << origin + at;
        } else {
            asText << &box;
        }
    }
    for (const Batch& b : batches) {
        if (b.glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(b.raw);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    for (const TextBox* box : asText) {
        const GlyphFace& f = glyphFace(box->font);
        painter.setFont(f.qfont);
        painter.drawText(QPointF(box->rect.left(), box->rect.top() + f.ascent), box->text);
    }
    for (const TextBox& box : page.boxes) {
        if (!box.font.underline)
            continue;
        const GlyphFace& f = glyphFace(box.font);
        const double y = box.rect.top() + f.ascent + f.underlineAt;
        painter.setPen(QPen(Qt::black, f.underlineWidth));
        painter.drawLine(QPointF(box.rect.left(), y), QPointF(box.rect.right(), y));
    }
    painter.restore();
}

std::unique_ptr<PageWriter> pdfPageWriter(const QString& file)
{
    return std::make_unique<PdfPageWriter>(file);
}

std::unique_ptr<PageWriter> printerPageWriter(QPrinter& printer)
{
    return std::make_unique<PrinterPageWriter>(printer);
}

bool writePages(PageSource& source, PageWriter& writer, QString* error)
{
    const int count = source.pageCount();
    // A refused page stops the loop, but end() still runs because it fills in the error.
    for (int i = 0; i < count; ++i)
        if (!writer.addPage(source.page(i)))
            break;
    return writer.end(error);
}

bool writePdf(PageSource& source, const QString& file, QString* error)
{
    const auto writer = pdfPageWriter(file);
    return writePages(source, *writer, error);
}

} // namespace print
