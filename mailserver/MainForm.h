#pragma once

#include "PasswordVault.h"
#include "Responder.h"
#include "ResponderParams.h"
#include "ServerMailbox.h"
#include "ui/Form.h"

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace orvane {

// The server window "Orvane 3.3 Email Server": opens the database and its
// tables at the first activation, starts and stops processing, and every
// 5000 ms, while running, has the Responder process the inbox and shows
// the run counters. Owns the Responder, the mailbox and the parameters.
// GUI thread only.
class MainForm : public ui::Form {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    bool OpenServerTables();
    bool LoadParameters();
    bool CheckStartParameters();
    bool SignOnMail();
    void ProcessInbox();
    void ShowCounters();
    int GetNextCounter();

    void StartProcess();
    void StopProcess();
    void SetParameters();
    // The run state is the colour of the status label, nothing else.
    bool IsRunning() const;

    Responder& Server() { return *m_server; }
    ResponderParams& Parameters() { return m_params; }
    // Test seam: a mailbox in place of the configured transport.
    void UseMailbox(ServerMailbox* mailbox);

    QTimer* Timer1() const { return m_timer; }

protected:
    void Load() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;

private:
    void OnTick();
    void SetStatusLine(const QString& text);
    void SetRunState(bool running);
    // Names the mailbox or server the settings point the server at.
    void ShowMailSource();

    ResponderParams m_params;
    PasswordVault m_vault;
    TransportMailbox m_transport;
    // Forwards to the transport, or to the mailbox a test hands in.
    class Mailbox;
    std::unique_ptr<Mailbox> m_mailbox;
    std::unique_ptr<Responder> m_server;
    QString m_dbPath;

    std::array<QPushButton*, 3> m_cmdButton{};
    QLabel* m_processStatus = nullptr;
    std::array<QLabel*, 5> m_reqCounter{};
    QLabel* m_statusLine = nullptr;
    QLabel* m_mailSource = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace orvane
