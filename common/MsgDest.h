#pragma once

#include "ui/Form.h"

#include <array>

class QRadioButton;
class QPushButton;

namespace orvane {

// Select Message Destination: who a request message goes to. The caller
// loads it, may append " [" value "]" to the captions of options 0 to 2,
// shows it modally and reads session().DialogValues[1]: "0" to "3", or ""
// for Cancel or OK without a choice. Unloads itself. GUI thread.
class MsgDest : public ui::Form {
    Q_OBJECT
public:
    explicit MsgDest(QWidget* parent = nullptr);

    QRadioButton* SendOption(int index) const { return m_options.at(size_t(index)); }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void Load() override;

private:
    void OkClicked();
    void CancelClicked();

    std::array<QRadioButton*, 4> m_options{};
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace orvane
