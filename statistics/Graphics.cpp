/*
 * Shows the handed-over table as a chart in a scrolling window and sends it to the clipboard or
 * the printer. Load takes the title and footnote texts from chartHandOver() into m_settings.
 * Redraw, the path shared by loading, activating and changed settings, fetches the values,
 * rebuilds the chart and styles the footnote before ArrangeChart sizes it all. Copying and
 * printing both start from Picture, so they give what the last Redraw laid out.
 */
#include "statistics/Graphics.h"

#include "common/CentreForm.h"
#include "print/Printer.h"
#include "statistics/AppDatabase.h"
#include "statistics/Options.h"
#include "ui/CommonDialog.h"
#include "ui/Modal.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace stats {

Graphics::Graphics(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Graphics"));
    SetCaption(QStringLiteral("Orvane 3.3 Chart"));
    setWindowFlags(Qt::Window);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);

    m_menu = new QMenuBar(this);
    QMenu* file = m_menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("filemenu"));
    auto add = [this](QMenu* menu, const char* name, const char* text, void (Graphics::*slot)()) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(file, "selectcopy", "&Copy to Clipboard...", &Graphics::CopyToClipboard);
    file->addSeparator();
    add(file, "selectprint", "&Print", &Graphics::PrintChart);
    add(file, "selectprintsetup", "Printer Se&tup", &Graphics::PrinterSetup);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("selectexit"));
    connect(exit, &QAction::triggered, this, [this] { UnloadForm(); });
    QAction* options = m_menu->addAction(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("optionsmenu"));
    connect(options, &QAction::triggered, this, &Graphics::ShowOptions);

    m_viewPort = new QScrollArea(this);
    m_viewPort->setObjectName(QStringLiteral("vsViewPort1"));
    // The scroll area must not resize the picture: ArrangeChart sets its size from the settings,
    // and the area scrolls over whatever does not fit.
    m_viewPort->setWidgetResizable(false);
    m_picture = new QWidget;
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setAutoFillBackground(true);
    m_picture->setPalette(p);
    m_chart = new QChart;
    // Chart view and footnote are both children of m_picture, so that one grab of it in Picture
    // holds the two together.
    m_view = new QChartView(m_chart, m_picture);
    m_view->setObjectName(QStringLiteral("MSChart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_footnote = new QLabel(m_picture);
    m_footnote->setObjectName(QStringLiteral("Footnote"));
    m_footnote->setWordWrap(true);
    m_viewPort->setWidget(m_picture);
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("StatusLine"));
    m_statusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->setMenuBar(m_menu);
    box->addWidget(m_viewPort, 1);
    box->addWidget(m_statusLine);

    // Only the style is set here, once; Load fills in the texts. Styles changed later in the
    // dialog therefore last as long as the window object.
    ChartTextItem& title = m_settings.texts[TitleText];
    title.fontName = QStringLiteral("Arial");
    title.fontSize = 11;
    title.bold = true;
    ChartTextItem& footnote = m_settings.texts[FootnoteText];
    footnote.fontName = QStringLiteral("Arial");
    footnote.fontSize = 9;
    footnote.horzAlignment = 0;
    setWindowState(Qt::WindowMaximized);
    resize(ui::Twips::ToPixels(m_settings.widthTwips + 600, m_settings.heightTwips + 1500));
}

Graphics::~Graphics() = default;

void Graphics::Load()
{
    orvane::CentreForm(*this);
    // Maximised also where no window manager does it.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // Taken on loading and not in Redraw, because Redraw would otherwise undo a title or footnote
    // that was edited in the dialog.
    m_settings.texts[TitleText].text = chartHandOver().title;
    m_settings.texts[FootnoteText].text = chartHandOver().footnote;
    Redraw();
}

// Fetches the values again, so a table handed over while the window was open shows on its next
// activation; title and footnote texts stay as they are.
void Graphics::Activate()
{
    Redraw();
}

void Graphics::Redraw()
{
    m_table = chartHandOver().values;
    BuildChart(*m_chart, m_table, m_settings);
    const ChartTextItem& note = m_settings.texts[FootnoteText];
    m_footnote->setText(note.text);
    // QFont needs a point size above 0, while the dialog stores 0 for a size that is not a number.
    QFont f(note.fontName, std::max(1, note.fontSize));
    f.setBold(note.bold);
    f.setItalic(note.italic);
    f.setUnderline(note.underline);
    m_footnote->setFont(f);
    QPalette lp = m_footnote->palette();
    lp.setColor(QPalette::WindowText, note.colour);
    m_footnote->setPalette(lp);
    // Indexed by the dialog's horizontal alignment list: Left, Right, Centre, Fill, Flush. Flush,
    // entry 4, is drawn like Left, and the clamp below keeps other numbers inside the table.
    static const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify,
                                          Qt::AlignLeft};
    m_footnote->setAlignment(align[std::clamp(note.horzAlignment, 0, 4)] | Qt::AlignTop);
    // Last, since the height of the footnote depends on the text and font set above.
    ArrangeChart();
}

void Graphics::ArrangeChart()
{
    const QSize size = ui::Twips::ToPixels(m_settings.widthTwips, m_settings.heightTwips);
    // Height of the wrapped footnote at the width it will get, 4 pixels of margin on each side,
    // measured in a rectangle tall enough not to limit it. A text 30 pixels high takes 38; an
    // empty one takes 0, so the picture ends with the chart.
    const int noteHeight = m_footnote->text().isEmpty()
                               ? 0
                               : m_footnote->fontMetrics()
                                         .boundingRect(QRect(0, 0, size.width() - 8, 100000), Qt::TextWordWrap,
                                                       m_footnote->text())
                                         .height()
                                     + 8;
    m_picture->resize(size.width(), size.height() + noteHeight);
    m_view->setGeometry(0, 0, size.width(), size.height());
    m_footnote->setGeometry(4, size.height(), size.width() - 8, noteHeight);
}

// Replaces the settings as a whole, so a caller that wants to change one part starts from a copy
// of Settings().
void Graphics::ApplySettings(const ChartSettings& settings)
{
    m_settings = settings;
    Redraw();
}

QImage Graphics::Picture() const
{
    return m_picture->grab().toImage();
}

void Graphics::CopyToClipboard()
{
    // The picture alone: no text of the data goes with it.
    auto* data = new QMimeData;
    data->setImageData(Picture());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// A point is 20 twips, so a printable width of 500 points gives 10000. The margins are left out,
// and the page size is the one the shared default printer has at the time of the call.
QSizeF Graphics::PrinterPage()
{
    QPrinter& printer = ui::CommonDialog::DefaultPrinter();
    const QRectF page = printer.pageLayout().paintRect(QPageLayout::Point);
    return {page.width() * 20.0, page.height() * 20.0};
}

void Graphics::PrinterSetup()
{
    ui::CommonDialog::PrinterSetup(this);
}

void Graphics::PrintChart()
{
    QPrinter& printer = ui::CommonDialog::DefaultPrinter();
    const bool noPrinter = !print::currentPrinter();
    if (noPrinter) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFallbackFile(QStringLiteral("chart.pdf")));
    }
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, 1);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (ui::Modal::Exec(&dialog) != QDialog::Accepted)
        return;
    // Set after the dialog, which may have changed the page size, and before PrinterPage, which
    // measures the same printer.
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QImage picture = Picture();
    const QSizeF page = PrinterPage();
    const QSizeF pictureTwips(ui::Twips::FromPixelsX(picture.width()), ui::Twips::FromPixelsY(picture.height()));
    QSizeF printed(std::min(pictureTwips.width(), page.width()), std::min(pictureTwips.height(), page.height()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        ui::Msg::Warn(this, QStringLiteral("Unable to print the chart."), QStringLiteral("Print"));
        return;
    }
    // Twips to the printer's device units.
    const double scale = printer.resolution() / 1440.0;
    // At 600 dots per inch, 1440 twips become 600 units.
    painter.drawImage(QRectF(0, 0, printed.width() * scale, printed.height() * scale), picture);
    painter.end();
    if (noPrinter)
        ui::Msg::Show(this, QStringLiteral("No printer is installed.  The print was saved as: ") + printer.outputFileName(),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Information, QStringLiteral("Print"));
}

void Graphics::ShowOptions()
{
    Options dialog(*this);
    dialog.ShowModal();
    Redraw();
}

} // namespace stats
