#pragma once

#include "ui/Form.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

// "Template Activity Details": adds or edits one pre-defined activity of a
// template. The caller loads it, calls Begin (add: the template, the new
// number and the proposed work group and person) or BeginEdit (the
// template and the activity's number), shows it modally and unloads it.
// Save stores the row and hides the dialog; a failed store keeps it open
// with its values. GUI thread only.
class TActivity : public ui::Form {
    Q_OBJECT
public:
    explicit TActivity(QWidget* parent = nullptr);

    void Begin(const QString& templateName, int actNo, const QString& workGroup, const QString& personnel);
    void BeginEdit(const QString& templateName, int actNo);
    // True once a save has stored the row.
    bool Saved() const { return m_saved; }

    QLabel* TemplateName() const { return m_templateName; }
    QLabel* ActivityNo() const { return m_activityNo; }
    QComboBox* WorkGroup() const { return m_workGroup; }
    QComboBox* Personnel() const { return m_personnel; }
    QPlainTextEdit* Description() const { return m_description; }
    QLineEdit* Duration() const { return m_duration; }
    QLineEdit* ChargeRate() const { return m_chargeRate; }
    QPushButton* SaveDetails() const { return m_save; }
    QPushButton* Cancelf() const { return m_cancel; }

    void SaveClicked();

protected:
    void Load() override;

private:
    bool m_adding = true;
    bool m_saved = false;
    QLabel* m_templateName = nullptr;
    QLabel* m_activityNo = nullptr;
    QComboBox* m_workGroup = nullptr;
    QComboBox* m_personnel = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_duration = nullptr;
    QLineEdit* m_chargeRate = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane
