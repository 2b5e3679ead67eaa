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
    QLineEdit* m_userId;
    QLineEdit* m_userName;
    QLineEdit* m_telephone;
    QLineEdit* m_networkId;
    QLineEdit* m_warning;
    QPlainTextEdit* m_comments;
    QLineEdit* m_email;
    QComboBox* m_department;
    QComboBox* m_subDepartment;
    QComboBox* m_location;
    QComboBox* m_priority;
    QCheckBox* m_autoNotify;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace orvane
