#pragma once

#include "ui/Form.h"

class QPushButton;

namespace orvane {

// "Find Record": asked at each match of a search whether to go on.
// "Find &Next" sets the tag to "Next", "&Close" empties it; both hide the
// dialog, whose caller reads the tag and unloads it. GUI thread only.
class FindRecord2 : public ui::Form {
    Q_OBJECT
public:
    explicit FindRecord2(QWidget* parent = nullptr);

    QPushButton* nextf() const { return m_next; }
    QPushButton* cancelf() const { return m_cancel; }

protected:
    void Load() override;

private:
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane
