/*
 * Lays a grid above a shallow data control and keeps the two fitted to the window. The constructor
 * wires the grid to the data control and gives that a default record source; Load then centres the
 * form and has it bound. All geometry is worked out in FitGrid, which loading, resizing and mouse
 * movement each call.
 */
#include "common/ShowList.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Twips.h"

#include <QEvent>

namespace orvane {

namespace {
constexpr double kDataHeight = 330;   // twips
}

ShowList::ShowList(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("ShowList"));
    SetCaption(QStringLiteral("Display Table List"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    SetKeyPreview(true);
    setMouseTracking(true);

    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetReadOnly(true);
    m_data->SetRecordSource(QStringLiteral("Completed_Requests"));
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(false);
    m_grid->setMouseTracking(true);
    m_grid->viewport()->setMouseTracking(true);
    // Moves over the grid's rows go to its viewport, not to the form, so the form filters them to
    // reach FitGrid from there too.
    m_grid->viewport()->installEventFilter(this);
    resize(ui::Twips::ToPixels(9000, 4800));
}

void ShowList::Load()
{
    CentreForm(*this);
    if (m_binder)
        m_binder(*this);
    else
        BindFormToTable(*this);
    FitGrid();
}

void ShowList::FitGrid()
{
    const double width = ui::Twips::FromPixelsX(this->width());
    // In a window 4800 twips high the data control starts at 4800 - 330 = 4470. The grid then ends
    // at the control's pixel position, so rounding leaves no gap.
    const double dataTop = ui::Twips::FromPixelsY(height()) - kDataHeight;
    m_data->setGeometry(ui::Twips::ToPixelsRect(0, dataTop, width, kDataHeight));
    m_grid->setGeometry(0, 0, this->width(), m_data->y());
}

void ShowList::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    FitGrid();
}

void ShowList::mouseMoveEvent(QMouseEvent* event)
{
    ui::Form::mouseMoveEvent(event);
    FitGrid();
}

bool ShowList::eventFilter(QObject* watched, QEvent* event)
{
    if (m_data && m_grid && event->type() == QEvent::MouseMove)
        FitGrid();
    return ui::Form::eventFilter(watched, event);
}

void ShowList::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        UnloadForm();
    }
}

} // namespace orvane
