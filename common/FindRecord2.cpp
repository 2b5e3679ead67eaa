/*
 * Builds a small dialog with an icon beside two stacked buttons and turns a press into a tag. The
 * constructor creates the widgets as children of the form, so Qt deletes them with it, and wires
 * both clicks; Load() only places the window.
 */
#include "common/FindRecord2.h"

#include "common/CentreForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

FindRecord2::FindRecord2(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("FindRecord2"));
    SetCaption(QStringLiteral("Find Record"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    m_next = new QPushButton(QStringLiteral("Find &Next"), this);
    m_next->setObjectName(QStringLiteral("nextf"));
    m_next->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Close"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addLayout(buttons);

    SetDefaultButton(m_next, m_cancel);
    SetCancelButton(m_cancel);

    // The tag is set before hide(), so code that resumes once the dialog is hidden already finds
    // the answer there.
    connect(m_next, &QPushButton::clicked, this, [this] {
        SetTag(QStringLiteral("Next"));
        hide();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        SetTag(QString());
        hide();
    });
}

void FindRecord2::Load()
{
    CentreForm(*this);
}

} // namespace orvane
