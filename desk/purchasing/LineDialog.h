#pragma once

#include "desk/purchasing/PurchaseDocuments.h"
#include "desk/purchasing/PurchaseWidgets.h"
#include "ui/Form.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QPushButton;

namespace db {
class Error;
}

namespace orvane::purchasing {

// What the item and budget line dialogs share: the document and line
// number at the head, Save and Cancel at the foot (Enter saves, Escape
// hides), the caption of an add or an edit, and the message of a failed
// save. A dialog makes its own controls, then lays them out with LayOut,
// so the tab order runs through them to the buttons. GUI thread.
class LineDialog : public ui::Form {
public:
    bool Saved() const { return m_saved; }

    QLabel* Label1() const { return m_label1; }
    QLabel* RequestNo() const { return m_requestNo; }
    QLabel* ItemNo() const { return m_itemNo; }
    QPushButton* SaveDetails() const { return m_save; }
    QPushButton* Cancelf() const { return m_cancel; }

    virtual void SaveClicked() = 0;

protected:
    // line: what the captions call a line ("Item", "Budget Item").
    LineDialog(QWidget* parent, const char* name, const QString& caption, const QString& line);

    // The document and line number rows, these rows, then the buttons.
    void LayOut(std::initializer_list<DetailRow> rows);
    // The caption ("Add Item to Order: 3"), the head and the state of an
    // add or an edit of the line itemNo of the document owner.
    void Begin(DocKind kind, std::int32_t owner, int itemNo, bool adding);
    // The line stored as number: shown, the dialog hidden.
    void Stored(int number);
    void SaveFailed(const db::Error& error);

    DocKind m_kind = DocKind::Order;
    std::int32_t m_owner = 0;
    bool m_adding = true;

private:
    QString m_line;
    bool m_saved = false;
    QGridLayout* m_grid = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_requestNo = nullptr;
    QLabel* m_itemNo = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace orvane::purchasing
