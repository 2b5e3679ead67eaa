/*
 * Builds the main window and ties its menu items and buttons to five modal windows. One table,
 * kFunctions, supplies both the Functions menu and the tool strip, and both pass the row's index
 * to RunFunction. The first activation opens the databases and sets m_opened, which RunFunction
 * and Activate test before they do anything. Unloading closes the connections and clears the flag.
 */
#include "chargeback/ChargeBacks.h"

#include "chargeback/Billing.h"
#include "chargeback/ChargeBackRun.h"
#include "chargeback/RateWindows.h"
#include "chargeback/ReportDialogs.h"
#include "common/CentreForm.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace chargeback {

namespace {

struct Function {
    const char* item;
    const char* caption;
    const char* tip;
    QStyle::StandardPixmap picture;
};

// The position in this table is the index that RunFunction switches on, so a reordered or added
// row needs the same change there, in the two loops and in the button array.
constexpr Function kFunctions[] = {
    {"selectchargerates", "Manage &Charge Rates...", "Manage Charge Rates", QStyle::SP_FileDialogDetailedView},
    {"selectpersonnelrates", "Manage &Personnel Rates...", "Manage Personnel Rates", QStyle::SP_DirHomeIcon},
    {"selectbilling", "Run &Billing Process...", "Run Billing Process", QStyle::SP_BrowserReload},
    {"selectbreporting", "Billing &Reports...", "Billing Reports", QStyle::SP_FileDialogContentsView},
    {"selectsreporting", "&Service Level Reporting...", "Service Level Reporting", QStyle::SP_DialogApplyButton},
};

// The object name is what Item finds the action by later.
QAction* AddItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

ChargeBacks::ChargeBacks(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("ChargeBacks"));
    SetCaption(QStringLiteral("Orvane 3.3 Charge Back Accounting"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    m_menus = new QMenuBar(this);
    m_menus->setObjectName(QStringLiteral("Menus"));
    QMenu* file = m_menus->addMenu(QStringLiteral("&File"));
    QAction* exit = AddItem(file, "selectexit", "E&xit Module");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exit, &QAction::triggered, this, [this] { UnloadForm(ui::UnloadMode::Code); });

    QMenu* functions = m_menus->addMenu(QStringLiteral("F&unctions"));
    for (int i = 0; i < 5; ++i) {
        // Sets the billing process, index 2, between two separators.
        if (i == 2 || i == 3)
            functions->addSeparator();
        QAction* item = AddItem(functions, kFunctions[i].item, kFunctions[i].caption);
        connect(item, &QAction::triggered, this, [this, i] { RunFunction(i); });
    }

    QMenu* help = m_menus->addMenu(QStringLiteral("&Help"));
    AddItem(help, "selecthelpcontents", "Contents");
    AddItem(help, "selecthelpsearch", "&Search For...");
    help->addSeparator();
    connect(AddItem(help, "selectabout", "&About..."), &QAction::triggered, this, &ChargeBacks::ShowAbout);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(4, 4, 4, 4);
    strip->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SSCommand1(%1)").arg(i));
        // Keeps the function's index on the button itself, beside the one in its name.
        button->setProperty("index", i);
        button->setIcon(style()->standardIcon(kFunctions[i].picture));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QString::fromUtf8(kFunctions[i].tip));
        button->setAutoRaise(false);
        connect(button, &QToolButton::clicked, this, [this, i] { RunFunction(i); });
        strip->addWidget(button);
        m_buttons[size_t(i)] = button;
    }

    // Takes the focus at every activation, so no button shows a focus frame.
    m_picture = new QWidget(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setFocusPolicy(Qt::StrongFocus);
    m_picture->setFixedSize(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menus);
    layout->addLayout(strip);
    layout->addWidget(m_picture);
    // The window takes its size from the layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ChargeBacks::~ChargeBacks() = default;

QAction* ChargeBacks::Item(const QString& name) const
{
    // Searches the menu bar's descendants, so items inside the menus are found as well; an unknown
    // name gives nullptr.
    return m_menus->findChild<QAction*>(name);
}

void ChargeBacks::Load()
{
    orvane::CentreForm(*this);
}

void ChargeBacks::FirstActivate()
{
    // Runs here and not in the constructor, so that an error message has this window as its
    // parent.
    m_opened = OpenChargeBackDatabases(this);
    if (!m_opened) {
        // Closes first, because the charge database may be open although the shared one failed.
        CloseChargeBackDatabases();
        UnloadForm(ui::UnloadMode::Code);
        // Queued with a zero timer, so the quit takes effect when control is back in the event
        // loop and this activation has finished.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

void ChargeBacks::Activate()
{
    if (m_opened)
        m_picture->setFocus();
}

void ChargeBacks::Unload(bool&)
{
    // Also fits a window whose databases did not open: connections that are null are skipped.
    CloseChargeBackDatabases();
    m_opened = false;
}

void ChargeBacks::RunFunction(int index)
{
    // Without open databases the function windows would have no connections to work on, so the
    // call does nothing.
    if (!m_opened)
        return;
    switch (index) {
    // Each window lives on the stack for the length of its modal showing and is destroyed before
    // the focus moves on.
    case 0: {
        ChargeRates window(this);
        window.ShowModal();
        break;
    }
    case 1: {
        PersonnelCharges window(this);
        window.ShowModal();
        break;
    }
    case 2: {
        Billing window(this);
        window.ShowModal();
        break;
    }
    case 3: {
        ReportB window(this);
        window.ShowModal();
        break;
    }
    case 4: {
        ReportS window(this);
        window.ShowModal();
        break;
    }
    default: break;
    }
    // Takes the focus off the button that was clicked, so it shows no frame.
    m_picture->setFocus();
}

void ChargeBacks::ShowAbout()
{
    ui::Msg::Show(this,
                  QStringLiteral("Orvane 3.3 Charge Back Accounting Module\n\n"
                                 "Rate tables, billing runs, reviews and reports for the support departments."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::None, QStringLiteral("About Charge Back Accounting"));
}

} // namespace chargeback
