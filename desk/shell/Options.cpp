/*
 * Builds a six-page dialog, fills it from the settings held in memory and writes the choices back
 * as ini keys. The constructor only creates and wires the widgets; Load sizes the dialog and fills
 * the template list, and Activate then copies the current values into the controls. The survey
 * settings are read separately, one from the ini file and one through GetSurveyRequired. Saving
 * ends by reloading the settings, so that the running program works with what was just written.
 * Numbers become check states and check states become numbers in two helpers that must agree on 0,
 * 1 and 2.
 */
#include "desk/shell/Options.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "common/LoginSession.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "common/SurveyOption.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace orvane {

namespace {

// The partial state is tested first because isChecked() is also true for a partially checked box,
// which would then be saved as 1. The results are 0 for clear, 1 for ticked and 2 for partial, the
// reverse of setValue in ShowOptions.
QString Flag(const QCheckBox* box)
{
    return QString::number(box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0);
}

} // namespace

// The page must already have a layout, since the box is added through page->layout(). The page
// owns the box; the returned pointer is only for access.
QCheckBox* Options::AddCheck(QWidget* page, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), page);
    box->setObjectName(QString::fromLatin1(name));
    page->layout()->addWidget(box);
    return box;
}

Options::Options(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Options"));
    SetCaption(QStringLiteral("Set Orvane Options"));
    // CustomizeWindowHint with only the title hint leaves out the close button, so the dialog is
    // left through Save or Cancel, or through their keys in KeyDown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetKeyPreview(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // All six pages' tabs in view: the dialog grows to fit them.
    m_tabs->setUsesScrollButtons(false);
    // Each page gets its vertical layout here, before any box is added, which is what AddCheck
    // relies on. The top alignment keeps short pages from spreading their boxes over the full
    // height.
    auto newPage = [this](const QString& caption) {
        auto* page = new QWidget(m_tabs);
        auto* layout = new QVBoxLayout(page);
        layout->setAlignment(Qt::AlignTop);
        m_tabs->addTab(page, caption);
        return page;
    };

    QWidget* user = newPage(QStringLiteral("User"));
    auto* userGrid = new QGridLayout;
    // layout() returns a plain QLayout, which has no addLayout; the cast holds because newPage
    // gives every page a QVBoxLayout.
    static_cast<QVBoxLayout*>(user->layout())->addLayout(userGrid);
    m_user = new QLineEdit(user);
    m_user->setObjectName(QStringLiteral("OVWSUser"));
    m_user->setMaxLength(20);
    m_dbLocation = new QLabel(user);
    m_dbLocation->setObjectName(QStringLiteral("DBLocation"));
    m_dbLocation->setFrameShape(QFrame::Box);
    userGrid->addWidget(new QLabel(QStringLiteral("User Id"), user), 0, 0);
    userGrid->addWidget(m_user, 0, 1);
    userGrid->addWidget(new QLabel(QStringLiteral("DB Location"), user), 1, 0);
    userGrid->addWidget(m_dbLocation, 1, 1);

    QWidget* mail = newPage(QStringLiteral("Electronic Mail"));
    auto* mailPanel = new QGroupBox(mail);
    auto* mailTypes = new QVBoxLayout(mailPanel);
    const char* mailCaptions[] = {"MAPI Mail", "VIM Mail", "No EMail Facilities"};
    // The buttons share one parent, so Qt lets only one be on at a time. Their positions carry
    // meaning: ShowOptions and SaveClicked both take 0 as MAPI, 1 as VIM and 2 as neither.
    for (int i = 0; i < 3; ++i) {
        m_mailType[i] = new QRadioButton(QString::fromLatin1(mailCaptions[i]), mailPanel);
        m_mailType[i]->setObjectName(QStringLiteral("EMailType(%1)").arg(i));
        mailTypes->addWidget(m_mailType[i]);
    }
    mail->layout()->addWidget(mailPanel);
    m_shortMail = AddCheck(mail, "ShortMail", "Send Short Notification Messages");
    m_sendActivity = AddCheck(mail, "SendActivity", "Send Activity Details on Notification");
    m_previewApp = AddCheck(mail, "PreviewMailApp", "Preview Mail Messages in Orvane Application");
    m_previewMail = AddCheck(mail, "PreviewMailMail", "Preview Mail Messages in Mail System");
    m_autoRespond = AddCheck(mail, "AutoRespondMsg", "Send User Notification Message upon Response");

    QWidget* application = newPage(QStringLiteral("Application"));
    m_hideToolBar = AddCheck(application, "HideTBar", "Hide Main &Toolbar at Startup?");
    m_lookupForms = AddCheck(application, "LookupFormsFlag", "Show Lookup Tables as Forms?");
    m_dividers = AddCheck(application, "ShowDividerLines", "Show Row Dividers in Listings?");

    QWidget* helpDesk = newPage(QStringLiteral("Help Desk"));
    auto* templateLabel = new QLabel(QStringLiteral("Default &Template for New Requests:"), helpDesk);
    helpDesk->layout()->addWidget(templateLabel);
    m_templates = new QComboBox(helpDesk);
    m_templates->setObjectName(QStringLiteral("TemplateList"));
    // Being editable, the box can show and save a template name that is not in its list.
    m_templates->setEditable(true);
    templateLabel->setBuddy(m_templates);
    helpDesk->layout()->addWidget(m_templates);
    auto* helpDeskPrint = new QGroupBox(QStringLiteral("Print Options"), helpDesk);
    // The group box needs its layout before AddCheck is called on it; the other two Print Options
    // groups follow the same order.
    helpDeskPrint->setLayout(new QVBoxLayout);
    helpDesk->layout()->addWidget(helpDeskPrint);
    m_showActivities = AddCheck(helpDeskPrint, "ShowActivities", "Show Activity List");
    m_loadRequestList = AddCheck(helpDesk, "LoadRequestList", "Automatically load O/S request list at program startup");
    m_contactTab = AddCheck(helpDesk, "SelectContactTab", "Automatically select Contact tab when logging new request");
    m_blankDates = AddCheck(helpDesk, "BlankActivityDates", "Leave activity date/times empty when entering new activities");
    m_surveyOption = AddCheck(helpDesk, "SurveyOption", "Include User Satisfaction Survey option on toolbar");
    m_mandatorySurvey = AddCheck(helpDesk, "MandatorySurvey", "Survey must be completed before request can be closed");

    QWidget* inventory = newPage(QStringLiteral("Inventory"));
    auto* itemPrint = new QGroupBox(QStringLiteral("Print Options"), inventory);
    itemPrint->setLayout(new QVBoxLayout);
    inventory->layout()->addWidget(itemPrint);
    const char* itemCaptions[] = {"Show Item Connections", "Show Sub-Items", "Show History", "Show Current"};
    // The order of the captions must match itemKeys in SaveClicked and slots 1 to 4 of
    // InventoryPrintOptions; moving one alone would save a choice under another option's key.
    for (int i = 0; i < 4; ++i) {
        m_itemPrint[i] = AddCheck(itemPrint, "ItemPrintOption", itemCaptions[i]);
        // AddCheck has just given all four boxes the same object name, so each is renamed with its
        // index, from ItemPrintOption(0) to ItemPrintOption(3).
        m_itemPrint[i]->setObjectName(QStringLiteral("ItemPrintOption(%1)").arg(i));
    }

    QWidget* purchasing = newPage(QStringLiteral("Purchasing"));
    auto* budgetPrint = new QGroupBox(QStringLiteral("Print Options"), purchasing);
    budgetPrint->setLayout(new QVBoxLayout);
    purchasing->layout()->addWidget(budgetPrint);
    m_requisBudgets = AddCheck(budgetPrint, "RequisBudgetItems", "Show Budget Items for Requisition");
    m_orderBudgets = AddCheck(budgetPrint, "OrderBudgetItems", "Show Budget Items for Purchase Order");

    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("savef"));
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // toggled also fires when code changes a box, not only on a user's click, so the rule between
    // the two previews holds while ShowOptions fills them as well.
    connect(m_previewApp, &QCheckBox::toggled, this, [this] { PreviewClicked(m_previewApp, m_previewMail); });
    connect(m_previewMail, &QCheckBox::toggled, this, [this] { PreviewClicked(m_previewMail, m_previewApp); });
    connect(m_save, &QPushButton::clicked, this, &Options::SaveClicked);
    SetDefaultButton(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &Options::CancelClicked);
}

void Options::Load()
{
    // The size has to be settled before the dialog is centred by it.
    adjustSize();
    CentreForm(*this);
    LoadTemplateList();
}

void Options::LoadTemplateList()
{
    LoadDropDown(QStringLiteral("Templates"), *m_templates);
    // Filling the list may leave an entry selected; clearing both the index and the text makes
    // sure that no template is shown unless ShowOptions sets one.
    m_templates->setCurrentIndex(-1);
    m_templates->setEditText(QString());
}

void Options::Activate()
{
    ShowOptions();
}

// Clearing the other box fires its own toggled signal and calls this again with the roles swapped.
// That second call finds its clicked box clear and does nothing, so the exchange ends there.
void Options::PreviewClicked(QCheckBox* clicked, QCheckBox* other)
{
    if (clicked->isChecked() && other->isChecked())
        other->setChecked(false);
}

void Options::ShowOptions()
{
    const Session& s = session();
    const DeskSettings& d = deskSettings();
    m_dbLocation->setText(s.DatabasePath);
    m_user->setText(s.LoginUserId);
    // Any MailType other than the two names selects the third button, so one of the three is
    // always on after this.
    m_mailType[d.MailType == QLatin1String("MAPI") ? 0 : d.MailType == QLatin1String("VIM") ? 1 : 2]->setChecked(true);

    // In this order: ticking a box by program counts as a click, so with
    // both previews set only the mail system's stays ticked.
    m_sendActivity->setChecked(d.IncludeActivity != 0);
    m_previewApp->setChecked(d.ApplicationPreview != 0);
    m_previewMail->setChecked(d.MailPreview != 0);
    m_shortMail->setChecked(d.ShortMessage != 0);
    m_autoRespond->setChecked(d.AutoRespondMsg != 0);
    m_hideToolBar->setChecked(d.HideToolBar != 0);
    m_lookupForms->setChecked(d.LookupForms != 0);

    // Keeps a stored 2, or any other number besides 0 and 1, visible as the partial state instead
    // of turning it into a plain tick. Flag then saves that state as 2.
    auto setValue = [](QCheckBox* box, int value) {
        box->setCheckState(value == 1 ? Qt::Checked : value == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    };
    setValue(m_dividers, d.ShowDividers);
    setValue(m_showActivities, d.HelpDeskPrintOptions[1]);
    setValue(m_loadRequestList, d.AutoLoadRequestList);
    setValue(m_contactTab, d.AutoSelectContactTab);
    setValue(m_blankDates, d.ClearActivityDates);
    // These option arrays are read from slot 1, so box 0 takes slot 1 and box 3 takes slot 4.
    for (int i = 0; i < 4; ++i)
        setValue(m_itemPrint[i], d.InventoryPrintOptions[i + 1]);
    setValue(m_requisBudgets, d.PurchasingPrintOptions[1]);
    setValue(m_orderBudgets, d.PurchasingPrintOptions[2]);

    // With no default template the text stays as LoadTemplateList left it, so that method has to
    // run first.
    if (!d.DefaultTemplate.isEmpty())
        m_templates->setEditText(d.DefaultTemplate);

    // This key is read straight from the ini file, not from the desk settings. The absolute value
    // lets a stored -1 count as 1 and show as ticked; without it setValue would show the partial
    // state.
    const int survey = IniLeadingNumber(ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("UserSurvey"), QStringLiteral("N")));
    setValue(m_surveyOption, std::abs(survey));
    // The database rule uses -1 for true, and SaveClicked writes -1 or 0 to match. The box is set
    // for every user, even where it is hidden below, because the warning in SaveClicked reads it.
    m_mandatorySurvey->setChecked(GetSurveyRequired() == -1);
    // A continued session has no administration right, whatever the account.
    const bool admin = HasAdminRight()
        && LookupFieldValue(QStringLiteral("System_Users"), s.LoginUserId, 3) == QLatin1String("True");
    // Kept for SaveClicked, which could not ask the box itself: isVisible() is also false while
    // another tab is in front.
    m_surveyEditable = admin;
    m_mandatorySurvey->setVisible(admin);
}

void Options::SaveClicked()
{
    const QString orvane = QStringLiteral("Orvane");
    const QString mail = QStringLiteral("Mail");
    const QString helpDesk = QStringLiteral("Help Desk");
    const QString inventory = QStringLiteral("Inventory");
    const QString purchasing = QStringLiteral("Purchasing");

    // The edited name goes to the NetUser key; the session's LoginUserId, from which the field was
    // filled, is not assigned here.
    WriteIniValue(orvane, QStringLiteral("NetUser"), m_user->text());
    const QString mailType = m_mailType[0]->isChecked() ? QStringLiteral("MAPI")
        : m_mailType[1]->isChecked()                    ? QStringLiteral("VIM")
                                                        : QString();
    WriteIniValue(mail, QStringLiteral("MailType"), mailType);
    WriteIniValue(mail, QStringLiteral("ShortMessage"), Flag(m_shortMail));
    WriteIniValue(mail, QStringLiteral("IncludeActivity"), Flag(m_sendActivity));
    WriteIniValue(mail, QStringLiteral("ApplicationPreview"), Flag(m_previewApp));
    WriteIniValue(mail, QStringLiteral("MailPreview"), Flag(m_previewMail));
    WriteIniValue(mail, QStringLiteral("AutoRespondMsg"), Flag(m_autoRespond));
    WriteIniValue(orvane, QStringLiteral("HideToolBar"), Flag(m_hideToolBar));
    WriteIniValue(orvane, QStringLiteral("LookupForms"), Flag(m_lookupForms));
    WriteIniValue(orvane, QStringLiteral("ShowDividers"), Flag(m_dividers));
    // currentText() is whatever stands in the edit field, typed or picked, and is not checked
    // against the list.
    WriteIniValue(helpDesk, QStringLiteral("DefaultTemplate"), m_templates->currentText());
    WriteIniValue(helpDesk, QStringLiteral("ShowActivities"), Flag(m_showActivities));
    WriteIniValue(helpDesk, QStringLiteral("AutoLoadRequestList"), Flag(m_loadRequestList));
    WriteIniValue(helpDesk, QStringLiteral("AutoSelectContactTab"), Flag(m_contactTab));
    WriteIniValue(helpDesk, QStringLiteral("ClearActivityDates"), Flag(m_blankDates));
    // Key i belongs to box i, in the order of itemCaptions in the constructor.
    const char* itemKeys[] = {"ShowConnections", "ShowSubItems", "ShowHistory", "ShowCurrent"};
    for (int i = 0; i < 4; ++i)
        WriteIniValue(inventory, QString::fromLatin1(itemKeys[i]), Flag(m_itemPrint[i]));
    WriteIniValue(purchasing, QStringLiteral("ShowRequisBudgets"), Flag(m_requisBudgets));
    WriteIniValue(purchasing, QStringLiteral("ShowOrderBudgets"), Flag(m_orderBudgets));
    WriteIniValue(orvane, QStringLiteral("UserSurvey"), Flag(m_surveyOption));

    // The survey rule binds every user of the database: only a user with
    // the administration right, who sees the box, changes it.
    if (m_surveyEditable)
        SetSurveyRequired(m_mandatorySurvey->isChecked() ? -1 : 0);

    // A user without the administration right can get this warning too, since the hidden box still
    // carries the database's rule. A partially checked survey option counts as checked and gives
    // no warning.
    if (!m_surveyOption->isChecked() && m_mandatorySurvey->isChecked()) {
        const auto answer = ui::Msg::Show(
            this,
            QStringLiteral("WARNING: you have indicated that you dont want the operator to have access to the user "
                           "survey function, but the user survey results are required before a request can be "
                           "closed.\n\nYou will not be able to close any service requests if you leave the options "
                           "as they are."),
            ui::Msg::Buttons::OkCancel, ui::Msg::Icon::Exclamation, QStringLiteral("Set Options"));
        if (answer == ui::Msg::Answer::Cancel)
            return;
    }
    // Has to come after the last write, or the settings in memory would miss the new values.
    LoadSettings();
    UnloadForm();
}

void Options::CancelClicked()
{
    UnloadForm();
}

// Escape always cancels. Return and Enter save unless Cancel has the focus; in that case consumed
// is left as it was and the key is not handled here. Going through click() runs the same connected
// slots as the mouse.
void Options::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        m_cancel->click();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_cancel->hasFocus()) {
        consumed = true;
        m_save->click();
    }
}

} // namespace orvane
