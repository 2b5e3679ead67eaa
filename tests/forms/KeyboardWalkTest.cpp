/*
 * Checks the Enter and Esc keys on a table of window classes. For each entry the test builds and
 * shows a new window, replaces the button handlers with signal spies, sends keys to its text boxes
 * and buttons, and compares press counts before and after. The spies must be in place before the
 * first key, or a press would run the window's real work. Windows without a default or cancel
 * button skip the matching part.
 */
#include "support/WorkstationTest.h"

#include "common/ChangeDB.h"
#include "common/FilterForm.h"
#include "common/FindRecord.h"
#include "common/FindRecord2.h"
#include "common/FindValue.h"
#include "common/InputForm.h"
#include "common/MsgDest.h"
#include "common/OrvaneLogin.h"
#include "common/PrintGrid.h"
#include "common/SelList.h"
#include "common/SendForm.h"
#include "common/ShowList.h"
#include "common/UserProfile.h"
#include "desk/listings/DataEntry.h"
#include "desk/listings/FormEntry.h"
#include "desk/listings/TableListing.h"
#include "desk/requests/Activity.h"
#include "desk/shell/Archive.h"
#include "desk/shell/CField.h"
#include "desk/shell/CField2.h"
#include "desk/shell/GlobalChanges.h"
#include "desk/shell/Mandatory.h"
#include "desk/shell/Options.h"
#include "statistics/CrossReference.h"
#include "statistics/Graphics.h"
#include "statistics/PrintGrid.h"
#include "statistics/Statistics.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every window class of the desk program that can stand alone. A new form
// joins with one line here.
struct FormKind {
    // Shown in the failure trace, where it tells the two PrintGrid classes apart.
    const char* name;
    // Builds the window only when called, so the table itself holds no widgets and each use gets a
    // new window owned by the caller.
    std::function<std::unique_ptr<ui::Form>()> make;
};

// Works for a form class derived from ui::Form that needs no constructor arguments. One that needs
// them, as OrvaneLogin does, takes a lambda of its own in the table.
template <class T>
FormKind Kind(const char* name)
{
    return {name, [] { return std::make_unique<T>(); }};
}

const std::vector<FormKind>& Forms()
{
    static const std::vector<FormKind> kinds = {
        Kind<orvane::ChangeDB>("ChangeDB"),
        Kind<orvane::FilterForm>("FilterForm"),
        Kind<orvane::FindRecord>("FindRecord"),
        Kind<orvane::FindRecord2>("FindRecord2"),
        Kind<orvane::FindValue>("FindValue"),
        Kind<orvane::InputForm>("InputForm"),
        Kind<orvane::MsgDest>("MsgDest"),
        {"OrvaneLogin", [] { return std::make_unique<orvane::OrvaneLogin>(orvane::LoginProgram{}); }},
        Kind<orvane::PrintGrid>("PrintGrid"),
        Kind<orvane::SelList>("SelList"),
        Kind<orvane::SendForm>("SendForm"),
        Kind<orvane::ShowList>("ShowList"),
        Kind<orvane::UserProfile>("UserProfile"),
        Kind<orvane::DataEntry>("DataEntry"),
        Kind<orvane::FormEntry>("FormEntry"),
        Kind<orvane::TableListing>("TableListing"),
        Kind<orvane::Activity>("Activity"),
        Kind<orvane::Archive>("Archive"),
        Kind<orvane::CField>("CField"),
        Kind<orvane::GlobalChanges>("GlobalChanges"),
        Kind<orvane::Mandatory>("Mandatory"),
        Kind<orvane::Options>("Options"),
        Kind<stats::CrossReference>("CrossReference"),
        Kind<stats::Graphics>("Graphics"),
        Kind<stats::PrintGrid>("Statistics PrintGrid"),
        Kind<stats::Statistics>("Statistics"),
    };
    return kinds;
}

class KeyboardWalk : public testsupport::WorkstationTest {};

// The press count of each push button of the form; their own handlers are
// taken off so that pressing runs nothing.
std::map<QPushButton*, std::shared_ptr<QSignalSpy>> Spies(ui::Form& form)
{
    std::map<QPushButton*, std::shared_ptr<QSignalSpy>> spies;
    // The search goes down through nested containers, so buttons inside frames or tabs are counted
    // too.
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        // Null receiver and method remove every connection to clicked. This has to come before the
        // spy is made, or the spy would be cut off as well.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        spies[button] = std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked);
    }
    return spies;
}

// Handles pending events before returning, so that the caller reads the count after any work the
// key left in the queue.
void Press(QWidget* target, Qt::Key key)
{
    QTest::keyClick(target, key);
    QApplication::processEvents();
}

TEST_F(KeyboardWalk, EnterPressesTheDefaultOrFocusedButtonAndEscTheCancelButton)
{
    for (const FormKind& kind : Forms()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<ui::Form> form = kind.make();
        // Shown without a modal loop, so the test body itself can go on to send the keys.
        form->show();
        // Keyboard focus belongs to the active window; without this, setFocus on a box or button
        // might not take effect.
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        // Declared after the form, so the spies are destroyed before the buttons they watch.
        auto spies = Spies(*form);

        // A button that looks like the default is the registered one.
        for (auto& [button, spy] : spies)
            if (button->isDefault())
                EXPECT_EQ(form->DefaultButton(), button) << button->objectName().toStdString();

        // Null when the form has no default button or it is not a QPushButton; the text box and
        // focused button checks are then both left out.
        if (auto* fallback = qobject_cast<QPushButton*>(form->DefaultButton())) {
            // From a text box, also a box of several lines.
            for (QWidget* box : form->findChildren<QWidget*>()) {
                // Hidden or disabled boxes cannot take typing, and a box with the kKeepsEnter
                // property uses Enter for itself, so the default button must not be expected to
                // answer.
                if (!(qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box)) || !box->isVisible()
                    || !box->isEnabled() || box->property(ui::Form::kKeepsEnter).toBool())
                    continue;
                box->setFocus();
                const int before = spies[fallback]->count();
                Press(box, Qt::Key_Return);
                // Exactly one more press is required, so a key handled by both the box and the
                // form would fail as well.
                EXPECT_EQ(spies[fallback]->count(), before + 1) << box->objectName().toStdString();
            }
            // A focused button answers Enter itself.
            for (auto& [button, spy] : spies) {
                if (!button->isVisible() || !button->isEnabled())
                    continue;
                button->setFocus();
                // Counts add up over the whole walk, so only the difference matters: after three
                // text boxes the default button stands at 3 and must now reach 4.
                const int before = spy->count();
                Press(button, Qt::Key_Return);
                EXPECT_EQ(spy->count(), before + 1) << button->objectName().toStdString();
            }
        }
        if (auto* cancel = qobject_cast<QPushButton*>(form->CancelButton())) {
            const int before = spies[cancel]->count();
            // Esc is sent wherever the focus was left, often on the last button tried, because it
            // must work from there too. The form takes the key when nothing has the focus.
            Press(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_Escape);
            EXPECT_EQ(spies[cancel]->count(), before + 1);
        }
        // With the handlers removed, no button closes the window, so it is hidden here before the
        // next one is shown.
        form->hide();
    }
    script.Clear();
}

} // namespace
