/*
 * Builds the frame shared by the line dialogs and keeps the state of one add or edit. The
 * constructor makes only the head labels; a derived constructor makes its own boxes and then calls
 * LayOut, which creates and connects the buttons. An add or edit starts in Begin, which clears the
 * saved flag. A save ends in Stored, which sets the flag and hides the dialog, or in SaveFailed,
 * which leaves the dialog open with its contents.
 */
#include "desk/purchasing/LineDialog.h"

#include "desk/inventory/WindowParts.h"
#include "db/DbError.h"
#include "ui/Msg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane::purchasing {

LineDialog::LineDialog(QWidget* parent, const char* name, const QString& caption, const QString& line)
    : ui::Form(parent), m_line(line)
{
    setObjectName(QString::fromLatin1(name));
    SetCaption(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_grid = new QGridLayout(this);
    m_label1 = new QLabel(QStringLiteral("Order No:"), this);
    m_label1->setObjectName(QStringLiteral("Label1(0)"));
    m_requestNo = inventory::NameLabel(this, "RequestNo");
    m_itemNo = inventory::NameLabel(this, "ItemNo");
}

void LineDialog::LayOut(std::initializer_list<DetailRow> rows)
{
    const DetailButtons buttons = MakeDetailButtons(this);
    m_save = buttons.save;
    m_cancel = buttons.cancel;
    // The two head rows go in front of the caller's rows, so the document and line number stay on
    // top.
    std::vector<DetailRow> all{{m_label1, m_requestNo}, {new QLabel(QStringLiteral("Item No:"), this), m_itemNo}};
    all.insert(all.end(), rows.begin(), rows.end());
    LayOutDetails(*m_grid, all, buttons);
    SetDefaultButton(m_save);
    SetCancelButton(m_cancel);
    connect(m_save, &QPushButton::clicked, this, [this] { SaveClicked(); });
    // Cancel leaves m_saved as Begin set it, so after the dialog closes Saved() tells a cancel
    // from a save.
    connect(m_cancel, &QPushButton::clicked, this, [this] { hide(); });
}

void LineDialog::Begin(DocKind kind, std::int32_t owner, int itemNo, bool adding)
{
    m_kind = kind;
    m_owner = owner;
    m_adding = adding;
    m_saved = false;
    const bool order = kind == DocKind::Order;
    // With m_line "Item", an edit in requisition 12 reads "Edit Item in Requisition: 12".
    SetCaption((adding ? QStringLiteral("Add ") + m_line + QStringLiteral(" to ")
                       : QStringLiteral("Edit ") + m_line + QStringLiteral(" in "))
               + (order ? QStringLiteral("Order: ") : QStringLiteral("Requisition: ")) + QString::number(owner));
    m_label1->setText(order ? QStringLiteral("Order No:") : QStringLiteral("Requisition:"));
    m_requestNo->setText(QString::number(owner));
    m_itemNo->setText(QString::number(itemNo));
}

void LineDialog::Stored(int number)
{
    m_itemNo->setText(QString::number(number));
    m_saved = true;
    hide();
}

void LineDialog::SaveFailed(const db::Error& error)
{
    ui::Msg::Show(this, QStringLiteral("An error occurred while trying to save record details.\n\n") + error.message(),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Save Item"));
}

} // namespace orvane::purchasing
