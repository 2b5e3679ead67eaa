#pragma once

#include "ui/Form.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class QLabel;
class QPushButton;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Manage Request Links": every outstanding request in a grid, the request
// of the request window and those linked to it selected at the first
// activation. "&Set Links" gives the selected requests one new link key,
// "C&lear Links" empties theirs, "&Cancel" leaves them; each unloads the
// dialog (Set Links only when something is selected).
//
// The caller names the request with SetCurrentRequest before the first
// activation, shows the dialog modally and unloads it. GUI thread only.
class SetLinks : public ui::Form {
    Q_OBJECT
public:
    explicit SetLinks(QWidget* parent = nullptr);
    ~SetLinks() override;

    // The request window's current request and its link key ("" for none).
    void SetCurrentRequest(qint32 requestNo, const QString& linkId);

    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QLabel* SSPanel1() const { return m_panel; }
    QPushButton* setf() const { return m_set; }
    QPushButton* clearf() const { return m_clear; }
    QPushButton* cancelf() const { return m_cancel; }

    void LinkSelectedRequests();
    void ClearSelectedLinks();

    // The request numbers of the selected rows, in row order.
    std::vector<qint32> SelectedRequests() const;

protected:
    void Load() override;
    void FirstActivate() override;

private:
    qint32 m_requestNo = 0;
    QString m_linkId;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
    QLabel* m_panel = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane
