#pragma once

#include "alarms/EscalationScan.h"
#include "ui/Form.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orvane::alarms {

class AlertSender;

// The monitor window "Orvane 3.3 - Alarms and Alerts": the options of the
// scan, the counts and times of the last scan, the coloured state, Start,
// Stop and Close, and the 1000 ms timer that runs a scan once every refresh
// period. Reads its settings at load and writes them back at unload. Owns
// the alert sender and the priority rules; the scan itself is the plain
// ScanRequests. GUI thread only.
class MainForm : public ui::Form {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    void StartClicked();
    void StopClicked();
    void ExitClicked();
    void OnTick();
    // The refresh period box lost the focus: check and take its value.
    void RefreshPeriodLostFocus();
    // The desktop session is ending: refused with a message; false.
    bool QuerySessionEnd();

    void ScanRequests();

    // Test seams: the clock of the scans and a sender in place of the mail
    // layer (not owned).
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void UseAlertSender(AlertSender* sender) { m_senderOverride = sender; }

    QTimer* Timer1() const { return m_timer; }
    int RefreshPeriod() const { return m_refreshPeriod; }
    bool IsScanning() const { return m_scanning; }

protected:
    void Load() override;
    void FirstActivate() override;
    void QueryUnload(bool& cancel, ui::UnloadMode mode) override;
    void Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Stopped, Running, Waiting };
    void ShowState(State state);
    void SetStatusText(const QString& text);
    void SetProgress(int percent);   // -1 turns the bar off
    ScanOptions CurrentOptions() const;
    AlertSender& Sender();
    void ShowCounts(const ScanCounts& counts);
    void CloseDatabase();

    QLineEdit* m_startTime = nullptr;
    QLineEdit* m_endTime = nullptr;
    QCheckBox* m_weekends = nullptr;
    QLineEdit* m_refreshPeriodBox = nullptr;
    QLabel* m_callsFound = nullptr;
    QLabel* m_callsEscalated = nullptr;
    QLabel* m_pastScheduled = nullptr;
    QLabel* m_lastRefresh = nullptr;
    QLabel* m_nextRefresh = nullptr;
    QLabel* m_currentStatus = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_exit = nullptr;
    QTimer* m_timer = nullptr;
    QProgressBar* m_statusLine = nullptr;
    QString m_statusText;
    bool m_barOn = false;

    int m_refreshPeriod = 30;
    int m_tickCount = 0;
    std::vector<PriorityRule> m_rules;
    bool m_scanning = false;
    bool m_stopRequested = false;
    bool m_closing = false;
    bool m_checkingPeriod = false;
    Clock m_clock;
    std::unique_ptr<AlertSender> m_sender;
    AlertSender* m_senderOverride = nullptr;
};

} // namespace orvane::alarms
