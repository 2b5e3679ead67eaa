#pragma once

#include "PageSource.h"

#include <QList>
#include <QTemporaryFile>
#include <memory>

namespace print {

// A page source over a builder whose pages go to a temporary file as they
// are laid out, so a report of thousands of pages holds one page in memory
// and still pages back and forth in the preview and prints page by page.
// The builder gets a document with the source's orientation and its page
// sink set; it starts, fills and ends the document itself. A change of
// orientation drops the spool and the next request builds afresh.
//
// Owned by its caller; GUI thread only.
class SpooledPages : public PageSource {
public:
    using Builder = std::function<void(Document&)>;
    explicit SpooledPages(Builder builder, Orientation orientation = Orientation::Portrait);
    ~SpooledPages() override;

    int pageCount() override;
    Page page(int index) override;
    bool canReorient() const override { return true; }
    Orientation orientation() const override { return m_orientation; }
    void setOrientation(Orientation orientation) override;

    // How many times the builder has run (a test's check that paging
    // reads the spool rather than building again).
    int builds() const { return m_builds; }

private:
    void build();

    Builder m_builder;
    Orientation m_orientation;
    std::unique_ptr<QTemporaryFile> m_spool;
    QList<qint64> m_offsets;
    bool m_built = false;
    int m_builds = 0;
};

} // namespace print
