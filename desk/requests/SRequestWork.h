#pragma once

#include "desk/requests/RequestNotices.h"

#include <QObject>

namespace orvane {

class SRequest;

// The work on a request in its window: allocation, priority and response on
// the Allocate tab, the activities and their cost, the completion stamps and
// times of the Close tab, and the notices. It connects to the window's
// controls and signals and calls the plain request rules; it holds no state
// of its own beyond the window's values. Owned by the window. GUI thread.
class SRequestWork : public QObject {
    Q_OBJECT
public:
    explicit SRequestWork(SRequest& window);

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

    SRequest& m_window;
    bool m_refusing = false;
};

// Joins the request work to the window; called once from its constructor.
void ConnectRequestWork(SRequest& window);

} // namespace orvane
