/*
 * Shows a field as label text and reads it back by the type last shown; SetCaption marks a change
 * when the text differs, ShowValue clears it.
 */
#include "BoundLabel.h"

#include "FieldText.h"

namespace ui {

BoundLabel::BoundLabel(QWidget* parent) : QLabel(parent) {}

QVariant BoundLabel::BoundValue() const { return FieldText::FromText(text(), m_type); }

void BoundLabel::ShowValue(const QVariant& value, db::FieldType type)
{
    m_type = type;
    setText(FieldText::ToText(value, type));
    SetDataChanged(false);
}

void BoundLabel::SetCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    MarkChanged();
}

} // namespace ui
