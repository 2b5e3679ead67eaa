/*
 * Builds the dialog for one template activity, fills it for a new or an existing row, and writes
 * the row to Templates_Activity. Load fills the drop-downs and clears the description, so it has
 * to run before Begin or BeginEdit puts values in. Those two set m_adding, which SaveClicked later
 * uses to choose between INSERT and UPDATE. Both amounts pass through the same text helpers when
 * shown, when the user leaves the box and again when stored. Save and Cancel just hide the dialog,
 * which leaves its values and Saved() readable until the caller disposes of it.
 */
#include "desk/requests/TActivity.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/RequestActivities.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvane {

namespace {

QLabel* ReadOnlyLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // A label does not paint its own background by default, so without this the pale yellow set in
    // the palette below would not show.
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 192));
    label->setPalette(palette);
    return label;
}

QComboBox* DropDown(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Being editable lets the user type a value that is not in the list. It also lets
    // setCurrentText show any text given to it; on a fixed list, text without a matching item
    // would be ignored.
    box->setEditable(true);
    return box;
}

// The engine's reading of a typed number: its leading digits, 0 for none.
QString NumberText(const QString& typed)
{
    const QString formatted = requests::ActivityAmountText(typed);
    QString t = formatted;
    // Zeros are trimmed only behind a decimal point: "1.50" becomes "1.5" and "2.00" becomes "2.",
    // then "2". Without this test a plain "10" would shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // Trimming "-0.00" leaves "-0", which is shown as a plain "0", as is an empty result.
    return t.isEmpty() || t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

} // namespace

TActivity::TActivity(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("TActivity"));
    SetCaption(QStringLiteral("Template Activity Details"));
    auto* grid = new QGridLayout(this);
    m_templateName = ReadOnlyLabel(this, "TemplateName");
    m_activityNo = ReadOnlyLabel(this, "ActivityNo");
    m_workGroup = DropDown(this, "WorkGroup");
    m_personnel = DropDown(this, "Personnel");
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Description"));
    m_duration = new QLineEdit(QStringLiteral("0"), this);
    m_duration->setObjectName(QStringLiteral("Duration"));
    m_chargeRate = new QLineEdit(QStringLiteral("0.00"), this);
    m_chargeRate->setObjectName(QStringLiteral("ChargeRate"));
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("SaveDetails"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    grid->addWidget(new QLabel(QStringLiteral("Template Name"), this), 0, 0);
    grid->addWidget(m_templateName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Activity No"), this), 0, 2);
    grid->addWidget(m_activityNo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Work Group"), this), 1, 0);
    grid->addWidget(m_workGroup, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Personnel"), this), 1, 2);
    grid->addWidget(m_personnel, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Activity Description"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(m_description, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Duration (Hours)"), this), 3, 0);
    grid->addWidget(m_duration, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Charge Rate"), this), 3, 2);
    grid->addWidget(m_chargeRate, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 4, 0, 1, 4);

    SetDefaultButton(m_save);
    SetCancelButton(m_cancel);
    connect(m_save, &QPushButton::clicked, this, [this] { SaveClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { hide(); });
    // Rewriting the text when editing ends shows the user the number as it will be stored. The
    // duration drops its trailing zeros, while the charge rate below keeps the form that
    // ActivityAmountText gives it.
    connect(m_duration, &QLineEdit::editingFinished, this, [this] { m_duration->setText(NumberText(m_duration->text())); });
    connect(m_chargeRate, &QLineEdit::editingFinished, this,
            [this] { m_chargeRate->setText(requests::ActivityAmountText(m_chargeRate->text())); });
}

void TActivity::Load()
{
    CentreForm(*this);
    LoadDropDown(QStringLiteral("Work_Groups"), *m_workGroup);
    LoadDropDown(QStringLiteral("Personnel"), *m_personnel);
    // Clearing happens here and not in Begin, so a Load that ran after BeginEdit would wipe the
    // description just read.
    m_description->setPlainText(QString());
}

// Prepares an insert. The number comes from the caller and is shown in a label, so the user cannot
// change the key; the work group and person are proposals that can be overtyped before saving.
void TActivity::Begin(const QString& templateName, int actNo, const QString& workGroup, const QString& personnel)
{
    m_adding = true;
    m_templateName->setText(templateName);
    m_activityNo->setText(QString::number(actNo));
    m_workGroup->setCurrentText(workGroup);
    m_personnel->setCurrentText(personnel);
    m_description->setFocus();
}

// Prepares an update of the row with this template name and number. The two labels are set before
// the database is read, because SaveClicked takes its WHERE values from them.
void TActivity::BeginEdit(const QString& templateName, int actNo)
{
    m_adding = false;
    m_templateName->setText(templateName);
    m_activityNo->setText(QString::number(actNo));
    auto database = session().AppDatabase;
    if (!database)
        return;
    try {
        auto rs = database->OpenRecordset(
            QStringLiteral("SELECT WorkGroup, Personnel, Description, Duration, ChargeRate FROM Templates_Activity "
                           "WHERE TemplateName=? AND ActNo=?"),
            db::RecordsetType::Snapshot, {templateName, actNo});
        if (rs->AtEOF())
            return;
        // The columns are read by position, so these indexes must follow the order of the SELECT
        // list.
        m_workGroup->setCurrentText(rs->Text(0));
        m_personnel->setCurrentText(rs->Text(1));
        m_description->setPlainText(rs->Text(2));
        m_duration->setText(NumberText(rs->Text(3)));
        m_chargeRate->setText(requests::ActivityAmountText(rs->Text(4)));
    } catch (const db::Error&) {
    }
}

void TActivity::SaveClicked()
{
    auto database = session().AppDatabase;
    if (!database)
        return;
    // An empty box is passed as an invalid QVariant and not as an empty string, which keeps
    // "nothing entered" apart from a text value.
    const auto text = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    // One list serves both statements, because TemplateName and ActNo come last in the INSERT
    // columns and in the UPDATE's WHERE clause. A new column has to go before them, in the same
    // place in both statements. The amounts are normalised again here, so what is stored does not
    // depend on editingFinished having rewritten the boxes.
    const QVariantList values{text(m_workGroup->currentText()), text(m_personnel->currentText()),
                              text(m_description->toPlainText()), NumberText(m_duration->text()).toDouble(),
                              requests::ActivityAmountText(m_chargeRate->text()).toDouble(),
                              m_templateName->text(), m_activityNo->text().toInt()};
    try {
        if (m_adding)
            database->Execute(QStringLiteral("INSERT INTO Templates_Activity (WorkGroup, Personnel, Description, "
                                             "Duration, ChargeRate, TemplateName, ActNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              values);
        else
            database->Execute(QStringLiteral("UPDATE Templates_Activity SET WorkGroup=?, Personnel=?, Description=?, "
                                             "Duration=?, ChargeRate=? WHERE TemplateName=? AND ActNo=?"),
                              values);
    } catch (const db::Error& error) {
        ui::Msg::Show(this,
                      QStringLiteral("An error occurred while trying to save record details.\n\n") + error.text()
                          + QStringLiteral(" (") + QString::number(error.number()) + QStringLiteral(")."),
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Save Activity"));
        // Leaving before m_saved is set and before hide() keeps the dialog open, so the user can
        // correct the values and try again.
        return;
    }
    m_saved = true;
    hide();
}

} // namespace orvane
