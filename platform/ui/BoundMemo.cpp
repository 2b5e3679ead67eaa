/*
 * Edits a field as plain text; each text change is first cut to MaxLength, then marked, unless
 * ShowValue is filling the box.
 */
#include "BoundMemo.h"

#include "FieldText.h"

namespace ui {

BoundMemo::BoundMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        EnforceMaxLength();
        MarkChanged();
    });
}

QVariant BoundMemo::BoundValue() const { return FieldText::FromText(toPlainText(), m_type); }

void BoundMemo::ShowValue(const QVariant& value, db::FieldType type)
{
    m_type = type;
    m_showing = true;
    setPlainText(FieldText::ToText(value, type));
    m_showing = false;
    SetDataChanged(false);
}

void BoundMemo::EnforceMaxLength()
{
    const int max = MaxLength();
    if (max <= 0 || toPlainText().size() <= max)
        return;
    // setPlainText puts the cursor back at the start, so its place is kept, capped at the limit:
    // 12 with a limit of 10 becomes 10.
    QTextCursor cursor = textCursor();
    const int position = std::min(cursor.position(), max);
    // Without this the cut would raise textChanged and enter this handler again.
    const QSignalBlocker blocker(this);
    setPlainText(toPlainText().left(max));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

} // namespace ui
