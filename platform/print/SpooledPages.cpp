/*
 * Lays a document out into a temporary file and reads single pages back from it. The first
 * pageCount or page call runs the builder; a page sink notes the file position of each page in
 * m_offsets and writes the page there. page() then seeks to that position and reads one page.
 * setOrientation drops the file and the offsets, so the following request builds again.
 */
#include "SpooledPages.h"

#include <QDataStream>

namespace print {

namespace {

// The stream holds bare values without names, so readPage must read the same fields in the same
// order and with the same types.
void writePage(QDataStream& out, const Page& page)
{
    out << qint32(page.number) << qint32(page.paper.id()) << page.paper.size(QPageSize::Point)
        << qint32(page.orientation) << qint32(page.width) << qint32(page.height) << page.header << page.footer;
    out << qint32(page.boxes.size());
    for (const TextBox& box : page.boxes)
        out << box.rect << box.text << qint32(box.align) << box.font.family << box.font.size << box.font.bold
            << box.font.italic << box.font.underline << qint32(box.role) << qint32(box.row) << qint32(box.column)
            << box.cell;
    out << page.lines;
}

Page readPage(QDataStream& in)
{
    Page page;
    qint32 number = 0, paperId = 0, orientation = 0, width = 0, height = 0, boxes = 0;
    QSizeF points;
    in >> number >> paperId >> points >> orientation >> width >> height >> page.header >> page.footer;
    page.number = number;
    const auto id = QPageSize::PageSizeId(paperId);
    // A standard paper comes back from its id; a custom one needs the stored size in points.
    page.paper = id == QPageSize::Custom ? QPageSize(points, QPageSize::Point) : QPageSize(id);
    page.orientation = Orientation(orientation);
    page.width = width;
    page.height = height;
    in >> boxes;
    page.boxes.reserve(boxes);
    // The status test ends the loop after a failed read, instead of adding blank boxes up to the
    // stored count.
    for (qint32 i = 0; i < boxes && in.status() == QDataStream::Ok; ++i) {
        TextBox box;
        qint32 align = 0, role = 0, row = 0, column = 0;
        in >> box.rect >> box.text >> align >> box.font.family >> box.font.size >> box.font.bold >> box.font.italic
            >> box.font.underline >> role >> row >> column >> box.cell;
        box.align = Align(align);
        box.role = TextBox::Role(role);
        box.row = row;
        box.column = column;
        page.boxes << box;
    }
    in >> page.lines;
    return page;
}

} // namespace

SpooledPages::SpooledPages(Builder builder, Orientation orientation)
    : m_builder(std::move(builder)), m_orientation(orientation)
{
}

SpooledPages::~SpooledPages() = default;

void SpooledPages::build()
{
    if (m_built)
        return;
    m_built = true;
    ++m_builds;
    m_offsets.clear();
    m_spool = std::make_unique<QTemporaryFile>();
    // No spool means no offsets: pageCount() is 0 and page() gives an empty page until a change of
    // orientation allows another try.
    if (!m_spool->open())
        return;
    QDataStream out(m_spool.get());
    Document document;
    document.setOrientation(m_orientation);
    document.setPageSink([&](const Page& page) {
        // Taken before writing, so it is the start of the page: if the first page takes 700 bytes,
        // the second is at 700.
        m_offsets << m_spool->pos();
        writePage(out, page);
    });
    if (m_builder)
        m_builder(document);
    if (document.isOpen())
        document.endDoc();
    m_spool->flush();
}

int SpooledPages::pageCount()
{
    build();
    return int(m_offsets.size());
}

Page SpooledPages::page(int index)
{
    build();
    if (index < 0 || index >= m_offsets.size() || !m_spool || !m_spool->seek(m_offsets[index]))
        return Page{};
    QDataStream in(m_spool.get());
    return readPage(in);
}

void SpooledPages::setOrientation(Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    m_built = false;
    // QTemporaryFile deletes its file when it is destroyed.
    m_spool.reset();
    m_offsets.clear();
}

} // namespace print
