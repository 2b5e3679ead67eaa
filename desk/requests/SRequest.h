#pragma once

#include "common/RecordWindow.h"
#include "desk/requests/RequestNotices.h"
#include "desk/requests/RequestRules.h"

#include <QString>
#include <array>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace ui {
class BoundCheck;
class BoundCombo;
class BoundControl;
class BoundLabel;
class BoundMemo;
class BoundText;
class DataControl;
class Grid;
class MdiForm;
}

namespace orvane {

namespace requests {
struct InventoryItem;
}

// "Manage Service Requests": one outstanding request at a time from
// Current_Requests, moved through, added, changed and traced. A record window
// of the common frame; its rules (numbering, audit texts) are plain functions
// of RequestRules.h, called here.
//
// The window exists once; open it with ShowRequestWindow (RequestWindows.h).
// Its controls carry their names as object names and have accessors of the
// same names. GUI thread only.
class SRequest : public RecordWindow {
    Q_OBJECT
public:
    explicit SRequest(QWidget* parent = nullptr);
    ~SRequest() override;

    // Public members that other windows call.
    void AddNewRequest();
    // All requests of the window's table (or the login filter's), any
    // filter removed.
    virtual void ShowAllRequests();
    void SetAuditTrail(int changeType);

    // The validate step (the request decision table, the date boxes, the
    // number and the audit entry) and the explicit save, the frame's.
    void RecordRequestChange(int& action, bool& save);
    bool SaveRequest() { return SaveRecord(); }
    void ShowAuditTrail();
    // The Click of Closef: moves the request shown into the completed
    // requests (SRequestClose.cpp).
    void CloseServiceRequest();
    // Toolbar button 7: the links dialog for the request shown
    // (SRequestLinks.cpp).
    void SetRequestLinks();
    // Toolbar button 12 and its visibility, set at the first activation
    // (SRequestSurvey.cpp).
    void ConductSurvey();
    void ShowSurveyButton();

    // The database the window works on: its data control's, else the
    // application's (before the window has a record source).
    std::shared_ptr<db::Database> WorkingDatabase() const;
    // Ends that database's statements and read transaction; a failure there
    // is of no matter to the caller.
    void IdleDatabase() const;

    // The frame setup the windows over a request table share (the request
    // and completed windows): size, key, the save's words and find, object
    // link, user look-up.
    static RecordWindowSetup RequestTableSetup(const QString& name, const QString& table, const QString& caption);
    // The tip table of a window over a request table, once its toolbar
    // texts (setup.toolTips) are set: the toolbar buttons that have a text,
    // ActivityButton(0..2) from firstActivityKind and olebutton after them
    // on the tab, the activities grid hiding the tip.
    static void AddRequestTips(RecordWindowSetup& setup, int firstActivityKind);

    // The opener protocol: the tag of the RequestNo label.
    QString OpenerKey() const override;
    void SetOpenerKey(const QString& key) override;

    // Window values.
    qint32 CurrentRequestNo = 0;
    QString PendingTemplateName;
    QString LastAllocatedPerson;
    bool AllocationNoticeDue = false;
    bool AllocationNoticeSent = false;
    // A record is new while its RequestNo label is empty.
    bool IsNewRecord() const;
    // The activity grid on the current request's activities.
    void LoadActivities();

    // Templates (SRequestTemplates.cpp): toolbar button 10 and the copy of
    // the pending template into the record on screen, then its activities
    // into the request at its first save.
    void SelectTemplate();
    void ApplyTemplate();
    void CopyTemplateActivities(qint32 requestNo);

    // The request's user (SRequestUsers.cpp): the value finder over Users
    // by id or by name is the frame's FindUser (by name from the Contact
    // box); the user's details copied into the request, the pick list of
    // the user's outstanding requests, and the custom-column boxes of the
    // Notes tab (laid out at the first activation).
    void FillUserDetails(const QString& userId);
    void ShowUserRequests(const QString& userId);
    void SetUserFields();
    // The request's item (SRequestItems.cpp): the Inventory tab's list for
    // the chosen option, and an item's defaults copied into the request.
    void LoadItemsList();
    void ApplyItemDefaults(const requests::InventoryItem& item);

    // Controls above the tabs.
    ui::BoundLabel* RequestNo() const { return m_requestNo; }
    ui::BoundText* Requested() const { return m_requested; }
    ui::BoundCombo* Priority() const { return m_priority; }
    ui::BoundCombo* RequestType() const { return m_requestType; }
    ui::BoundCombo* CurrentStatus() const { return m_currentStatus; }
    ui::BoundMemo* Description() const { return m_description; }
    ui::BoundCombo* SystemCode() const { return m_systemCode; }
    ui::BoundCombo* Product() const { return m_product; }
    QFrame* Shape1() const { return m_shape1; }
    QLineEdit* FindRequest() const { return m_findRequest; }
    QTabWidget* SSTab1() const { return m_tabs; }
    ui::DataControl* Data2() const { return m_data2; }
    ui::DataControl* Data3() const { return m_data3; }
    // Contact.
    ui::BoundText* UserId() const { return m_userId; }
    ui::BoundCombo* Department() const { return m_department; }
    ui::BoundCombo* SubDept() const { return m_subDept; }
    ui::BoundCombo* Location() const { return m_location; }
    QLabel* DepartmentName() const { return m_departmentName; }
    QLabel* SubDeptName() const { return m_subDeptName; }
    QLabel* LocationName() const { return m_locationName; }
    ui::BoundText* Contact() const { return m_contact; }
    ui::BoundText* Telephone() const { return m_telephone; }
    QPushButton* ExtButton(int index) const { return m_extButton.at(size_t(index)); }
    QPushButton* ShowRequests() const { return m_showRequests; }
    // Allocate.
    ui::BoundText* Allocated() const { return m_allocated; }
    ui::BoundCombo* WorkGroup() const { return m_workGroup; }
    ui::BoundCombo* Personnel() const { return m_personnel; }
    QLabel* PersonnelNo() const { return m_personnelNo; }
    ui::BoundText* RefNo() const { return m_refNo; }
    ui::BoundText* AllocateNotes() const { return m_allocateNotes; }
    QPushButton* Respondf() const { return m_respond; }
    ui::BoundLabel* ResponseTime() const { return m_responseTime; }
    QPushButton* Notifyf() const { return m_notify; }
    QPushButton* Skillsf() const { return m_skills; }
    // Activity.
    ui::Grid* TDBGrid1() const { return m_grid1; }
    QPushButton* ActivityButton(int index) const { return m_activityButton.at(size_t(index)); }
    // Schedule.
    ui::BoundText* Scheduled() const { return m_scheduled; }
    ui::BoundText* ScheduleNotes() const { return m_scheduleNotes; }
    ui::BoundCombo* EscalationId() const { return m_escalationId; }
    // Close.
    ui::BoundText* Completed() const { return m_completed; }
    ui::BoundCombo* ResolutionCode() const { return m_resolutionCode; }
    ui::BoundMemo* Resolution() const { return m_resolution; }
    ui::BoundLabel* LeadTime() const { return m_leadTime; }
    ui::BoundLabel* DownTime() const { return m_downTime; }
    ui::BoundText* HoursWorked() const { return m_hoursWorked; }
    ui::BoundText* TotalCost() const { return m_totalCost; }
    ui::BoundCheck* Check1() const { return m_check1; }
    QPushButton* Closef() const { return m_close; }
    QCheckBox* AddSolution() const { return m_addSolution; }
    // Inventory.
    ui::BoundText* ItemId() const { return m_itemId; }
    ui::BoundText* NetworkId() const { return m_networkId; }
    ui::BoundCheck* DownFlag() const { return m_downFlag; }
    ui::Grid* TDBGrid2() const { return m_grid2; }
    QRadioButton* InventoryOption(int index) const { return m_inventoryOption.at(size_t(index)); }
    // Notes.
    ui::BoundMemo* Notes() const { return m_notes; }
    QLabel* UserFieldLabel(int index) const { return m_userFieldLabel.at(size_t(index)); }
    ui::BoundText* UserField(int index) const { return m_userField.at(size_t(index)); }
    ui::BoundCheck* UserCheckBox(int index) const { return m_userCheckBox.at(size_t(index)); }
    QPushButton* olebutton() const { return m_oleButton; }

signals:
    // A request was stored under number (wasNew: its first store). Audit
    // rows and notices that follow a store hang off this.
    void RequestStored(qint32 number, bool wasNew);
    // The tab shown changed (after the window's own tab work), or another
    // record became current while the activity or inventory tab is shown.
    void TabShown(int index);
    // A toolbar button whose action belongs to a feature (4 print, 5 send,
    // 7 links, 8 solutions, 10 template, 12 survey).
    void ToolbarFeature(int index);
    // A new request was started with PendingTemplateName set.
    void TemplateDue();
    // The first successful save of a request with a pending template.
    void TemplateActivitiesDue(qint32 requestNo);
    // A saved change was stored while an allocation notice is due.
    void AllocationNoticeWanted();

protected:
    // For the windows that show other request tables with the same controls
    // (the completed requests): their own frame setup; the request window's
    // features are not connected.
    SRequest(RecordWindowSetup setup, QWidget* parent);

    void ShowAllRecords() override;
    void FirstActivation() override;
    void AfterFirstActivation() override;
    void RecordShown() override;
    void ValidateRecord(int& action, bool& save) override;
    void RecordStored(const QByteArray& bookmark, bool wasNew) override;
    void SaveFinished(bool stored) override;
    void ToolbarAction(int index) override;
    QString ChangedByAnotherUserText() const override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;
    // Whether a yes/no custom column gets a check box; otherwise it is
    // shown in its text box, re-formatted Yes or No when the box is left.
    virtual bool YesNoColumnsInCheckBoxes() const { return true; }
    // The user boxes (id, look-up buttons, "Show Outstanding...") with the
    // custom-column boxes, and the item box with its list (SRequestUsers.cpp,
    // SRequestItems.cpp): the request and completed-request windows both
    // work them.
    void ConnectUsers();
    void ConnectItems();

private:
    // SRequestTabs.cpp: the controls of the header and the seven tabs.
    void BuildHeader();
    void BuildTabs();
    QWidget* BuildContactTab();
    QWidget* BuildAllocateTab();
    QWidget* BuildActivityTab();
    QWidget* BuildScheduleTab();
    QWidget* BuildCloseTab();
    QWidget* BuildInventoryTab();
    QWidget* BuildNotesTab();
    // SRequestControls.cpp: drop-downs, name labels, date boxes, the quick
    // box, the tool tips (the object link is the frame's, on "Requests").
    void ConnectControls();
    void FillDropDown(ui::BoundCombo* box, const QString& table);
    void ShowNameLabel(ui::BoundCombo* box);
    void SubDeptChanged();
    bool CheckDateBox(ui::BoundText* box);
    void ShowQuickBox();
    void QuickBoxEnter();
    void TabClicked(int index);
    bool ControlEvent(QObject* watched, QEvent* event);
    // SRequestAudit.cpp.
    RequestScreen ScreenValues() const;
    QString ChangedValuesText() const;
    // SRequestSave.cpp.
    void StorePendingAudits(qint32 number, bool wasNew);
    // Features of the request work join here (one call per feature).
    void ConnectFeatures();
    // SRequestSearches.cpp: the solution search and the skills search.
    void ConnectSearches();
    void ConnectTemplates();
    // SRequestClose.cpp.
    void ConnectClose();
    // SRequestUsers.cpp and SRequestItems.cpp.
    void ConnectUserFields();
    void UserIdLostFocus();
    void ShowRequestsClicked();
    void UserFieldLostFocus(int index);
    void ItemIdLostFocus();
    // SRequestLinks.cpp, SRequestSurvey.cpp.
    void ConnectLinks();
    void RereadCurrentRecord();
    void ConnectSurvey();
    requests::RequestTexts NoticeTexts() const;

    // Audit rows decided by the validate step, written once the row is stored.
    struct PendingAudit {
        int changeType = 0;
        QString details;
    };
    std::vector<PendingAudit> m_pendingAudits;
    bool m_noticeAfterStore = false;
    // The request the pending template was applied to (0: a new record), and
    // whether the last store was a new record's: the activities go only to
    // that request.
    qint32 m_templateFor = 0;
    bool m_lastStoreWasNew = false;
    // Set while the close saves the request: the save records no "Closed"
    // entry, as the close writes the one "Closed" row with the move.
    bool m_closing = false;

    ui::BoundLabel* m_requestNo = nullptr;
    ui::BoundText* m_requested = nullptr;
    ui::BoundCombo* m_priority = nullptr;
    ui::BoundCombo* m_requestType = nullptr;
    ui::BoundCombo* m_currentStatus = nullptr;
    ui::BoundMemo* m_description = nullptr;
    ui::BoundCombo* m_systemCode = nullptr;
    ui::BoundCombo* m_product = nullptr;
    QFrame* m_shape1 = nullptr;
    QLineEdit* m_findRequest = nullptr;
    QTabWidget* m_tabs = nullptr;
    ui::DataControl* m_data2 = nullptr;
    ui::DataControl* m_data3 = nullptr;
    ui::BoundText* m_userId = nullptr;
    ui::BoundCombo* m_department = nullptr;
    ui::BoundCombo* m_subDept = nullptr;
    ui::BoundCombo* m_location = nullptr;
    QLabel* m_departmentName = nullptr;
    QLabel* m_subDeptName = nullptr;
    QLabel* m_locationName = nullptr;
    ui::BoundText* m_contact = nullptr;
    ui::BoundText* m_telephone = nullptr;
    std::array<QPushButton*, 2> m_extButton{};
    QPushButton* m_showRequests = nullptr;
    ui::BoundText* m_allocated = nullptr;
    ui::BoundCombo* m_workGroup = nullptr;
    ui::BoundCombo* m_personnel = nullptr;
    QLabel* m_personnelNo = nullptr;
    ui::BoundText* m_refNo = nullptr;
    ui::BoundText* m_allocateNotes = nullptr;
    QPushButton* m_respond = nullptr;
    ui::BoundLabel* m_responseTime = nullptr;
    QPushButton* m_notify = nullptr;
    QPushButton* m_skills = nullptr;
    ui::Grid* m_grid1 = nullptr;
    std::array<QPushButton*, 3> m_activityButton{};
    ui::BoundText* m_scheduled = nullptr;
    ui::BoundText* m_scheduleNotes = nullptr;
    ui::BoundCombo* m_escalationId = nullptr;
    ui::BoundText* m_completed = nullptr;
    ui::BoundCombo* m_resolutionCode = nullptr;
    ui::BoundMemo* m_resolution = nullptr;
    ui::BoundLabel* m_leadTime = nullptr;
    ui::BoundLabel* m_downTime = nullptr;
    ui::BoundText* m_hoursWorked = nullptr;
    ui::BoundText* m_totalCost = nullptr;
    ui::BoundCheck* m_check1 = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_addSolution = nullptr;
    ui::BoundText* m_itemId = nullptr;
    ui::BoundText* m_networkId = nullptr;
    ui::BoundCheck* m_downFlag = nullptr;
    ui::Grid* m_grid2 = nullptr;
    std::array<QRadioButton*, 4> m_inventoryOption{};
    ui::BoundMemo* m_notes = nullptr;
    std::array<QLabel*, 4> m_userFieldLabel{};
    std::array<ui::BoundText*, 4> m_userField{};
    std::array<ui::BoundCheck*, 4> m_userCheckBox{};
    QPushButton* m_oleButton = nullptr;
};

} // namespace orvane
