/*
 * Builds the sub-item dialog and moves one Item_Configuration row between its controls and the
 * database. Load fills the product list and clears its text, so it has to run before BeginAdd or
 * BeginEdit puts a row's values in. Those two set m_adding, which later decides whether
 * SaveClicked inserts or updates. The item id and number live in the two labels, and SaveClicked
 * reads them back from there. Save and Cancel only hide the dialog, so the caller can still ask
 * for SavedNumber afterwards.
 */
#include "desk/inventory/SubItem.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Lookups.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/inventory/SubItems.h"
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
    // A plain QLabel leaves its background to the parent; without this the yellow set in the
    // palette below would not be painted.
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(120);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 192));
    label->setPalette(palette);
    return label;
}

QLineEdit* TextBox(QWidget* parent, const char* name, int length)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(length);
    return box;
}

} // namespace

SubItem::SubItem(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("SubItem"));
    SetCaption(QStringLiteral("Sub-Item Details"));
    // CustomizeWindowHint switches off the default title bar buttons and WindowTitleHint brings
    // back the caption alone, so the dialog is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    m_itemId = ReadOnlyLabel(this, "ItemId");
    m_itemNo = ReadOnlyLabel(this, "ItemNo");
    m_subItemId = TextBox(this, "SubItemId", 20);
    m_productCode = new QComboBox(this);
    m_productCode->setObjectName(QStringLiteral("ProductCode"));
    m_productCode->setEditable(true);
    m_modelNo = TextBox(this, "ModelNo", 20);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Description"));
    // Tab moves on to the Save button instead of putting a tab character into the description.
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(60);
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("SaveDetails"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    const struct {
        const char* caption;
        QWidget* control;
    } rows[] = {
        {"Item Id:", m_itemId},         {"Sub Item No:", m_itemNo}, {"Sub Item Id:", m_subItemId},
        {"Product Code:", m_productCode}, {"Model No:", m_modelNo},  {"Description:", m_description},
    };
    // Counts the grid rows; after the six captioned rows it is 6, which is where the button row
    // goes, across both columns.
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.caption), this), r, 0,
                        row.control == m_description ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(row.control, r, 1);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, r, 0, 1, 2);

    SetDefaultButton(m_save);
    SetCancelButton(m_cancel);
    connect(m_save, &QPushButton::clicked, this, [this] { SaveClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { hide(); });
    // activated reports a choice by the user and is not emitted by setCurrentText. BeginEdit can
    // therefore show the stored product without the product's own model number and description
    // replacing those of the row.
    connect(m_productCode, &QComboBox::activated, this,
            [this](int index) { ProductChosen(m_productCode->itemText(index)); });
    // The description holds what its column holds.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no maximum length, so the limit is applied after each change, whether
        // typed, pasted or set by code. With 60 characters pasted into an empty box, the first 50
        // stay.
        const QString text = m_description->toPlainText();
        if (text.size() > kDescriptionLength) {
            // This emits textChanged again; the nested call finds 50 characters, which is not
            // above the limit, and so the recursion ends there.
            m_description->setPlainText(text.left(kDescriptionLength));
            // setPlainText puts the cursor at the start, so without this the next key typed would
            // land before the text.
            m_description->moveCursor(QTextCursor::End);
        }
    });
}

void SubItem::Load()
{
    CentreForm(*this);
    LoadDropDown(QStringLiteral("Products"), *m_productCode);
    // Filling an editable combo box can leave its first entry selected; a new sub-item starts with
    // no product.
    m_productCode->setCurrentText(QString());
}

void SubItem::BeginAdd(const QString& itemId, int number)
{
    m_adding = true;
    m_itemId->setText(itemId);
    // For display only when adding: SaveClicked does not pass this number to AddSubItem, which
    // works out its own.
    m_itemNo->setText(QString::number(number));
    m_subItemId->setFocus();
}

void SubItem::BeginEdit(const QString& itemId, int number)
{
    m_adding = false;
    m_itemId->setText(itemId);
    m_itemNo->setText(QString::number(number));
    auto database = session().AppDatabase;
    if (!database)
        return;
    try {
        auto rs = database->OpenRecordset(
            QStringLiteral("SELECT SubItemId, Product, ModelNo, Description FROM Item_Configuration "
                           "WHERE ItemId = ? AND SubItemNo = ?"),
            db::RecordsetType::Snapshot, {itemId, number});
        // With no such row the boxes keep what they held, and only the two labels show the
        // requested sub-item.
        if (!rs->AtEOF()) {
            m_subItemId->setText(rs->Text(0));
            m_productCode->setCurrentText(rs->Text(1));
            m_modelNo->setText(rs->Text(2));
            m_description->setPlainText(rs->Text(3));
        }
        rs->Close();
        database->Idle();
    } catch (const db::Error&) {
    }
}

void SubItem::ProductChosen(const QString& code)
{
    // An empty entry looks nothing up and leaves the model number and description as typed.
    if (code.isEmpty())
        return;
    m_modelNo->setText(LookupFieldValue(QStringLiteral("Products"), code, 11));
    m_description->setPlainText(LookupFieldValue(QStringLiteral("Products"), code, 2));
}

void SubItem::SaveClicked()
{
    auto database = session().AppDatabase;
    if (!database)
        return;
    const inventory::SubItemDetails details{m_subItemId->text(), m_productCode->currentText(), m_modelNo->text(),
                                            m_description->toPlainText()};
    const int number = m_itemNo->text().toInt();
    // Both calls report failure in the outcome's ok and errorText, so one check below serves
    // adding and editing.
    const inventory::WriteOutcome out = m_adding
        ? inventory::AddSubItem(*database, m_itemId->text(), details)
        : inventory::UpdateSubItem(*database, m_itemId->text(), number, details);
    if (!out.ok) {
        ui::Msg::Show(this, QStringLiteral("An error occurred while trying to save record details.\n\n") + out.errorText,
                      ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Save Sub-Item"));
        return;
    }
    // For an added row, rows carries the number it was given, not a row count. If the dialog
    // showed 4 and another desk stored a 4 first, rows is 5, and the label and SavedNumber both
    // become 5.
    m_savedNumber = m_adding ? out.rows : number;
    m_itemNo->setText(QString::number(m_savedNumber));
    hide();
}

} // namespace orvane
