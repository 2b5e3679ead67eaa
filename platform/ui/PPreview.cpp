/*
 * Runs the print preview window over a print::PageSource. SetPages takes the source, the first
 * show queues Build, and Relayout counts the pages and hands over to ShowPage, which fetches one
 * page into m_page, works out the scale and passes both to PreviewPage for painting. Buttons, keys
 * and the zoom list also end in ShowPage, so clamping and the state of the controls are settled
 * there. m_built guards against laying out twice.
 */
#include "ui/PPreview.h"

#include "print/PageSource.h"
#include "print/Printer.h"
#include "ui/CommonDialog.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {
const int kZooms[] = {10, 25, 35, 50, 65, 75, 100, 150, 200, 300};
constexpr int kStartZoom = 50;
constexpr int kMargin = 12; // pixels of grey around the page
} // namespace

// The page shown, drawn at the zoom on white paper.
class PreviewPage : public QWidget {
public:
    explicit PreviewPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PageView")); }

    // Keeps the pointer, not a copy: ShowPage passes the address of its own m_page and calls again
    // after changing page or zoom. The widget is the scaled paper plus a margin on each side, so
    // 408 x 528 pixels of paper give 432 x 552.
    void SetPage(const print::Page* page, double scale)
    {
        m_page = page;
        m_scale = scale;
        const QSize paper = page ? QSize(qRound(page->width * scale), qRound(page->height * scale)) : QSize();
        setFixedSize(paper + QSize(2 * kMargin, 2 * kMargin));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        if (!m_page)
            return;
        const QRectF paper(kMargin, kMargin, m_page->width * m_scale, m_page->height * m_scale);
        painter.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(paper, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // From here the painter works in page units with its origin at the paper's corner, so
        // renderPage needs neither zoom nor margin.
        painter.translate(paper.topLeft());
        painter.scale(m_scale, m_scale);
        print::renderPage(painter, *m_page);
    }

private:
    const print::Page* m_page = nullptr;
    double m_scale = 1;
};

PPreview::PPreview(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("PPreview"));
    SetCaption(QStringLiteral("Print Report"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    SetKeyPreview(true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ToolPanel"));
    auto* tools = new QHBoxLayout(panel);
    tools->setContentsMargins(6, 4, 6, 4);
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_print = button("PrintButton", QStringLiteral("&Print"));
    m_first = button("FirstPage", QStringLiteral("|<"));
    m_previous = button("PreviousPage", QStringLiteral("<"));
    m_next = button("NextPage", QStringLiteral(">"));
    m_last = button("LastPage", QStringLiteral(">|"));
    for (QPushButton* b : {m_first, m_previous, m_next, m_last})
        b->setFixedWidth(ui::Twips::ToPixelsX(500));
    auto* pageLabel = new QLabel(QStringLiteral("Page:"), panel);
    pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageNumber = new QLabel(panel);
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    auto* ofLabel = new QLabel(QStringLiteral("of"), panel);
    ofLabel->setObjectName(QStringLiteral("lblOf"));
    m_total = new QLabel(panel);
    m_total->setObjectName(QStringLiteral("TotalPageCount"));
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom:"), panel);
    zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoom = new QComboBox(panel);
    m_zoom->setObjectName(QStringLiteral("ZoomList"));
    for (const int zoom : kZooms)
        m_zoom->addItem(QString::number(zoom), zoom);
    // Chosen before the signals are connected; otherwise the change would run ShowPage while the
    // page area does not exist yet.
    m_zoom->setCurrentIndex(m_zoom->findData(kStartZoom));
    zoomLabel->setBuddy(m_zoom);
    auto* orientationLabel = new QLabel(QStringLiteral("O&rientation:"), panel);
    orientationLabel->setObjectName(QStringLiteral("lblOrientation"));
    m_orientation = new QComboBox(panel);
    m_orientation->setObjectName(QStringLiteral("OrientationList"));
    m_orientation->addItem(QStringLiteral("Portrait"));
    m_orientation->addItem(QStringLiteral("Landscape"));
    m_orientation->setCurrentIndex(1);
    orientationLabel->setBuddy(m_orientation);
    m_close = button("CloseButton", QStringLiteral("&Close"));

    tools->addWidget(m_print);
    tools->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_previous, pageLabel, m_pageNumber, ofLabel, m_total,
                                                      m_next, m_last})
        tools->addWidget(w);
    tools->addSpacing(12);
    tools->addWidget(zoomLabel);
    tools->addWidget(m_zoom);
    tools->addWidget(orientationLabel);
    tools->addWidget(m_orientation);
    tools->addStretch(1);
    tools->addWidget(m_close);

    m_building = new QLabel(QStringLiteral("Building report.  Please wait..."), this);
    m_building->setObjectName(QStringLiteral("BuildingLabel"));
    QFont large = m_building->font();
    large.setPointSizeF(13.5);
    m_building->setFont(large);
    QPalette red = m_building->palette();
    red.setColor(QPalette::WindowText, QColor(128, 0, 0));
    m_building->setPalette(red);
    m_building->setAlignment(Qt::AlignCenter);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("PageArea"));
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPage(m_area);
    m_area->setWidget(m_view);
    m_area->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_building, 1);
    layout->addWidget(m_area, 1);

    connect(m_print, &QPushButton::clicked, this, [this] { PrintPages(); });
    connect(m_first, &QPushButton::clicked, this, [this] { ShowPage(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { ShowPage(m_current - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowPage(m_current + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { ShowPage(m_pageCount); });
    // The page number stays the same, so a page already fetched is kept, without a jump to its
    // top, and just rescaled.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { ShowPage(m_current); });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &PPreview::ChooseOrientation);
    connect(m_close, &QPushButton::clicked, this, [this] { UnloadForm(UnloadMode::Code); });
    SetCancelButton(m_close);

    resize(ui::Twips::ToPixels(12000, 9600));
    UpdateControls();
}

PPreview::~PPreview() = default;

void PPreview::SetPages(print::PageSource* pages)
{
    // Forgets the former layout without starting a new one; that waits for the next show, Build or
    // ShowPage. Null leaves no pages.
    m_pages = pages;
    m_built = false;
    m_pageCount = 0;
    m_current = 0;
    m_page = print::Page();
    if (m_pages) {
        const QSignalBlocker block(m_orientation);
        m_orientation->setCurrentIndex(m_pages->orientation() == print::Orientation::Landscape ? 1 : 0);
    }
    UpdateControls();
}

void PPreview::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // The window shows its waiting text first, then lays the pages out.
    if (!m_built)
        QTimer::singleShot(0, this, &PPreview::Build);
}

void PPreview::Build()
{
    if (m_built)
        return;
    // Set before Relayout, whose ShowPage calls Build again; with the flag still false the calls
    // would never end.
    m_built = true;
    Relayout();
}

// The waiting text has to be painted before the page count blocks the GUI thread, hence
// processEvents. User input is excluded, so a click or key waits for the layout instead of
// reentering it.
void PPreview::Relayout()
{
    m_building->show();
    m_area->hide();
    if (isVisible())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    {
        WaitCursor wait;
        m_pageCount = m_pages ? std::max(0, m_pages->pageCount()) : 0;
    }
    // Makes ShowPage(1) see a new number. Were page 1 still current after a change of orientation,
    // its old layout would stay in m_page.
    m_current = 0;
    m_building->hide();
    m_area->show();
    ShowPage(1);
}

// Builds first if need be, then clamps: with 7 pages, PageDown on page 7 asks for 8 and gets 7, so
// nothing is fetched. Without pages the number is 0 and m_page is empty. The source counts from 0.
void PPreview::ShowPage(int number)
{
    Build();
    number = m_pageCount > 0 ? std::clamp(number, 1, m_pageCount) : 0;
    if (number != m_current || number == 0) {
        m_current = number;
        m_page = number > 0 && m_pages ? m_pages->page(number - 1) : print::Page();
        m_area->verticalScrollBar()->setValue(0);
    }
    // Page sizes are in twips, so this is pixels per twip. At 50 per cent and 15 twips to the
    // pixel it is 0.5 / 15, and a page 12240 wide becomes 408 pixels.
    const double scale = Zoom() / 100.0 / ui::Twips::PerPixelX();
    m_view->SetPage(m_current > 0 ? &m_page : nullptr, scale);
    UpdateControls();
}

int PPreview::Zoom() const
{
    return m_zoom->currentData().toInt();
}

// A percentage not in the list is ignored. A change of index reaches ShowPage through the signal,
// so calling this before the first show lays the pages out.
void PPreview::SetZoom(int percent)
{
    const int index = m_zoom->findData(percent);
    if (index >= 0)
        m_zoom->setCurrentIndex(index);
}

// Relayout ends on page 1, so the former page is asked for again and clamped to the new count:
// from page 9 of 12, a layout of 8 pages ends on page 8.
void PPreview::ChooseOrientation(int index)
{
    if (!m_pages || !m_pages->canReorient())
        return;
    const print::Orientation wanted = index == 1 ? print::Orientation::Landscape : print::Orientation::Portrait;
    if (wanted == m_pages->orientation())
        return;
    const int keep = m_current;
    m_pages->setOrientation(wanted);
    // Relayout is called directly, so the flag is set here; otherwise its ShowPage would enter
    // Build and lay out a second time.
    m_built = true;
    Relayout();
    ShowPage(keep);
}

// Call after m_current, m_pageCount or the source changes. On page 3 of 3 the forward buttons are
// off; without pages both numbers are 0, so all four are off.
void PPreview::UpdateControls()
{
    m_pageNumber->setText(QString::number(m_current));
    m_total->setText(QString::number(m_pageCount));
    m_first->setEnabled(m_current > 1);
    m_previous->setEnabled(m_current > 1);
    m_next->setEnabled(m_current < m_pageCount);
    m_last->setEnabled(m_current < m_pageCount);
    m_print->setEnabled(m_pageCount > 0);
    m_orientation->setEnabled(m_pages && m_pages->canReorient());
}

// Builds first, so it works on a window not yet shown. No pages or a cancelled file choice return
// false without a message; the wait cursor's scope ends before the failure message opens.
bool PPreview::PrintPages()
{
    Build();
    if (!m_pages || m_pageCount == 0)
        return false;
    if (!CommonDialog::ChoosePrintFile(this, Caption()))
        return false;
    QString error;
    bool done = false;
    {
        WaitCursor wait;
        done = print::sendToPrinter(*m_pages, CommonDialog::DefaultPrinter(), &error);
    }
    if (!done)
        Msg::Show(this, error.isEmpty() ? QStringLiteral("Unable to print the report.") : error, Msg::Buttons::Ok,
                  Msg::Icon::Exclamation, Caption());
    return done;
}

// Sets consumed just for the four paging keys; combinations with Alt or Ctrl pass through. Shift
// is not tested, so Shift+PageDown turns the page too.
void PPreview::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed)
{
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier))
        return;
    switch (key) {
    case Qt::Key_PageDown:
        ShowPage(m_current + 1);
        break;
    case Qt::Key_PageUp:
        ShowPage(m_current - 1);
        break;
    case Qt::Key_Home:
        ShowPage(1);
        break;
    case Qt::Key_End:
        ShowPage(m_pageCount);
        break;
    default:
        return;
    }
    consumed = true;
}

// The preview holds a pointer to pages, which must last until ShowModal returns; the overload
// below keeps its DocumentPages on the stack for that time.
void showPreview(print::PageSource& pages, QWidget* parent, const QString& title)
{
    PPreview preview(parent);
    if (!title.isEmpty())
        preview.SetCaption(title);
    preview.SetPages(&pages);
    preview.ShowModal();
}

void showPreview(const print::Document& document, QWidget* parent, const QString& title)
{
    print::DocumentPages pages(document);
    showPreview(pages, parent, title);
}

} // namespace ui
