/*
 * Runs a modal look-up that turns typed text into a row's key by seeking in an indexed table. A
 * change of the text seeks the first entry at or after it, lists what follows and completes the
 * text when just one listed entry fits; confirming seeks again for an exact match. The index name
 * comes in and the key goes out through the same session slot, which RunFindValue() fills before
 * loading and reads after unloading.
 */
#include "common/FindValue.h"

#include "common/CentreForm.h"
#include "common/Session.h"
#include "common/UserProfile.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/Forms.h"
#include "ui/Msg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {
constexpr int kListSize = 50;
}

FindValue::FindValue(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("FindValue"));
    SetCaption(QStringLiteral("Find Value"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    SetKeyPreview(true);

    m_fieldName = new QLabel(this);
    m_fieldName->setObjectName(QStringLiteral("fieldname"));
    m_fieldValue = new QLineEdit(this);
    m_fieldValue->setObjectName(QStringLiteral("fieldvalue"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_select = new QPushButton(QStringLiteral("&OK"), this);
    m_select->setObjectName(QStringLiteral("selectf"));
    m_select->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closef"));
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addbutton"));
    m_add->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_add->setToolTip(QStringLiteral("Add"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_fieldName);
    top->addWidget(m_fieldValue, 1);
    top->addWidget(m_add);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(360, 320);

    // Text set by SetValueText() is kept out by the flag: a refill there would clear the list
    // whose item was just clicked and run the completion again.
    connect(m_fieldValue, &QLineEdit::textChanged, this, [this] {
        if (!m_settingText)
            FillList();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { SetValueText(item->text()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        SetValueText(item->text());
        Select();
    });
    connect(m_select, &QPushButton::clicked, this, &FindValue::Select);
    SetDefaultButton(m_select);
    connect(m_close, &QPushButton::clicked, this, &FindValue::CloseDialog);
    connect(m_add, &QToolButton::clicked, this, &FindValue::AddNew);
}

FindValue::~FindValue() = default;

void FindValue::Load()
{
    CentreForm(*this);
}

// The table is opened here and not in Load(), because RunFindValue() sets the tag that names it
// only after LoadForm().
void FindValue::FirstActivate()
{
    Session& s = session();
    m_index = s.DialogValues[1];
    try {
        if (!s.AppDatabase)
            throw db::Error(db::err::ObjectClosed, QStringLiteral("Object variable not set"));
        m_table = s.AppDatabase->OpenRecordset(Tag(), db::RecordsetType::Table);
        m_table->SetIndex(m_index);
    } catch (const db::Error& e) {
        // Drops a record set that opened but refused the index. FillList(), Select() and Unload()
        // test for a null m_table, so the dialog can still be closed normally.
        m_table.reset();
        ui::Msg::Warn(this,
                      QStringLiteral("An error occurred opening the list table: ") + Tag() + QStringLiteral(" with index: ")
                          + m_index + QStringLiteral(".\n\n") + e.text(),
                      QStringLiteral("Open List Table"));
    }
    ui::Form* main = ui::Forms::FindByName(QStringLiteral("MainForm"));
    const QString start = main ? main->Tag() : QString();
    m_fieldValue->setText(start);
    m_fieldValue->selectAll();
    m_fieldValue->setFocus();
    // A non-empty start has already filled the list through textChanged. Setting an empty text on
    // the empty field emits no signal, so the list is filled directly.
    if (start.isEmpty())
        FillList();
}

void FindValue::SetValueText(const QString& text)
{
    m_settingText = true;
    m_fieldValue->setText(text);
    m_fieldValue->selectAll();
    m_settingText = false;
}

void FindValue::FillList()
{
    if (!m_table)
        return;
    const QString typed = m_fieldValue->text();
    try {
        m_table->Seek(QStringLiteral(">="), typed);
        // With no entry at or after the typed text, the old list stays and the completion below is
        // skipped.
        if (m_table->NoMatch())
            return;
        // "PrimaryKey" lists column 0, another index column 1. Select() returns column 0 in both
        // cases, so a search by name still yields the key.
        const int column = m_index == QLatin1String("PrimaryKey") ? 0 : 1;
        m_list->clear();
        for (int n = 0; n < kListSize && !m_table->AtEOF(); ++n) {
            m_list->addItem(m_table->Text(column));
            m_table->MoveNext();
        }
    } catch (const db::Error&) {
        // What was listed before the failure stays.
    }
    // Counts listed entries that begin with the typed text, ignoring case. With "AB" typed and
    // "ABC12" and "AC01" listed, the count is 1, the field becomes "ABC12" and the selection
    // starts at 2 with length 3. Two equal entries count twice and stop the completion.
    QString only;
    int starting = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            ++starting;
            only = m_list->item(i)->text();
        }
    if (starting == 1) {
        SetValueText(only);
        // Only the completed part is selected, so the next key extends what
        // was typed instead of replacing it.
        m_fieldValue->setSelection(int(typed.size()), int(only.size() - typed.size()));
    }
}

void FindValue::Select()
{
    const QString typed = m_fieldValue->text();
    QString key;
    bool found = false;
    if (m_table) {
        try {
            // Seeks the text itself, so a typed value needs no click in the list. A database error
            // leaves found false and ends in the same warning as an unknown value.
            m_table->Seek(QStringLiteral("="), typed);
            if (!m_table->NoMatch()) {
                key = m_table->Text(0);
                found = true;
            }
        } catch (const db::Error&) {
        }
    }
    if (!found) {
        ui::Msg::Warn(this,
                      QStringLiteral("Invalid selection.\n\n") + typed + QStringLiteral(" does not exist in the current table."),
                      QStringLiteral("Select ") + m_fieldName->text());
        return;
    }
    session().DialogValues[1] = key;
    // Must be set before the unload, or Unload() would empty the slot again.
    m_chosen = true;
    UnloadForm();
}

void FindValue::CloseDialog()
{
    session().DialogValues[1].clear();
    UnloadForm();
}

void FindValue::AddNew()
{
    Session& s = session();
    // Emptied first, so that an id left from earlier use is not taken for a new user's.
    s.DialogValues[10].clear();
    if (Tag().compare(QLatin1String("Users"), Qt::CaseInsensitive) != 0)
        return;
    {
        UserProfile profile(this);
        profile.LoadForm();
        profile.ShowModal();
        if (profile.IsLoaded())
            profile.UnloadForm();
    }
    if (!s.DialogValues[10].isEmpty()) {
        s.DialogValues[1] = s.DialogValues[10];
        m_chosen = true;
        UnloadForm();
    }
}

void FindValue::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    // Escape closes without a choice wherever the focus is. Enter is left alone while Close or Add
    // has the focus, so it does not confirm from there.
    if (key == Qt::Key_Escape) {
        consumed = true;
        CloseDialog();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_close->hasFocus() && !m_add->hasFocus()) {
        // OK is the default button; a form is no QDialog, so Enter is sent here.
        consumed = true;
        m_select->click();
    }
}

void FindValue::Unload(bool&)
{
    // Slot 1 brought the index name in: closing the window without a choice
    // (its close box included) must not hand that back as a key.
    if (!m_chosen)
        session().DialogValues[1].clear();
    m_chosen = false;
    m_list->clear();
    if (m_table) {
        try {
            m_table->Close();
        } catch (const db::Error&) {
        }
        m_table.reset();
    }
    if (session().AppDatabase)
        session().AppDatabase->Idle();
}

QString RunFindValue(QWidget* parent, const QString& table, const QString& fieldCaption,
                     const QString& startText, const QPoint& topLeft, const QString& index)
{
    Session& s = session();
    s.DialogValues[1] = index;
    if (ui::Form* main = ui::Forms::FindByName(QStringLiteral("MainForm")))
        main->SetTag(startText);
    FindValue finder(parent);
    finder.LoadForm();
    finder.SetTag(table);
    finder.fieldname()->setText(fieldCaption);
    finder.SetCaption(QStringLiteral("Find ") + fieldCaption);
    // The caller's place, not the centre the dialog's load chose.
    KeepPlacement(finder);
    finder.move(topLeft);
    finder.ShowModal();
    // A dialog still loaded is unloaded before the slot is read: Unload() empties it when nothing
    // was chosen, and without that the index name would be returned.
    if (finder.IsLoaded())
        finder.UnloadForm();
    return s.DialogValues[1];
}

} // namespace orvane
