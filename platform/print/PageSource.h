#pragma once

#include "Document.h"

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QPdfWriter;

namespace print {

// Laid-out pages handed out one at a time: what the preview window shows
// and what a PDF file or a printer receives. A long report gives its pages
// on request, so neither the preview nor an output holds more than the
// page in hand; a finished Document gives the pages it keeps.
//
// Owned by its caller; GUI thread only (pages are laid out with fonts).
class PageSource {
public:
    virtual ~PageSource() = default;

    // How many pages there are; may lay the whole document out once.
    virtual int pageCount() = 0;
    // One page, index from 0; an empty page outside the range.
    virtual Page page(int index) = 0;

    // A source that can lay its pages out again for another orientation
    // says so; the preview offers its orientation list only then.
    virtual bool canReorient() const { return false; }
    virtual Orientation orientation() const = 0;
    virtual void setOrientation(Orientation orientation) {}
};

// A document as a page source. With a builder, a change of orientation
// clears the document, sets the orientation and builds it again.
class DocumentPages : public PageSource {
public:
    using Builder = std::function<void(Document&)>;

    explicit DocumentPages(const Document& document);
    explicit DocumentPages(Builder builder, Orientation orientation = Orientation::Portrait);

    int pageCount() override;
    Page page(int index) override;
    bool canReorient() const override { return static_cast<bool>(m_builder); }
    Orientation orientation() const override;
    void setOrientation(Orientation orientation) override;

    const Document& document();

private:
    void build();

    Document m_document;
    Builder m_builder;
    Orientation m_orientation = Orientation::Portrait;
    bool m_built = false;
};

// Draws one page on a painter whose coordinates are twips of the paper.
void renderPage(QPainter& painter, const Page& page);

// Receives finished pages one by one and draws each at once, so a document
// of any length holds one page at a time. begin() before the first page,
// end() after the last; end() is false when nothing was written or the
// device failed.
class PageWriter {
public:
    virtual ~PageWriter() = default;
    virtual bool addPage(const Page& page) = 0;
    virtual bool end(QString* error = nullptr) = 0;
};

// A PDF file at 1440 dots per inch.
std::unique_ptr<PageWriter> pdfPageWriter(const QString& file);
// A printer; the printer's own set-up is put back at end(). The printer
// keeps the paper of the first page for the whole job.
std::unique_ptr<PageWriter> printerPageWriter(QPrinter& printer);

// Every page of a source, in order, into a writer.
bool writePages(PageSource& source, PageWriter& writer, QString* error = nullptr);
bool writePdf(PageSource& source, const QString& file, QString* error = nullptr);

} // namespace print
