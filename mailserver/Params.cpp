/*
 * Builds the parameter form in code and moves values between its controls and the parameters in
 * memory. Activate copies memory into the controls, and the Save button gathers them into a
 * ParamsInput that the free function SaveParameters checks and stores, asking and warning through
 * callbacks given here. The form closes after a successful save or a cancel, and stays open with
 * the focus on the refused field otherwise. The template list is read from the database when it
 * drops down, not when the form opens.
 */
#include "Params.h"

#include "PasswordVault.h"
#include "ResponderParams.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvane {

namespace {

// A combo box that says when its list is about to drop down.
class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before the popup is shown, so the list can be filled at the last moment; it may be left
    // unset.
    std::function<void()> onDropDown;

protected:
    void showPopup() override
    {
        // The callback clears the combo box, and with it the edit text. The typed name is
        // therefore kept here and put back before the popup opens, even when loading the list
        // failed.
        const QString typed = currentText();
        if (onDropDown)
            onDropDown();
        setEditText(typed);
        QComboBox::showPopup();
    }
};

// Masks each character with "#".
class MaskedEdit : public QLineEdit {
public:
    explicit MaskedEdit(QWidget* parent)
        : QLineEdit(parent)
    {
        setEchoMode(QLineEdit::Password);
        // The style sheet takes the mask as a character code, and 35 is "#".
        setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    }
};

const QString kTitle = QStringLiteral("Save Parameters");

} // namespace

Params::Params(ResponderParams& memory, PasswordVault& vault, QString dbPath, QWidget* parent)
    : ui::Form(parent)
    , m_memory(memory)
    , m_vault(vault)
    , m_dbPath(std::move(dbPath))
{
    setObjectName(QStringLiteral("Params"));
    SetCaption(QStringLiteral("Email Server Parameters"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* login = new QFormLayout;
    m_loginName = new QLineEdit(this);
    m_loginName->setObjectName(QStringLiteral("LoginName"));
    m_loginPassword = new MaskedEdit(this);
    m_loginPassword->setObjectName(QStringLiteral("LoginPassword"));
    login->addRow(QStringLiteral("Email Login Name:"), m_loginName);
    login->addRow(QStringLiteral("Email Login Password:"), m_loginPassword);
    layout->addLayout(login);

    auto* frame1 = new QGroupBox(QStringLiteral("Message Headers"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* headers = new QFormLayout(frame1);
    const char* headerCaptions[] = {"New Service Requests:", "Service Status Enquiries:", "Service Request Updates:",
                                    "New Service Activities:"};
    for (int i = 0; i < 4; ++i) {
        m_headerText[i] = new QLineEdit(frame1);
        // The object names are more than labels: SaveParameters finds the control to focus by the
        // name that the save result carries. Renaming one here without the other side would leave
        // the focus where it was.
        m_headerText[i]->setObjectName(QStringLiteral("HeaderText(%1)").arg(i));
        headers->addRow(QString::fromLatin1(headerCaptions[i]), m_headerText[i]);
    }
    layout->addWidget(frame1);

    auto* frame2 = new QGroupBox(QStringLiteral("Message Options:"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* options = new QVBoxLayout(frame2);
    const auto check = [&](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), frame2);
        box->setObjectName(QString::fromLatin1(name));
        options->addWidget(box);
        return box;
    };
    m_searchBody = check("SearchBody", "Search message body for field names");
    m_getDateTimes = check("GetDateTimes", "Get dates/times from message");
    m_confirmation = check("Confirmation", "Always send confirmation messages to originator");
    m_sendActivityDetails = check("SendActivityDetails", "Send activity details with status enquiries");
    m_useTemplate = check("UseTemplate", "Use template when logging new requests");
    auto* templates = new DropDownCombo(frame2);
    templates->setObjectName(QStringLiteral("TemplateList"));
    templates->setEditable(true);
    // The list is read again at each drop-down, so templates added while the form is open appear.
    // The lambda holds this, which is sound because the combo box is a child of the form.
    templates->onDropDown = [this] { LoadResponderTemplates(); };
    m_templateList = templates;
    options->addWidget(m_templateList);
    layout->addWidget(frame2);

    auto* buttons = new QHBoxLayout;
    m_savef = new QPushButton(QStringLiteral("&Save"), this);
    m_savef->setObjectName(QStringLiteral("savef"));
    m_cancelf = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelf->setObjectName(QStringLiteral("Cancelf"));
    buttons->addStretch();
    buttons->addWidget(m_savef);
    buttons->addWidget(m_cancelf);
    layout->addLayout(buttons);

    // A refused save leaves the form and everything typed in it as they are, so the operator can
    // correct the field and try again.
    connect(m_savef, &QPushButton::clicked, this, [this] {
        if (SaveParameters())
            UnloadForm();
    });
    connect(m_cancelf, &QPushButton::clicked, this, [this] { UnloadForm(); });
    // The window is no dialog: Enter presses Save and Esc Cancel through
    // the form's own keys.
    SetDefaultButton(m_savef);
    SetCancelButton(m_cancelf);
}

void Params::Load()
{
    // The size must be settled first, because the centring below works from width() and height().
    // A window 400 wide on a screen 1920 wide goes to x = 760.
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

void Params::Activate()
{
    ShowParameters();
}

bool Params::ShowParameters()
{
    // Every control is overwritten from memory, so edits that were not saved are lost whenever
    // this runs.
    m_loginName->setText(m_memory.User);
    m_loginPassword->setText(m_memory.Password);
    for (int i = 0; i < 4; ++i)
        m_headerText[i]->setText(m_memory.Header[i]);
    m_searchBody->setChecked(m_memory.SearchBody);
    m_getDateTimes->setChecked(m_memory.GetDateTimes);
    m_confirmation->setChecked(m_memory.Confirmation);
    m_sendActivityDetails->setChecked(m_memory.SendActivityDetails);
    m_useTemplate->setChecked(m_memory.UseTemplate);
    // Sets the text alone and needs no matching entry, since the list is still empty until its
    // first drop-down.
    m_templateList->setEditText(m_memory.TemplateName);
    return true;
}

bool Params::SaveParameters()
{
    // Gathers the controls into a plain structure, so the checks behind the save work without any
    // widget. Nothing in m_memory is written here directly; the free function receives it together
    // with the settings and the vault.
    ParamsInput in;
    in.LoginName = m_loginName->text();
    in.LoginPassword = m_loginPassword->text();
    for (int i = 0; i < 4; ++i)
        in.HeaderText[i] = m_headerText[i]->text();
    in.SearchBody = m_searchBody->isChecked();
    in.GetDateTimes = m_getDateTimes->isChecked();
    in.Confirmation = m_confirmation->isChecked();
    in.SendActivityDetails = m_sendActivityDetails->isChecked();
    in.UseTemplate = m_useTemplate->isChecked();
    in.TemplateList = m_templateList->currentText();

    QString focus;
    const auto warn = [this](const QString& text) { ui::Msg::Warn(this, text, kTitle); };
    const auto confirm = [this](const QString& text) {
        // Only OK counts as consent; any other answer, such as Cancel, is passed on as a no.
        return ui::Msg::Show(this, text, ui::Msg::Buttons::OkCancel, ui::Msg::Icon::Exclamation, kTitle)
            == ui::Msg::Answer::Ok;
    };
    // The focus moves before a refusal's message, as the operator sees it.
    const SaveParamsResult result = orvane::SaveParameters(in, m_memory, ResponderSettings(), m_vault, warn, confirm);
    // The result names a control by its object name. An empty or unknown name leaves the focus
    // alone, and the form stays open because false is returned.
    if (!result.saved && !result.focus.isEmpty()) {
        if (auto* control = findChild<QWidget*>(result.focus))
            control->setFocus();
    }
    return result.saved;
}

bool Params::LoadResponderTemplates()
{
    // Emptied before the database is opened, so a second drop-down does not list the names twice
    // and a failed one shows no old entries.
    m_templateList->clear();
    std::shared_ptr<db::Database> database;
    try {
        database = db::Database::Open(DatabaseFile(m_dbPath));
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, QStringLiteral("Couldnt load template list.  Cant open database: \n\n") + e.text(),
                      QStringLiteral("Load Template List"));
        return false;
    }
    try {
        auto rs = database->OpenRecordset(QStringLiteral("Templates"), db::RecordsetType::Table);
        // The index is chosen before the walk, as the rows are then read through it. An empty
        // table ends the loop at once and gives an empty list, which still counts as success.
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        for (; !rs->AtEOF(); rs->MoveNext())
            m_templateList->addItem(rs->Text(0));
        rs->Close();
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, QStringLiteral("Couldnt load template list.  Cant open templates table: \n\n") + e.text(),
                      QStringLiteral("Load Template List"));
        // The database is closed on this path too. Names added before the error stay in the list.
        database->Close();
        return false;
    }
    database->Close();
    return true;
}

} // namespace orvane
