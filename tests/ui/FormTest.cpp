/*
 * Checks how forms load, activate, answer keys, refuse to close and live inside an MDI frame,
 * mostly by comparing a log of handler calls with the expected order. LoggingForm overrides the
 * form's handlers and appends "name:event" entries to a list held by the fixture; a test clears
 * that list before a step whose calls it wants to see alone. Each test gets a fresh registry
 * folder in a temporary directory. Tests that depend on activation show real windows and wait for
 * them, because activation arrives through the event loop. Twip conversion is checked at the end
 * without the fixture.
 */
#include "ui/Form.h"
#include "ui/Forms.h"
#include "ui/MdiForm.h"
#include "ui/MessageScript.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "ui/testing/ScriptExpect.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QAction>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form that writes each handler it runs into a log.
class LoggingForm : public ui::Form {
public:
    // The log is borrowed, so it must outlive the form. With no parent given the form is a
    // top-level window until a frame takes it in.
    explicit LoggingForm(QStringList* log, const QString& name = "Logged", QWidget* parent = nullptr)
        : ui::Form(parent), m_log(log)
    {
        // The name prefixes each log entry, which lets several forms share one log, and it is also
        // the name the modal test's script is keyed on.
        setObjectName(name);
    }
    // Read at each unload question, so a test can refuse one attempt and allow the next on the
    // same form.
    bool refuse = false;
    int keysSeen = 0;

protected:
    void Load() override { m_log->append(objectName() + ":load"); }
    void Activate() override { m_log->append(objectName() + ":activate"); }
    void FirstActivate() override { m_log->append(objectName() + ":first"); }
    // The mode goes into the entry as a number, so a test can tell who asked: UnloadForm() gives
    // "query1", close() gives "query0" and the frame's unload gives "query4". The entry is written
    // before the answer, so a refused unload leaves a query with no unload after it.
    void QueryUnload(bool& cancel, ui::UnloadMode mode) override
    {
        m_log->append(objectName() + ":query" + QString::number(static_cast<int>(mode)));
        cancel = refuse;
    }
    void Unload(bool&) override { m_log->append(objectName() + ":unload"); }
    // Only F9 is counted and consumed. Other keys leave consumed untouched and so can go on to the
    // focused control.
    void KeyDown(int key, Qt::KeyboardModifiers, bool& consumed) override
    {
        if (key == Qt::Key_F9) {
            ++keysSeen;
            consumed = true;
        }
    }

private:
    QStringList* m_log;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any form is shown, so that windows are recorded in this test's own folder and
        // not in one shared with other tests or running programs.
        ui::WindowRegistry::SetFolder(dir.filePath("windows"));
    }
    QTemporaryDir dir;
    QStringList log;
};

TEST_F(FormTest, LifeCycleRunsLoadOnceAndFirstActivationOncePerLoad)
{
    LoggingForm form(&log);
    form.LoadForm();
    // The second call finds the form loaded and must add no entry; the expected log holds a single
    // load.
    form.LoadForm();
    form.NotifyActivated();
    form.NotifyActivated();
    // The order matters too: the ordinary activation runs before the one-time one, and the second
    // notice brings only the ordinary one.
    EXPECT_EQ(log, QStringList({"Logged:load", "Logged:activate", "Logged:first", "Logged:activate"}));
    EXPECT_TRUE(form.FirstActivationDone());

    log.clear();
    EXPECT_TRUE(form.UnloadForm());
    EXPECT_EQ(log, QStringList({"Logged:query1", "Logged:unload"}));
    EXPECT_FALSE(form.IsLoaded());
    // Unloading also resets the first-activation flag, which is what lets the one-time work run
    // after the next load.
    EXPECT_FALSE(form.FirstActivationDone());

    // Loaded again, the one-time work runs again.
    log.clear();
    form.LoadForm();
    form.NotifyActivated();
    EXPECT_EQ(log, QStringList({"Logged:load", "Logged:activate", "Logged:first"}));
}

TEST_F(FormTest, ComingBackFromAnotherWindowIsNoNewActivation)
{
    LoggingForm main(&log, "Main");
    LoggingForm other(&log, "Other");
    QWidget box; // stands for a message box: a window that is no form
    main.ShowModeless();
    // An assertion and not an expectation: if the window never becomes active, the counts below
    // mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const int afterShow = log.count("Main:activate");
    EXPECT_EQ(afterShow, 1);

    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The focus went to a window that is no form and came back, so the count stays at 1.
    EXPECT_EQ(log.count("Main:activate"), afterShow);

    other.ShowModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // This time another form was active in between, so the return counts as an activation, 1 + 1 =
    // 2. The first activation stays at one because the form was never unloaded.
    EXPECT_EQ(log.count("Main:activate"), afterShow + 1);
    EXPECT_EQ(log.count("Main:first"), 1);
    other.UnloadForm();
    main.UnloadForm();
}

TEST_F(FormTest, EnterAndEscPressTheDefaultAndCancelButtons)
{
    LoggingForm form(&log);
    auto* edit = new QLineEdit(&form);
    auto* ok = new QPushButton("OK", &form);
    auto* cancel = new QPushButton("Cancel", &form);
    ok->move(0, 30);
    cancel->move(80, 30);
    int oks = 0;
    int cancels = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    // The second argument names a button that keeps Enter for itself while it has the focus;
    // otherwise Enter goes to the default button.
    form.SetDefaultButton(ok, cancel);
    form.SetCancelButton(cancel);
    form.ShowModeless();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as different keys, and both must press
    // the default button.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(oks, 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // The button kept for itself answers Enter when it has the focus.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    // Still 2: the focused Cancel button took the key, and it did not reach the default button as
    // well.
    EXPECT_EQ(oks, 2);
    EXPECT_EQ(cancels, 2);
    form.UnloadForm();
}

TEST_F(FormTest, QueryUnloadCancelKeepsTheFormLoadedAndListed)
{
    LoggingForm form(&log);
    form.SetTag("Solutions");
    form.ShowModeless();
    form.refuse = true;
    EXPECT_FALSE(form.UnloadForm());
    EXPECT_FALSE(form.close());   // the close box is refused the same way
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(ui::Forms::FindByTag("Solutions"), &form);
    // This entry can only come from close(), since the UnloadForm() call before it logs query1.
    EXPECT_TRUE(log.contains("Logged:query0"));
    EXPECT_FALSE(log.contains("Logged:unload"));

    form.refuse = false;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ui::Forms::FindByTag("Solutions"), nullptr);
}

TEST_F(FormTest, FormsAreListedInLoadOrder)
{
    LoggingForm a(&log, "A"), b(&log, "B"), c(&log, "C");
    // Loaded in another order than they were constructed in, so the test can tell load order from
    // construction order.
    b.LoadForm();
    a.LoadForm();
    c.LoadForm();
    const QList<ui::Form*> all = ui::Forms::all();
    // The exact count also requires that no form from an earlier test is still loaded.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], &b);
    EXPECT_EQ(all[1], &a);
    EXPECT_EQ(all[2], &c);
    a.UnloadForm();
    EXPECT_EQ(ui::Forms::all().size(), 2);
    EXPECT_EQ(ui::Forms::FindByName("A"), nullptr);
}

TEST_F(FormTest, ShowModalRunsTheFormThroughTheScriptAndReturns)
{
    ui::MessageScript script;
    LoggingForm form(&log, "ChangeDB");
    auto* ok = new QPushButton("&OK", &form);
    ok->setObjectName("okf");
    // Unloading from the click is what ends ShowModal() below.
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.UnloadForm(); });
    // Registered before ShowModal(), which does not return until the form is gone, so the click
    // has to come from inside that call. The button is looked up by object name, not by its
    // caption with the mnemonic.
    script.Dialog("ChangeDB", [](QWidget* w) { w->findChild<QPushButton*>("okf")->click(); });

    form.ShowModal();
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_TRUE(log.startsWith("ChangeDB:load"));
    EXPECT_TRUE(log.contains("ChangeDB:unload"));
    EXPECT_TRUE(ui::testing::NoUnexpected(script));
}

TEST_F(FormTest, KeyPreviewSeesKeysBeforeTheControl)
{
    LoggingForm form(&log, "SRequest");
    auto* edit = new QLineEdit(&form);
    form.SetKeyPreview(true);
    form.ShowModeless();
    edit->setFocus();
    QApplication::setActiveWindow(&form);
    QTest::keyClick(edit, Qt::Key_F9);
    QTest::keyClick(edit, Qt::Key_A);
    // F9 was consumed by the form and A was not, so the count is 1 while the box receives just the
    // "a".
    EXPECT_EQ(form.keysSeen, 1);
    EXPECT_EQ(edit->text(), "a");
}

TEST_F(FormTest, TheMdiFrameUnloadsItsChildrenFirstAndStopsWhenOneRefuses)
{
    auto* frame = new ui::MdiForm;
    frame->setObjectName("MainForm");
    frame->LoadForm();
    auto* first = new LoggingForm(&log, "First");
    auto* second = new LoggingForm(&log, "Second");
    frame->ShowChild(first);
    frame->ShowChild(second);
    EXPECT_EQ(frame->Children().size(), 2);
    // ShowChild() alone both loads and activates a child; the test calls neither step itself.
    EXPECT_TRUE(log.contains("First:first"));
    EXPECT_TRUE(log.contains("Second:first"));

    second->refuse = true;
    log.clear();
    EXPECT_FALSE(frame->UnloadForm());
    EXPECT_TRUE(frame->IsLoaded());
    // Children are asked in the order they were opened. First is already unloaded when Second
    // refuses, so a refused frame unload keeps the frame but does not bring back the children that
    // agreed.
    EXPECT_EQ(log, QStringList({"First:query4", "First:unload", "Second:query4"}));

    second->refuse = false;
    // Second is the only child left to ask now, and afterwards neither it nor the frame may remain
    // listed.
    EXPECT_TRUE(frame->UnloadForm());
    EXPECT_TRUE(ui::Forms::all().isEmpty());
    delete frame;
}

TEST_F(FormTest, ShowingAnOpenChildAgainBringsItForwardWithoutReloading)
{
    ui::MdiForm frame;
    frame.LoadForm();
    auto* editor = new LoggingForm(&log, "DataEntry");
    auto* other = new LoggingForm(&log, "Other");
    frame.ShowChild(editor);
    frame.ShowChild(other);
    // The parent widget is the sub-window around the form, so minimising and the active check act
    // on that and not on the form itself.
    editor->parentWidget()->showMinimized();
    frame.BringForward(editor);
    EXPECT_FALSE(editor->parentWidget()->isMinimized());
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), editor->parentWidget());
    // Still one load and one first activation: bringing a child forward must not run its start-up
    // work again.
    EXPECT_EQ(log.count("DataEntry:load"), 1);
    EXPECT_EQ(log.count("DataEntry:first"), 1);
}

// Children that set their own size, opened one after another, each stay
// whole inside the frame's area, as the area places them with the size of
// their smallest layout first.
TEST_F(FormTest, ChildrenOfTheirOwnSizeOpenWholeInsideTheFrame)
{
    ui::MdiForm frame;
    frame.LoadForm();
    frame.resize(1000, 650);
    frame.show();
    QList<LoggingForm*> children;
    for (const char* name : {"Listing", "Editor", "Users", "Personnel", "Counters"}) {
        auto* child = new LoggingForm(&log, name);
        auto* layout = new QVBoxLayout(child);
        layout->addWidget(new QLineEdit(child));
        child->resize(450, 300);
        frame.ShowChild(child);
        children << child;
    }
    // Sub-windows are placed in the viewport's coordinates, so its rect can be compared directly
    // with their geometry.
    const QRect area = frame.MdiArea()->viewport()->rect();
    for (LoggingForm* child : children) {
        SCOPED_TRACE(child->objectName().toStdString());
        const QRect placed = child->parentWidget()->geometry();
        // The form keeps the size it set; the sub-window checked next is the outer geometry, with
        // the frame and title around it.
        EXPECT_EQ(child->size(), QSize(450, 300));
        EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                           << placed.height() << " in " << area.width() << "x" << area.height();
    }
}

// A child of one fixed size, as the record windows are, with a box to type in.
LoggingForm* FixedChild(QStringList* log, const char* name, QSize size = {450, 300})
{
    auto* child = new LoggingForm(log, name);
    auto* layout = new QVBoxLayout(child);
    layout->addWidget(new QLineEdit(child));
    child->setFixedSize(size);
    return child;
}

// Over a maximised child a new one opens at its own size, in front, and the
// maximised one stays in sight behind it; neither takes the other's state.
TEST_F(FormTest, AWindowOpenedOverAMaximisedOneOpensInFrontAndLeavesItInSight)
{
    ui::MdiForm frame;
    frame.LoadForm();
    frame.resize(1000, 650);
    frame.show();
    auto* listing = new LoggingForm(&log, "Listing");
    (new QVBoxLayout(listing))->addWidget(new QLineEdit(listing));
    listing->resize(450, 300);
    // Maximised through the sub-window that ShowChild() returns, before the second child is
    // opened.
    frame.ShowChild(listing)->showMaximized();
    auto* request = FixedChild(&log, "Request");
    QMdiSubWindow* sub = frame.ShowChild(request);
    // Lets pending layout and window-state events run, so the checks see the settled state.
    QApplication::processEvents();

    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), sub);
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(request->size(), QSize(450, 300));
    auto* behind = listing->parentWidget();
    EXPECT_TRUE(behind->isVisible());
    EXPECT_TRUE(behind->isMaximized());
    EXPECT_EQ(behind->geometry(), frame.MdiArea()->viewport()->rect());
}

// Ctrl+F4 closes the active child as its close button does, whatever the
// desktop's keys give the sub-windows' own menus (under X11 their close is
// Ctrl+W, not Ctrl+F4); the child's unload question may keep it open.
TEST_F(FormTest, CtrlF4ClosesTheActiveChildUnlessItRefuses)
{
    // The sub-windows' menus as an X11 desktop binds them.
    const auto x11Keys = [](QMdiSubWindow* sub) {
        for (QAction* action : sub->systemMenu()->actions())
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W)});
    };
    // Each round builds its own frame and children, so a refusal in one cannot affect the other.
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "closed");
        ui::MdiForm frame;
        frame.LoadForm();
        frame.resize(1000, 650);
        frame.show();
        QApplication::setActiveWindow(&frame);
        auto* other = FixedChild(&log, "Other");
        x11Keys(frame.ShowChild(other));
        auto* child = FixedChild(&log, "Child");
        child->refuse = refuse;
        x11Keys(frame.ShowChild(child));
        auto* box = child->findChild<QLineEdit*>();
        box->setFocus();
        // Drops the entries from opening the children, so the first one left is the question
        // caused by the key.
        log.clear();
        QTest::keyClick(box, Qt::Key_F4, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.first(), "Child:query0");
        // Listed after the key press exactly when it refused. Only the pointer is compared, so
        // this holds even if closing deleted the child.
        EXPECT_EQ(frame.Children().contains(child), refuse);
        EXPECT_TRUE(frame.Children().contains(other));
        if (refuse) {
            // The child is allowed to unload before the frame goes out of scope.
            child->refuse = false;
            child->UnloadForm();
        }
    }
}

TEST_F(FormTest, ShownTopLevelFormsAreCountedUnderTheirCaptionUntilUnloaded)
{
    // Counts are compared with this starting value, so windows already counted do not upset the
    // test.
    const int before = ui::WindowRegistry::CountSuiteWindows();
    LoggingForm login(&log, "OrvaneLogin");
    login.SetCaption("Orvane 3.3 Login");
    login.ShowModeless();
    EXPECT_EQ(ui::WindowRegistry::CountSuiteWindows(), before + 1);

    // The caption is followed while the form is shown: a foreign one takes the form out of the
    // count, and a matching one puts it back, even in capitals and with more text behind it.
    login.SetCaption("Something else");
    EXPECT_EQ(ui::WindowRegistry::CountSuiteWindows(), before);
    login.SetCaption("ORVANE 3.3  [admin] 1/2/2026 10:00");
    EXPECT_EQ(ui::WindowRegistry::CountSuiteWindows(), before + 1);

    login.UnloadForm();
    EXPECT_EQ(ui::WindowRegistry::CountSuiteWindows(), before);
}

TEST(TwipsTest, ConvertsAtTheScreenRatioAndBack)
{
    // Forces 15 twips to the pixel, whatever the screen: 1440 / 15 = 96, 495 / 15 = 33, and back
    // 35 * 15 = 525.
    ui::Twips::OverrideTwipsPerPixel(15);
    EXPECT_EQ(ui::Twips::ToPixelsX(1440), 96);
    EXPECT_EQ(ui::Twips::ToPixelsY(495), 33);
    EXPECT_DOUBLE_EQ(ui::Twips::FromPixelsX(35), 525);
    EXPECT_EQ(ui::Twips::ToPixels(525, 435), QSize(35, 29));
    // Zero lifts the override and is not used as a ratio, so the real one comes back for later
    // tests.
    ui::Twips::OverrideTwipsPerPixel(0);
    EXPECT_GT(ui::Twips::PerPixelX(), 0);
}

} // namespace
