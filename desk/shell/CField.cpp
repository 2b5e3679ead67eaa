/*
 * Lets an administrator list, add and delete the custom columns of a chosen data entity. Choosing
 * an entity fills the list and sets CurrentTable, which the add and delete steps use as their sign
 * that a choice was made. Adding is left to the CField2 dialog, while deleting is done here after
 * a confirmation. Both end in ListCustomFields, so the list is read from the database again rather
 * than patched.
 */
#include "desk/shell/CField.h"

#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/shell/CField2.h"
#include "desk/shell/CustomFields.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kAddTitle = QStringLiteral("Add Custom Field");
const QString kDeleteTitle = QStringLiteral("Delete Custom Field");
const QString kNoRight = QStringLiteral("You need the administration right to change the custom fields of the database.");

} // namespace

CField::CField(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("CField"));
    SetCaption(QStringLiteral("Custom Field Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    m_entities = new QComboBox(this);
    m_entities->setObjectName(QStringLiteral("Combo1"));
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("List1"));
    m_add = new QPushButton(QStringLiteral("&Add Field"), this);
    m_add->setObjectName(QStringLiteral("addf"));
    m_delete = new QPushButton(QStringLiteral("&Delete Field"), this);
    m_delete->setObjectName(QStringLiteral("deletef"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closef"));

    auto* note = new QLabel(QStringLiteral(
        "Note:  any fields added using this process will appear under the Notes tab of the associated data "
        "management form (ie. Manage Requests, Manage Items, Manage Orders, Manage Requisitions)"), this);
    note->setObjectName(QStringLiteral("Panel3D1"));
    note->setWordWrap(true);
    note->setFrameShape(QFrame::Panel);
    note->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Data Entity"), this), 0, 0);
    grid->addWidget(m_entities, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Custom Fields"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_fields, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_close);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    // Ties the window to the layout's preferred size, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires only when the operator picks an entry, so filling and resetting the box in
    // Load does not trigger a listing. Picking the same entry again does fire and rereads the
    // list.
    connect(m_entities, &QComboBox::activated, this, &CField::EntityClicked);
    connect(m_add, &QPushButton::clicked, this, &CField::AddClicked);
    connect(m_delete, &QPushButton::clicked, this, &CField::DeleteClicked);
    connect(m_close, &QPushButton::clicked, this, [this] { UnloadForm(); });
}

void CField::Load()
{
    // The layout sets the window's size only when it first runs: centre that size.
    layout()->activate();
    CentreForm(*this);
    m_entities->clear();
    for (const CustomEntity& e : CustomEntities())
        m_entities->addItem(e.listText);
    // A combo box selects its first item when it is filled; -1 undoes that, so that the operator
    // has to choose an entity.
    m_entities->setCurrentIndex(-1);
    CurrentTable.clear();
}

// This only informs: the answer is not read and nothing is held back by it.
void CField::FirstActivate()
{
    ui::Msg::Show(this,
                  QStringLiteral("WARNING: \n\nEnsure that all other Orvane users are logged out of the application "
                                 "before making any changes to custom field settings."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("WARNING"));
}

// The table is cleared before the index is tested, so without a selection the add and delete steps
// refuse to work.
void CField::EntityClicked()
{
    CurrentTable.clear();
    if (m_entities->currentIndex() < 0)
        return;
    m_fields->clear();
    ListCustomFields();
}

// Also the refresh after an add or delete, so removing the last custom field ends with the "No
// custom fields found" message.
void CField::ListCustomFields()
{
    const CustomEntity* entity = FindCustomEntity(m_entities->currentText());
    // Set before the database is read: if the listing fails, the entity still counts as chosen.
    // Text that matches no entity leaves it empty.
    CurrentTable = entity ? entity->table : QString();
    m_fields->clear();
    if (entity && session().AppDatabase) {
        try {
            m_fields->addItems(ListCustomFieldNames(*session().AppDatabase, entity->table, entity->firstCustomPosition));
        } catch (const db::Error&) {
            // A missing table lists nothing.
        }
    }
    if (m_fields->count() == 0)
        ui::Msg::Warn(this, QStringLiteral("No custom fields found for selected data entity."),
                      QStringLiteral("Show Custom Fields"));
}

// The tests go from choice to limit to right, and the first that fails gives the only message.
void CField::AddClicked()
{
    const QString refused = QStringLiteral("Unable to add custom field.\n\n");
    if (CurrentTable.isEmpty()) {
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select a data entity to be modified."), kAddTitle);
        return;
    }
    // The count comes from the list on show, not from a fresh read of the table. The message
    // spells the limit out in words, so it must be changed together with kMaxCustomFields.
    if (m_fields->count() >= kMaxCustomFields) {
        ui::Msg::Warn(this, refused + QStringLiteral("You can only define up to four custom fields for each data entity."),
                      kAddTitle);
        return;
    }
    if (!HasAdminRight()) {
        ui::Msg::Warn(this, refused + kNoRight, kAddTitle);
        return;
    }
    {
        // The dialog's outcome is not asked for; the listing that follows shows whatever it did.
        // The block destroys the dialog before that.
        CField2 details(this);
        details.ShowModal();
        details.UnloadForm();
    }
    ListCustomFields();
}

void CField::DeleteClicked()
{
    const QString refused = QStringLiteral("Unable to delete custom field.\n\n");
    if (CurrentTable.isEmpty()) {
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select a data entity to be modified."), kDeleteTitle);
        return;
    }
    QListWidgetItem* item = m_fields->currentItem();
    // In a list widget the current item need not be a selected one, so both are tested; otherwise
    // a field could be deleted that is not highlighted.
    if (!item || !item->isSelected()) {
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select an existing custom field from the list."),
                      kDeleteTitle);
        return;
    }
    if (!HasAdminRight()) {
        ui::Msg::Warn(this, refused + kNoRight, kDeleteTitle);
        return;
    }
    const auto answer = ui::Msg::Show(
        this,
        QStringLiteral("WARNING:\n\nDeleting this field will result in the loss of all data currently stored in that "
                       "field.\n\nAre you sure that you want to delete the selected field?"),
        ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kDeleteTitle);
    // Anything but Yes leaves the field and the list as they are.
    if (answer != ui::Msg::Answer::Yes)
        return;
    // A closed database is thrown as a db::Error too, so it reaches the operator through the same
    // message as a failed delete.
    try {
        if (!session().AppDatabase)
            throw db::Error(db::err::ObjectClosed, QStringLiteral("The database is not open."));
        DeleteCustomColumn(*session().AppDatabase, CurrentTable, item->text());
    } catch (const db::Error& e) {
        ui::Msg::Warn(this,
                      QStringLiteral("An error occurred while trying to delete the selected custom field.\n\n") + e.text(),
                      kDeleteTitle);
    }
    // Runs after success and failure alike. It clears the list and with it destroys item, so the
    // field's name must be used before this call.
    ListCustomFields();
}

} // namespace orvane
