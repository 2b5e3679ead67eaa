#pragma once

#include "ui/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

class CField;

// "Custom Field Details": name, type, size and mandatory flag of a new
// custom column of the table that CField has chosen. Modal over CField.
class CField2 : public ui::Form {
    Q_OBJECT
public:
    explicit CField2(CField* owner);

    // Adds the column described by the controls to table (for requests,
    // to every request table at once). With report set, a failure is shown.
    bool AddCustomField(const QString& table, bool report);

    void TypeClicked();
    void SaveClicked();
    void CancelClicked();

protected:
    void Load() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void Refuse(QWidget* focus, const QString& reason);

    CField* m_owner;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLineEdit* m_size;
    QCheckBox* m_mandatory;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace orvane
