#pragma once

#include "BoundControl.h"

#include <QComboBox>

namespace ui {

// A bound drop-down list with an editable text (the combo box of the
// record windows). Its text is the bound value; an empty text stores Null.
// DroppingDown is emitted just before the list opens, so that callers can
// fill it at every drop-down.
class BoundCombo : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit BoundCombo(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    QVariant BoundValue() const override;
    void ShowValue(const QVariant& value, db::FieldType type) override;
    void SetMaxLength(int length) override;
    QString Text() const { return currentText(); }
    void SetText(const QString& text);
    void showPopup() override;

signals:
    void DroppingDown();

private:
    db::FieldType m_type = db::FieldType::Text;
};

} // namespace ui
