/*
 * Shows the rows of a data source in a read-only grid and hands back the first column of one row
 * through the form's tag. The tag works both ways: on entry it names a saved grid layout, which
 * Activate loads, and on exit it holds the answer. Choosing and cancelling only hide the window,
 * so the caller can still read the tag. Sizing is split in two: resizeEvent sets a flag, and a
 * half-second timer started by Load runs LayOut when it finds the flag set.
 */
#include "common/SelList.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/GridLayout.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QPushButton>
#include <QTimer>

namespace orvane {

namespace {
constexpr double kDataHeight = 330;   // twips
constexpr double kPanelHeight = 60;
}

SelList::SelList(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("SelList"));
    SetCaption(QStringLiteral("Select Record from List"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);

    // The grid comes first in the focus chain: the list opens with the
    // focus on its rows, not on the record arrows.
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("SSPanel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(false);
    m_select = new QPushButton(QStringLiteral("&Select"), this);
    m_select->setObjectName(QStringLiteral("Selectf"));
    m_select->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(500);
    resize(ui::Twips::ToPixels(7200, 4800));

    SetDefaultButton(m_select, m_cancel);
    SetCancelButton(m_cancel);

    connect(m_select, &QPushButton::clicked, this, &SelList::SelectRow);
    connect(m_cancel, &QPushButton::clicked, this, &SelList::CancelList);
    // The row number is dropped because SelectRow reads the record set's current record.
    connect(m_grid, &ui::Grid::RowDoubleClicked, this, [this](int) { SelectRow(); });
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_layoutNeeded)
            LayOut();
    });
}

void SelList::Load()
{
    CentreForm(*this);
    BindFormToTable(*this);
    m_grid->setGeometry(0, 0, width(), height());
    LayOut();
    m_timer->start();
}

// Dragging the window edge can bring many resize events; they are merged into one LayOut at the
// next timer tick.
void SelList::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    m_layoutNeeded = true;
}

void SelList::LayOut()
{
    const double width = ui::Twips::FromPixelsX(this->width());
    const double height = ui::Twips::FromPixelsY(this->height());
    // Data control along the bottom, the thin panel above it.
    const double dataTop = height - kDataHeight;
    m_data->setGeometry(ui::Twips::ToPixelsRect(0, dataTop, width, kDataHeight));
    const double panelTop = dataTop - kPanelHeight;
    m_panel->setGeometry(ui::Twips::ToPixelsRect(0, panelTop, width, kPanelHeight));
    const double buttonHeight = ui::Twips::FromPixelsY(m_select->sizeHint().height());
    const double top = panelTop - buttonHeight;
    // At a width of 7200 twips Select spans 4200 to 5625 and Cancel 5655 to 7080, which leaves 30
    // between them and 120 at the right edge.
    m_select->setGeometry(ui::Twips::ToPixelsRect(width - 3000, top, 1425, buttonHeight));
    m_cancel->setGeometry(ui::Twips::ToPixelsRect(width - 1545, top, 1425, buttonHeight));
    m_grid->setGeometry(ui::Twips::ToPixelsRect(0, 0, width, std::max(0.0, top - 60)));
    m_layoutNeeded = false;
}

void SelList::Activate()
{
    db::Recordset* rows = m_data->Recordset();
    bool any = false;
    try {
        // Both flags together mean an empty set; one alone only means that the position is off an
        // end, which is mended below.
        any = rows && !(rows->AtBOF() && rows->AtEOF());
    } catch (const db::Error&) {
    }
    if (any) {
        if (!Tag().isEmpty())
            LoadGridLayout(*m_grid, Tag());
        // Down and Enter work on the list at once: the first row is the
        // current one.
        try {
            if (rows->AtBOF() || rows->AtEOF())
                m_data->MoveFirst();
        } catch (const db::Error&) {
        }
        // An invalid index reports column -1, which max turns into 0. A model without rows gives
        // an invalid index here, and then nothing is selected.
        const QModelIndex first = m_grid->model()->index(0, std::max(0, m_grid->currentIndex().column()));
        if (!m_grid->currentIndex().isValid() && first.isValid())
            m_grid->setCurrentIndex(first);
        return;
    }
    ui::Msg::Warn(this, QStringLiteral("Unable to find any records to display."), QStringLiteral("Show List"));
    SetTag(QString());
    hide();
}

void SelList::SelectRow()
{
    // Stays empty when no row is current or the read fails, so the caller sees the same as after
    // Cancel.
    QString first;
    try {
        if (db::Recordset* rows = m_data->Recordset(); rows && !rows->AtBOF() && !rows->AtEOF())
            first = rows->Text(0);
    } catch (const db::Error&) {
    }
    SetTag(first);
    hide();
}

void SelList::CancelList()
{
    SetTag(QString());
    hide();
}

// SelectRow and CancelList hide the window first, so the isVisible test keeps a later close from
// wiping their answer.
void SelList::QueryUnload(bool&, ui::UnloadMode mode)
{
    // Closed without a choice: the tag still names the layout section.
    if (mode == ui::UnloadMode::ControlMenu && isVisible())
        SetTag(QString());
}

} // namespace orvane
