#pragma once

#include <QString>
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace ui {

class DataControl;

// Why a form is asked to unload (the values callers test for).
enum class UnloadMode {
    ControlMenu = 0,   // the user closed the window (close box, Alt+F4)
    Code = 1,          // UnloadForm() from the program
    AppEnding = 2,     // the session or the application is ending
    MdiParent = 4,     // the MDI frame that holds it is unloading
};

// The base of every window of the suite, with the life cycle the windows
// are written for:
//
//   LoadForm()  -> Load()             once, before the first show
//   activation  -> Activate()         every time it becomes the active window
//               -> FirstActivate()    once, at the first activation after a load
//   close       -> QueryUnload(cancel, mode)   may refuse
//               -> the form's data controls get their validate (unload) event
//               -> Unload(cancel)              may still refuse
//               -> gone from Forms::all() and the window registry
//
// The first-activation flag is set just before FirstActivate() runs (so a
// modal dialog that it opens cannot run it twice) and cleared by the unload;
// a form shown again after an unload loads afresh.
//
// The object name is the window's name (`MainForm`, `SRequest`...); the
// caption is the window title. A top-level form is entered in the
// per-user WindowRegistry while it is loaded and shown, under its caption.
// An unloaded form is hidden, and deleted when DeleteOnUnload is set (MDI
// children are). GUI thread only.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Loads the form when it is not loaded (Load() runs); no show.
    void LoadForm();
    bool IsLoaded() const { return m_loaded; }

    // Loads when needed and shows without waiting.
    void ShowModeless();
    // Loads when needed, shows application-modal and returns once the form
    // is hidden or unloaded (through the Modal seam, so tests don't block).
    void ShowModal();
    bool IsModal() const { return m_modal; }

    // Asks the form to unload; false when QueryUnload or Unload refused.
    bool UnloadForm(UnloadMode mode = UnloadMode::Code);

    // Runs the activation handlers as the window system would; MdiForm and
    // the window events call it, tests may call it directly.
    void NotifyActivated();
    bool FirstActivationDone() const { return m_firstActivated; }

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    int HelpContextId() const { return m_helpContextId; }
    void SetHelpContextId(int id) { m_helpContextId = id; }

    // With key preview on, KeyDown sees every key press of the form's
    // controls before they do.
    void SetKeyPreview(bool on);
    bool KeyPreview() const { return m_keyPreview; }

    // A form is no QDialog, so Enter and Esc press no button by themselves:
    // Enter (and the keypad's Enter) presses button, unless a push button of
    // the form has the focus (or keepFocused), which then answers Enter
    // itself; Esc presses button. Every form with a default or cancel button
    // registers it here.
    void SetDefaultButton(QAbstractButton* button, QAbstractButton* keepFocused = nullptr);
    void SetCancelButton(QAbstractButton* button);
    QAbstractButton* DefaultButton() const { return m_defaultButton; }
    // A list view with this property set takes Enter as activating its
    // current line instead of the default button; a text box with it takes
    // Enter as its own Return.
    static constexpr const char* kKeepsEnter = "keepsEnter";
    QAbstractButton* CancelButton() const { return m_cancelButton; }

    void SetDeleteOnUnload(bool on) { m_deleteOnUnload = on; }
    bool DeleteOnUnload() const { return m_deleteOnUnload; }

    // The data controls among the form's children, in creation order.
    QList<DataControl*> DataControls() const;

signals:
    void Loaded();
    void Activated();
    void Unloaded();

protected:
    virtual void Load() {}
    virtual void Activate() {}
    virtual void FirstActivate() {}
    virtual void QueryUnload(bool& cancel, UnloadMode mode) {}
    virtual void Unload(bool& cancel) {}
    // Key preview: set consumed to keep the key from the control.
    virtual void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A window of fixed border (Qt::MSWindowsFixedSizeDialogHint) keeps the
    // size it is shown at, so that no window manager offers a resize
    // handle or a maximise box, and is wide enough for its title.
    void FixBorder();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RunUnload(UnloadMode mode);
    void RegisterWindow();

    QString m_tag;
    int m_helpContextId = 0;
    bool m_loaded = false;
    bool m_firstActivated = false;
    bool m_modal = false;
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
    bool m_keyPreview = false;
    bool m_deleteOnUnload = false;
    bool m_unloading = false;
    bool m_closeFromCode = false;
    UnloadMode m_closeMode = UnloadMode::ControlMenu;
    int m_registryId = 0;
};

} // namespace ui
