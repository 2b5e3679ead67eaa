/*
 * Keeps one table of record windows by name, each entry holding how to make the window and the
 * window last made. Opening runs through a chain: find the loaded window, else create and load it,
 * then show it, then move it to a key. Registration feeds the same chain to the menus and the
 * listings through callbacks that hold only the name and look the entry up when called.
 */
#include "desk/shell/RecordWindowOpeners.h"

#include "common/RecordWindow.h"
#include "desk/listings/RecordWindows.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/DataControl.h"
#include "ui/Forms.h"
#include "ui/MdiForm.h"
#include "ui/WaitCursor.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

namespace orvane {

namespace {

// The QPointer turns null by itself when the window is destroyed, so a closed and deleted window
// is not returned again.
struct Entry {
    RecordWindowType type;
    QPointer<RecordWindow> window;
};

// A local static is built on first use, so a registration that runs during program start finds the
// table ready.
QHash<QString, Entry>& Types()
{
    static QHash<QString, Entry> types;
    return types;
}

RecordWindow* Cast(ui::Form& form)
{
    return qobject_cast<RecordWindow*>(&form);
}

} // namespace

ui::MdiForm* DeskMainWindow()
{
    return qobject_cast<ui::MdiForm*>(ui::Forms::FindByName(QStringLiteral("MainForm")));
}

RecordWindow* OpenRecordWindowNamed(const QString& name)
{
    auto it = Types().find(name);
    if (it == Types().end())
        return nullptr;
    RecordWindow* window = it->window;
    // A window can still exist after it was unloaded, so a non-null pointer alone does not count
    // as open.
    return window && window->IsLoaded() ? window : nullptr;
}

RecordWindow* LoadRecordWindowNamed(const QString& name)
{
    auto it = Types().find(name);
    if (it == Types().end() || !it->type.create)
        return nullptr;
    if (RecordWindow* open = OpenRecordWindowNamed(name))
        return open;
    ui::WaitCursor wait;
    RecordWindow* window = it->type.create();
    it->window = window;
    window->LoadForm();
    return window;
}

RecordWindow* ShowRecordWindowNamed(const QString& name, ui::MdiForm* main, const QString& openerKey)
{
    RecordWindow* window = LoadRecordWindowNamed(name);
    if (!window)
        return nullptr;
    if (!openerKey.isEmpty())
        window->SetOpenerKey(openerKey);
    if (main) {
        main->ShowChild(window);
        main->BringForward(window);
    } else {
        window->ShowModeless();
    }
    return window;
}

bool GoToRecordKey(RecordWindow& window, const QString& key)
{
    // Starts false, so the answer stays false when the guarded steps end before GoToKey has
    // returned.
    bool found = false;
    window.Guarded([&] {
        if (window.IsAdding())
            window.Data1()->CancelUpdate();   // an unsaved new record gives way
        found = window.GoToKey(key);
    });
    return found;
}

bool OpenRecordWindowOnKey(const QString& name, ui::MdiForm* main, const QString& key)
{
    // The key serves twice, first as the opener tag while showing and then for the search. An
    // unknown name gives false without a search.
    RecordWindow* window = ShowRecordWindowNamed(name, main, key);
    return window && GoToRecordKey(*window, key);
}

void DefineRecordWindowType(const QString& name, RecordWindowType type)
{
    // Only the type is replaced; a window already open under this name stays in the entry.
    Types()[name].type = std::move(type);
}

bool RecordWindowTypeDefined(const QString& name)
{
    return Types().contains(name);
}

void RegisterRecordWindowType(const QString& name, RecordWindowType type)
{
    // Read before type is moved away on the next line.
    const bool adds = type.adds;
    DefineRecordWindowType(name, std::move(type));
    RegisterWindowOpener(name, [name](const OpenRequest& request) {
        if (auto* main = qobject_cast<MainForm*>(request.main))
            main->ToolTipPanel()->hide();
        ShowRecordWindowNamed(name, request.main);
    });
    RecordWindowLink link;
    link.load = [name] { return static_cast<ui::Form*>(LoadRecordWindowNamed(name)); };
    link.show = [name](ui::Form&) { ShowRecordWindowNamed(name, DeskMainWindow()); };
    link.setRecordNoTag = [](ui::Form& form, const QString& key) {
        if (RecordWindow* window = Cast(form))
            window->SetOpenerKey(key);
    };
    link.showAll = [name](ui::Form& form) {
        RecordWindow* window = Cast(form);
        if (!window)
            return;
        // Looked up at call time, so a later DefineRecordWindowType takes effect here. The adds
        // flag is different: it is applied once, at registration.
        const auto& type = Types()[name].type;
        window->Guarded([&] {
            if (type.showAll)
                type.showAll(*window);
            else
                window->ShowAll();
        });
    };
    // Without adds the link's addNew stays unset.
    if (adds)
        link.addNew = [name](ui::Form& form) {
            RecordWindow* window = Cast(form);
            if (!window)
                return;
            const auto& type = Types()[name].type;
            window->Guarded([&] {
                if (type.addNew)
                    type.addNew(*window);
                else
                    window->AddNewRecord();
            });
        };
    RegisterRecordWindow(name, std::move(link));
}

} // namespace orvane
