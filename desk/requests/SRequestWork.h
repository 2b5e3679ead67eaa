#pragma once

#include "desk/requests/RequestMail.h"
#include "desk/requests/RequestNotices.h"

#include <QObject>

namespace orvane {

class SRequest;

// The work on a request in its window: allocation, priority and response on
// the Allocate tab, the activities and their cost, the completion stamps and
// times of the Close tab, the notices and the work sheet. It connects to the
// window's controls and signals and calls the plain request rules; it holds
// no state of its own beyond the window's values. Owned by the window.
// GUI thread.
//
// On the completed requests (completedRequests set) the same work is milder:
// a person is taken without the availability question, a work group stamps
// only an empty allocation time, a priority never replaces an escalation id
// nor puts one the list lacks, the notices leave no audit row and the
// allocation notice has no reference line, and the activity dialog works in
// its "Complete" context.
class SRequestWork : public QObject {
    Q_OBJECT
public:
    explicit SRequestWork(SRequest& window, bool completedRequests = false);

    void AllocateToPerson(bool click);
    void WorkGroupClicked();
    void NotifyClicked();
    void PriorityClicked();
    void PriorityChanged();
    void ShowPriorityColour();
    void RecordResponse();

    void CalculateLeadTime();
    void CalculateRequestCost();
    void CloseTabShown();
    void ResolutionCodeClicked();
    void CompletedLostFocus();

    void LoadActivities();
    void ActivityButtonClicked(int index);

    void SendUserNotice(requests::UserNoticeKind kind);
    void SendAllocationNotice();
    void SendRequestMessage();

    // Toolbar button 4: the saved request's work sheet, straight to the
    // current printer.
    void PrintWorkSheet();

    // The window's boxes as the notices read them.
    requests::RequestTexts ScreenTexts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hours, cost and times in their display forms, marking nothing changed.
    void ShowDisplayForms();
    // The saved number of the current request, 0 for a new one.
    qint64 SavedRequestNo() const;
    QString StoredText(const QString& column) const;

    // The escalation id of the chosen priority into an empty box, as the
    // completed requests take it.
    void TakePriorityEscalation();
    requests::AuditWriter AuditOf();

    SRequest& m_window;
    const bool m_completed;
    bool m_refusing = false;
};

// Joins the request work to the window; called once from its constructor.
void ConnectRequestWork(SRequest& window);
void ConnectCompletedRequestWork(SRequest& window);
// The "Skills Search..." button: the person chosen is allocated as if typed.
void ConnectSkillsSearch(SRequest& window);

} // namespace orvane
