#pragma once

#include "ui/Form.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orvane {

// "Set Orvane Options": the workstation's desk settings and the database's
// survey rule. Save writes every key and reloads the settings held for the
// run; Cancel writes nothing. Modal; owned by the caller (the main window).
class Options : public ui::Form {
    Q_OBJECT
public:
    explicit Options(QWidget* parent = nullptr);

    void LoadTemplateList();
    void ShowOptions();
    void SaveClicked();
    void CancelClicked();

protected:
    void Load() override;
    void Activate() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    QCheckBox* AddCheck(QWidget* page, const char* name, const char* caption);
    // Only one of the two preview boxes may be ticked.
    void PreviewClicked(QCheckBox* clicked, QCheckBox* other);

    QTabWidget* m_tabs;
    QLineEdit* m_user;
    QLabel* m_dbLocation;
    std::array<QRadioButton*, 3> m_mailType{};
    QCheckBox* m_shortMail;
    QCheckBox* m_sendActivity;
    QCheckBox* m_previewApp;
    QCheckBox* m_previewMail;
    QCheckBox* m_autoRespond;
    QCheckBox* m_hideToolBar;
    QCheckBox* m_lookupForms;
    QCheckBox* m_dividers;
    QComboBox* m_templates;
    QCheckBox* m_showActivities;
    QCheckBox* m_loadRequestList;
    QCheckBox* m_contactTab;
    QCheckBox* m_blankDates;
    QCheckBox* m_surveyOption;
    QCheckBox* m_mandatorySurvey;
    std::array<QCheckBox*, 4> m_itemPrint{};
    QCheckBox* m_requisBudgets;
    QCheckBox* m_orderBudgets;
    QPushButton* m_save;
    QPushButton* m_cancel;
    bool m_surveyEditable = false;
};

} // namespace orvane
