#pragma once

#include "ui/Form.h"

#include "print/Document.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace print {
class PageSource;
}

namespace ui {

class PreviewPage;

// "Print Report": the print preview of the suite. It shows the pages of a
// page source one at a time, with the print button, the page buttons
// "|<", "<", ">", ">|", "Page:" n "of" m, the zoom list (10 to 300 per
// cent, 50 at the start) and, for a source that can lay itself out again,
// the orientation list. While the source lays its pages out the window
// shows "Building report.  Please wait...".
//
// The page source stays the caller's and must outlive the window; only
// the page shown is held. Print sends every page to the program's default
// printer (the PDF printer asks for its file) and reports a failure in a
// message. Shown modally through the Modal seam, so a test's dialog script
// can look at it and press its buttons. GUI thread only.
class PPreview : public Form {
    Q_OBJECT
public:
    explicit PPreview(QWidget* parent = nullptr);
    ~PPreview() override;

    void SetPages(print::PageSource* pages);
    print::PageSource* Pages() const { return m_pages; }

    // Lays the pages out when that has not been done, and shows page 1.
    // The first show does this itself.
    void Build();

    int PageCount() const { return m_pageCount; }
    int CurrentPage() const { return m_current; } // from 1; 0 without pages
    // Shows a page, kept within 1..PageCount().
    void ShowPage(int number);
    // The page shown, as laid out.
    const print::Page& ShownPage() const { return m_page; }
    int Zoom() const;          // per cent
    void SetZoom(int percent); // one of the list's values

    // Prints every page; false when cancelled or failed (the failure shown).
    bool PrintPages();

    QPushButton* PrintButton() const { return m_print; }
    QPushButton* FirstPage() const { return m_first; }
    QPushButton* PreviousPage() const { return m_previous; }
    QPushButton* NextPage() const { return m_next; }
    QPushButton* LastPage() const { return m_last; }
    QLabel* PageNumber() const { return m_pageNumber; }
    QLabel* TotalPageCount() const { return m_total; }
    QComboBox* ZoomList() const { return m_zoom; }
    QComboBox* OrientationList() const { return m_orientation; }
    QPushButton* CloseButton() const { return m_close; }
    QLabel* BuildingLabel() const { return m_building; }

protected:
    void showEvent(QShowEvent* event) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void Relayout();
    void UpdateControls();
    void ChooseOrientation(int index);

    print::PageSource* m_pages = nullptr;
    bool m_built = false;
    int m_pageCount = 0;
    int m_current = 0;
    print::Page m_page;

    QPushButton* m_print = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QLabel* m_pageNumber = nullptr;
    QLabel* m_total = nullptr;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_orientation = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_building = nullptr;
    QScrollArea* m_area = nullptr;
    PreviewPage* m_view = nullptr;
};

// Shows a finished document in the preview, modally; the title is the
// window's caption ("Print Report" when empty).
void showPreview(const print::Document& document, QWidget* parent = nullptr,
                 const QString& title = QString());
// The same for any page source.
void showPreview(print::PageSource& pages, QWidget* parent = nullptr, const QString& title = QString());

} // namespace ui
