/*
 * Asks for one of four destinations and hands the answer back through the session rather than as a
 * return value. Either button writes DialogValues[1] and then unloads the form, so the caller has
 * to read that entry before something else writes to it.
 */
#include "common/MsgDest.h"

#include "common/CentreForm.h"
#include "common/Session.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

MsgDest::MsgDest(QWidget* parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("MsgDest"));
    SetCaption(QStringLiteral("Select Message Destination"));
    SetDeleteOnUnload(true);
    // Fixed border, no control box, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    const char* captions[] = {"&User who reported the service request", "&Person who has been allocated the request",
                              "People on the &escalation list", "Other &destination"};
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    // The index i serves as button id, as the number in the object name, as the place in m_options
    // and, in OkClicked, as the result. Reordering the captions therefore changes what the caller
    // reads.
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QLatin1String(captions[i]), this);
        option->setObjectName(QStringLiteral("SendOption(%1)").arg(i));
        group->addButton(option, i);
        layout->addWidget(option);
        m_options[size_t(i)] = option;
    }
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okf"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &MsgDest::OkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &MsgDest::CancelClicked);
    SetCancelButton(m_cancel);
    SetDefaultButton(m_ok);
}

void MsgDest::Load()
{
    CentreForm(*this);
}

void MsgDest::OkClicked()
{
    // Stays empty when no option is checked, as none is preselected. With the third option checked
    // it becomes "2".
    QString result;
    for (int i = 0; i < 4; ++i) {
        if (m_options[size_t(i)]->isChecked())
            result = QString::number(i);
    }
    session().DialogValues[1] = result;
    UnloadForm();
}

void MsgDest::CancelClicked()
{
    // Clearing keeps a value left by an earlier dialog from being taken for a choice.
    session().DialogValues[1].clear();
    UnloadForm();
}

} // namespace orvane
