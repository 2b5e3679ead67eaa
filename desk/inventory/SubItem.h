#pragma once

#include "ui/Form.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

// "Sub-Item Details": adds or edits one sub-item of an inventory item. The
// caller loads it, calls BeginAdd (the item and the number to show) or
// BeginEdit (the item and the sub-item's number), shows it modally and
// unloads it. Save writes the row and hides the dialog; a new sub-item gets
// its number only when it is written, from the rows stored then, so the
// shown number is the one it gets unless another desk added one meanwhile.
// A failed write keeps the dialog open with what was typed. GUI thread only.
class SubItem : public ui::Form {
    Q_OBJECT
public:
    explicit SubItem(QWidget* parent = nullptr);

    void BeginAdd(const QString& itemId, int number);
    void BeginEdit(const QString& itemId, int number);
    // The number stored by the last successful save; 0 before one.
    int SavedNumber() const { return m_savedNumber; }
    bool IsAdding() const { return m_adding; }

    QLabel* ItemId() const { return m_itemId; }
    QLabel* ItemNo() const { return m_itemNo; }
    QLineEdit* SubItemId() const { return m_subItemId; }
    QComboBox* ProductCode() const { return m_productCode; }
    QLineEdit* ModelNo() const { return m_modelNo; }
    QPlainTextEdit* Description() const { return m_description; }
    QPushButton* SaveDetails() const { return m_save; }
    QPushButton* Cancelf() const { return m_cancel; }

    void SaveClicked();
    // A code chosen from the product list: its model number and description
    // replace what the boxes hold. Typing a code fills nothing.
    void ProductChosen(const QString& code);

    static constexpr int kDescriptionLength = 50;

protected:
    void Load() override;

private:
    bool m_adding = true;
    int m_savedNumber = 0;
    QLabel* m_itemId = nullptr;
    QLabel* m_itemNo = nullptr;
    QLineEdit* m_subItemId = nullptr;
    QComboBox* m_productCode = nullptr;
    QLineEdit* m_modelNo = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane
