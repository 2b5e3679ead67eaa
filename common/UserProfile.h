#pragma once

#include "ui/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

// "User Profile": adds one end user to `Users`. Shown modally (by
// FindValue's add button); a successful save puts the new user id into
// DialogValues slot 10 and unloads the form, Cancel unloads it without
// saving. The lists fill from their lookup tables at their first
// drop-down. Writes through the session's AppDatabase. GUI thread only.
class UserProfile : public ui::Form {
    Q_OBJECT
public:
    explicit UserProfile(QWidget* parent = nullptr);

    QLineEdit* UserId() const { return m_userId; }
    QLineEdit* UserName() const { return m_userName; }
    QLineEdit* TelephoneNo() const { return m_telephone; }
    QLineEdit* NetworkId() const { return m_networkId; }
    QLineEdit* Warning() const { return m_warning; }
    QPlainTextEdit* Comments() const { return m_comments; }
    QLineEdit* EmailAddress() const { return m_email; }
    QComboBox* Department() const { return m_department; }
    QComboBox* SubDepartment() const { return m_subDepartment; }
    QComboBox* Location() const { return m_location; }
    QComboBox* Priority() const { return m_priority; }
    QCheckBox* AutoNotify() const { return m_autoNotify; }
    QPushButton* Savef() const { return m_save; }
    QPushButton* Cancelf() const { return m_cancel; }

    void Save();

protected:
    void Load() override;

private:
    QLineEdit* m_userId = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_telephone = nullptr;
    QLineEdit* m_networkId = nullptr;
    QLineEdit* m_warning = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QLineEdit* m_email = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_subDepartment = nullptr;
    QComboBox* m_location = nullptr;
    QComboBox* m_priority = nullptr;
    QCheckBox* m_autoNotify = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane
