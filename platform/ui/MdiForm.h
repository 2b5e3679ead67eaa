#pragma once

#include "Form.h"

class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QVBoxLayout;

namespace ui {

// A multiple-document frame: a Form with a menu bar, a strip for tool bars
// (the module bar) and an MDI area for child forms. Unloading the frame
// first unloads every child (mode MdiParent); a child that refuses stops
// the frame's unload. Activating a child window runs the child's
// activation handlers. GUI thread only.
class MdiForm : public Form {
    Q_OBJECT
public:
    explicit MdiForm(QWidget* parent = nullptr);

    QMenuBar* MenuBar() const { return m_menuBar; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    // Holds bars above the MDI area (add widgets to it).
    QVBoxLayout* TopLayout() const { return m_topLayout; }

    // Loads the child when needed, puts it in a sub-window (or brings its
    // sub-window forward when it is already there) and shows it. The child
    // is deleted when it unloads.
    QMdiSubWindow* ShowChild(Form* child);
    QList<Form*> Children() const;
    // Restores a minimised child, shows it and makes it the active child.
    void BringForward(Form* child);

    void TileVertically();
    void TileHorizontally();
    void Cascade();

protected:
    void QueryUnload(bool& cancel, UnloadMode mode) override;
    // Subclasses that override QueryUnload call this first.
    bool UnloadChildren();

private:
    QMenuBar* m_menuBar;
    QVBoxLayout* m_topLayout;
    QMdiArea* m_mdiArea;
};

} // namespace ui
