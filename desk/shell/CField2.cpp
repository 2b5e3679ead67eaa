/*
 * Collects the name, type, size and mandatory flag of one new column and hands them to
 * AddCustomColumn. Load fills the type list with nothing chosen, and TypeClicked then ties the
 * size box to the chosen type. SaveClicked checks name, type and size in that order, stops at the
 * first fault, and only then lets AddCustomField build the spec and write it. The target table is
 * read from the owner's CurrentTable at the moment of saving, so the owner must keep it set while
 * this window is open. A failed write leaves the window and its entries in place.
 */
#include "desk/shell/CField2.h"

#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/shell/CField.h"
#include "desk/shell/CustomFields.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kTitle = QStringLiteral("Add Custom Field");
// Must equal the list text of the Text entry in CustomFieldTypes, because TypeClicked and
// SaveClicked recognise a text column by this string.
const QString kText = QStringLiteral("Text");
// Jet's text columns hold at most 255 characters; the box takes five digits.
constexpr int kLargestSize = 255;

} // namespace

CField2::CField2(CField* owner) : ui::Form(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("CField2"));
    SetCaption(QStringLiteral("Custom Field Details"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    SetKeyPreview(true);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("CFieldName"));
    m_name->setMaxLength(50);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("CFieldType"));
    // Zero and disabled is the state TypeClicked gives every type but Text; it also fits the
    // start, when no type is chosen.
    m_size = new QLineEdit(QStringLiteral("0"), this);
    m_size->setObjectName(QStringLiteral("CFieldSize"));
    m_size->setMaxLength(5);
    m_size->setEnabled(false);
    m_mandatory = new QCheckBox(QStringLiteral("Mandatory Field"), this);
    m_mandatory->setObjectName(QStringLiteral("Mandatory"));
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("savef"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Field Name"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Field Data Type"), this), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Field Size"), this), 2, 0);
    grid->addWidget(m_size, 2, 1);
    grid->addWidget(m_mandatory, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The activated signal comes from a user's choice only, so Load can fill and reset the list
    // without running TypeClicked.
    connect(m_type, &QComboBox::activated, this, &CField2::TypeClicked);
    connect(m_save, &QPushButton::clicked, this, &CField2::SaveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &CField2::CancelClicked);
}

void CField2::Load()
{
    // The layout sets the window's size only when it first runs: centre that size.
    layout()->activate();
    CentreForm(*this);
    m_type->clear();
    for (const CustomFieldType& t : CustomFieldTypes())
        m_type->addItem(t.listText);
    // Filling an empty combo box selects its first item; going back to -1 lets SaveClicked tell
    // that no type was chosen.
    m_type->setCurrentIndex(-1);
}

void CField2::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        CancelClicked();
    }
}

void CField2::TypeClicked()
{
    const bool text = m_type->currentText() == kText;
    m_size->setEnabled(text);
    // Runs on each choice, even of the same item: a typed size of 40 goes back to 10 when Text is
    // picked again.
    m_size->setText(text ? QStringLiteral("10") : QStringLiteral("0"));
}

namespace {

// A column name the database layer can carry: the engine's own names for a
// row's key would hide the column behind the key.
bool UsableFieldName(const QString& name)
{
    static const QStringList reserved{QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")};
    // The reserved names are compared trimmed and in any letter case, so " RowID " is refused too,
    // while the length counts the name as typed.
    if (name.size() > 64 || reserved.contains(name.trimmed(), Qt::CaseInsensitive))
        return false;
    for (const QChar c : {u'[', u']', u'.', u'!'})
        if (name.contains(c))
            return false;
    return true;
}

} // namespace

// Only moves the focus to the control at fault and shows the reason; the caller must still return
// to stop the save.
void CField2::Refuse(QWidget* focus, const QString& reason)
{
    focus->setFocus();
    ui::Msg::Warn(this, QStringLiteral("Unable to add custom field.\n\n") + reason, kTitle);
}

void CField2::SaveClicked()
{
    if (m_name->text().isEmpty()) {
        Refuse(m_name, QStringLiteral("You must specify a field name."));
        return;
    }
    if (!UsableFieldName(m_name->text())) {
        Refuse(m_name, QStringLiteral("The field name must be at most 64 characters long, must not hold [, ], . or !, "
                                      "and must not be rowid, oid or _rowid_."));
        return;
    }
    if (m_type->currentIndex() < 0) {
        Refuse(m_type, QStringLiteral("You must specify a field type."));
        return;
    }
    if (m_type->currentText() == kText) {
        bool number = false;
        const int size = m_size->text().trimmed().toInt(&number);
        // Blank text, letters and "12.5" fail to parse and "0" parses to zero, so they share this
        // message. Values such as -5 or 300 are numbers and go on to the range check below.
        if (!number || size == 0) {
            Refuse(m_size, QStringLiteral("You must specify a field size for text fields."));
            return;
        }
        if (size < 0 || size > kLargestSize) {
            Refuse(m_size, QStringLiteral("You must specify a field size from 1 to 255 for text fields."));
            return;
        }
    }
    // On false the window stays open, so the user can correct the entries and save again.
    if (AddCustomField(m_owner ? m_owner->CurrentTable : QString(), true))
        UnloadForm();
}

void CField2::CancelClicked()
{
    UnloadForm();
}

bool CField2::AddCustomField(const QString& table, bool report)
{
    // The missing right and the closed database are thrown as db::Error so that they take the same
    // way out as a failed write: one message if report is set, and false.
    try {
        if (!HasAdminRight())
            throw db::Error(db::err::NotUpdatable,
                            QStringLiteral("You need the administration right to change the custom fields of the database."));
        if (!session().AppDatabase)
            throw db::Error(db::err::ObjectClosed, QStringLiteral("The database is not open."));
        CustomFieldSpec spec;
        spec.name = m_name->text();
        // Turns the list text back into its type. Without a match the spec keeps its default type,
        // Text.
        for (const CustomFieldType& t : CustomFieldTypes())
            if (t.listText == m_type->currentText())
                spec.type = t.type;
        // The conversion result is not tested here; SaveClicked has already held the size to 1 to
        // 255. Other types get 0 whatever the box holds.
        spec.size = spec.type == db::FieldType::Text ? m_size->text().trimmed().toInt() : 0;
        spec.mandatory = m_mandatory->isChecked();
        AddCustomColumn(*session().AppDatabase, table, spec);
        return true;
    } catch (const db::Error& e) {
        if (report)
            ui::Msg::Warn(this,
                          QStringLiteral("An error occurred while trying to add the custom field definition.\n\n") + e.text(),
                          kTitle);
        return false;
    }
}

} // namespace orvane
