#pragma once

#include "ui/Form.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace db {
class Database;
}

namespace orvane {

// The follow-up time of a survey: the business hours from the request's
// completion to the survey as "0.00"; "0.00" when the request has no
// completion time or the survey time is no date.
QString SurveyFollowUpText(const QDateTime& completed, const QString& surveyed);

// "User Satisfaction Survey": the user and request details of one
// outstanding request and the survey taken for it, stored in the table
// Survey (one row per request). The caller loads it, calls
// ShowRequestDetails and shows it modally only when that gives true, then
// unloads it. "&Save Details" stores the survey and unloads the dialog;
// "&Cancel" unloads it. GUI thread only.
class Survey : public ui::Form {
    Q_OBJECT
public:
    explicit Survey(QWidget* parent = nullptr);
    ~Survey() override;

    // Fills the dialog from request `SelectedRequest` of Current_Requests and
    // its survey; false (after the message) when the request is not there.
    bool ShowRequestDetails(qint32 SelectedRequest);

    QTabWidget* SSTab1() const { return m_tabs; }
    QLabel* UserId() const { return m_userId; }
    QLabel* ContactName() const { return m_contactName; }
    QLabel* TelephoneNo() const { return m_telephoneNo; }
    QLabel* Department() const { return m_department; }
    QLabel* SubDepartment() const { return m_subDepartment; }
    QLabel* Location() const { return m_location; }
    QLabel* RequestNo() const { return m_requestNo; }
    QLabel* Requested() const { return m_requested; }
    QLabel* Description() const { return m_description; }
    QLabel* Completed() const { return m_completed; }
    QLabel* Resolution() const { return m_resolution; }
    QLineEdit* Surveyed() const { return m_surveyed; }
    QLineEdit* SurveyedBy() const { return m_surveyedBy; }
    QPlainTextEdit* Comments() const { return m_comments; }
    QGroupBox* SatisfactionFrame() const { return m_frame; }
    QRadioButton* LevelOption(int index) const { return m_level.at(size_t(index)); }
    QLabel* FollowUpTime() const { return m_followUpTime; }
    QPushButton* savef() const { return m_save; }
    QPushButton* closef() const { return m_close; }

    // The Click of "&Save Details".
    void SaveSurvey();
    // Leaving Surveyed: empty clears the follow-up time, a date recomputes
    // it, anything else is refused with the focus back in the box. False
    // when refused.
    bool SurveyedLeft();

protected:
    void Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadSurvey(db::Database& database, qint32 requestNo);
    void CalculateFollowUpTime();
    int SelectedLevel() const;
    QLabel* AddValue(QWidget* page, int row, const QString& caption, const QString& name, bool tall = false);

    QDateTime m_completedAt;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_userId = nullptr;
    QLabel* m_contactName = nullptr;
    QLabel* m_telephoneNo = nullptr;
    QLabel* m_department = nullptr;
    QLabel* m_subDepartment = nullptr;
    QLabel* m_location = nullptr;
    QLabel* m_requestNo = nullptr;
    QLabel* m_requested = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_completed = nullptr;
    QLabel* m_resolution = nullptr;
    QLineEdit* m_surveyed = nullptr;
    QLineEdit* m_surveyedBy = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QGroupBox* m_frame = nullptr;
    std::array<QRadioButton*, 4> m_level{};
    QLabel* m_followUpTime = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace orvane
