#pragma once

#include "ui/Form.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvane {

// "Orvane 3.3 - Archiving": moves closed requests logged between two dates
// into Archived_Requests and back. Needs the administration right. One run
// at a time; the window stays responsive and cannot close during a run.
// Modal; owned by its opener.
class Archive : public ui::Form {
    Q_OBJECT
public:
    explicit Archive(QWidget* parent = nullptr);

    bool CheckArchiveDates();
    void ArchiveRequests();
    void CreateArchiveTable();
    void RestoreRequests();

    void ArchiveClicked();
    void RestoreClicked();
    // Leaving a date box: empty takes today, a date is rewritten as a Short Date.
    void DateLostFocus(QLineEdit* box);

    QString StatusText() const;
    bool Running() const { return m_running; }

protected:
    void Load() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;
    void Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Run;
    void SetStatus(const QString& text);
    void SetProgress(int percent);
    void HoldButtons(bool hold);

    QLineEdit* m_start;
    QLineEdit* m_end;
    QPushButton* m_archive;
    QPushButton* m_restore;
    QPushButton* m_cancel;
    QProgressBar* m_status;
    QString m_statusText;
    bool m_running = false;
    bool m_barOn = false;
};

} // namespace orvane
