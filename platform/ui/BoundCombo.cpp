/*
 * Binds an editable combo's text to a field, converting through FieldText with the type remembered
 * from the last ShowValue; m_showing mutes the text signal while a record is shown.
 */
#include "BoundCombo.h"

#include "FieldText.h"

#include <QLineEdit>

namespace ui {

BoundCombo::BoundCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::currentTextChanged, this, [this] { MarkChanged(); });
}

QVariant BoundCombo::BoundValue() const { return FieldText::FromText(currentText(), m_type); }

void BoundCombo::ShowValue(const QVariant& value, db::FieldType type)
{
    m_type = type;
    m_showing = true;
    SetText(FieldText::ToText(value, type));
    m_showing = false;
    SetDataChanged(false);
}

void BoundCombo::SetMaxLength(int length)
{
    BoundControl::SetMaxLength(length);
    if (lineEdit())
        lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

void BoundCombo::SetText(const QString& text)
{
    // A listed text selects its row, matched with case, so the index follows the text; "abc" does
    // not pick "ABC".
    const int index = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    else
        setEditText(text);
}

void BoundCombo::showPopup()
{
    // Filling the list may change the current text; keep what is shown.
    const QString shown = currentText();
    // The flag is restored after the handler, so an edit made before the drop-down still counts
    // and refilling adds none.
    const bool changed = DataChanged();
    m_showing = true;
    emit DroppingDown();
    if (currentText() != shown)
        SetText(shown);
    m_showing = false;
    SetDataChanged(changed);
    QComboBox::showPopup();
}

} // namespace ui
