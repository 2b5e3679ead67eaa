#pragma once

#include "BoundControl.h"

#include <QPlainTextEdit>

namespace ui {

// A bound multi-line text box (memo fields, long descriptions). An empty
// box stores Null; MaxLength cuts typed text at that many characters.
class BoundMemo : public QPlainTextEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundMemo(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    QVariant BoundValue() const override;
    void ShowValue(const QVariant& value, db::FieldType type) override;
    QString Text() const { return toPlainText(); }
    void SetText(const QString& text) { setPlainText(text); }

private:
    void EnforceMaxLength();
    db::FieldType m_type = db::FieldType::Memo;
};

} // namespace ui
