/*
 * Edits a field as one line of text, converted by FieldText with the type of the last ShowValue;
 * m_showing keeps that filling from counting as a user's change.
 */
#include "BoundText.h"

#include "FieldText.h"

#include <QSignalBlocker>

namespace ui {

BoundText::BoundText(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
}

QVariant BoundText::BoundValue() const { return FieldText::FromText(text(), m_type); }

void BoundText::ShowValue(const QVariant& value, db::FieldType type)
{
    m_type = type;
    m_showing = true;
    setText(FieldText::ToText(value, type));
    // A long value is seen from its beginning.
    setCursorPosition(0);
    m_showing = false;
    SetDataChanged(false);
}

void BoundText::SetMaxLength(int length)
{
    BoundControl::SetMaxLength(length);
    // QLineEdit's own default is 32767; 0 means no limit here.
    setMaxLength(length > 0 ? length : 32767);
}

} // namespace ui
