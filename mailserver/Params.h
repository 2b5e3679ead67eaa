#pragma once

#include "ui/Form.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvane {

class PasswordVault;
struct ResponderParams;

// "Email Server Parameters": shows the parameters held in memory and saves
// them through SaveParameters. Loaded anew for each showing; the server
// window owns the parameters and the vault. GUI thread only.
class Params : public ui::Form {
    Q_OBJECT
public:
    Params(ResponderParams& memory, PasswordVault& vault, QString dbPath, QWidget* parent = nullptr);

    bool ShowParameters();
    bool SaveParameters();
    bool LoadResponderTemplates();

protected:
    void Load() override;
    void Activate() override;

private:
    ResponderParams& m_memory;
    PasswordVault& m_vault;
    QString m_dbPath;

    QLineEdit* m_loginName = nullptr;
    QLineEdit* m_loginPassword = nullptr;
    std::array<QLineEdit*, 4> m_headerText{};
    QCheckBox* m_searchBody = nullptr;
    QCheckBox* m_getDateTimes = nullptr;
    QCheckBox* m_confirmation = nullptr;
    QCheckBox* m_sendActivityDetails = nullptr;
    QCheckBox* m_useTemplate = nullptr;
    QComboBox* m_templateList = nullptr;
    QPushButton* m_savef = nullptr;
    QPushButton* m_cancelf = nullptr;
};

} // namespace orvane
