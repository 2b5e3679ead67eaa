/*
 * Runs the template window on top of RecordWindow, which supplies the toolbar and the data control
 * Data1 for the Templates rows. Bound controls show the current template, while a second, hidden
 * data control feeds the grid of its activities. StoredName links the two: it gives the name of
 * the row as stored, and LoadActivities queries by it whenever a record is shown, a save succeeds
 * or an activity action ends. Activities are changed through the modal TActivity dialog, not in
 * the grid. The functions at the end define the window type and then open, show or register it
 * under one shared name.
 */
#include "desk/requests/Template.h"

#include "common/Binding.h"
#include "common/FilterSql.h"
#include "common/GridLayout.h"
#include "common/RecordToolTip.h"
#include "common/RecordWindowKinds.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/listings/RecordWindows.h"
#include "desk/requests/RequestTemplates.h"
#include "desk/requests/RequestWorkSheet.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "desk/requests/TActivity.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/RecordWindowOpeners.h"
#include "ui/BoundCombo.h"
#include "ui/CommonDialog.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Forms.h"
#include "ui/Grid.h"
#include "ui/MdiForm.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Describes the window to the RecordWindow base class, which the constructor hands it to. The
// strings that name fields and controls must match the table columns and the object names set in
// BuildControls.
RecordWindowSetup TemplateWindowSetup()
{
    RecordWindowSetup setup;
    setup.name = QStringLiteral("Template");
    setup.table = QStringLiteral("Templates");
    setup.caption = QStringLiteral("Manage Templates");
    setup.widthTwips = 8235;
    setup.heightTwips = 6345;
    setup.keyField = QStringLiteral("TemplateName");
    setup.numericKey = false;
    setup.toolTips = {
        QStringLiteral(" Add new template"),      QStringLiteral(" Save current template"),
        QStringLiteral(" Search for a template"), QStringLiteral(" Filter template list"),
        QStringLiteral(" Print current template"), QStringLiteral(" Send message"),
        QStringLiteral(" Undo changes to template"), QStringLiteral(" Delete current template"),
    };
    setup.toolbarOrder = {0, 1, 6, 7, -1, 2, 3, -1, 4, 5};
    setup.clearedFilterIsPale = false;
    // A template is found and applied by its name: the user types it, and
    // one without a name is never stored.
    setup.keyBox = QStringLiteral("TemplateName");
    // The text comes from a static function because this setup is built before the Template object
    // exists.
    setup.keyRequiredText = Template::NameRequiredText();
    setup.noun = QStringLiteral("Template");
    setup.saveFailedNoun = QStringLiteral("template");
    setup.saveTitle = QStringLiteral("Save Template");
    setup.deleteNoun = QStringLiteral("template");
    setup.deleteTitle = QStringLiteral("Delete Template");
    // The activities go with a deleted template and follow a renamed one.
    setup.childRows = {{QStringLiteral("Templates_Activity"), QStringLiteral("TemplateName"),
                        RecordChildRows::Action::Delete, true}};
    // The widths stand in the order of the toolTips list above, one for each of its eight texts,
    // so adding or moving a tip means changing both.
    AddToolbarTipRows(setup, {1700, 1800, 1800, 1600, 1700, 1200, 2000, 1800});
    // The three tips follow the indexes that ActivityAction uses: 0 adds, 1 edits and 2 deletes.
    // The group name is the stem of the object names "ActivityButton(0)" to "ActivityButton(2)"
    // given in BuildControls.
    AddTipGroup(setup, 9, "ActivityButton", TipPlace::EndsAtPointer,
                {{" Add activity for current template", 2800},
                 {" Edit current template activity", 2400},
                 {" Delete current template activity", 2800}});
    setup.tipHiders = {QStringLiteral("TDBGrid1")};
    return setup;
}

// Indexed by toolbar button number, in the same order as the toolTips of the setup: entry 1 is the
// save picture and entry 7 the bin for delete. The constructor reads one entry per button, so the
// array must be at least as long as ToolButtonCount().
constexpr QStyle::StandardPixmap kPictures[8] = {
    QStyle::SP_FileIcon,      QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogContentsView,
    QStyle::SP_FileDialogListView, QStyle::SP_DesktopIcon, QStyle::SP_DialogYesButton,
    QStyle::SP_ArrowBack,     QStyle::SP_TrashIcon,
};

// Creates a control of type T and ties it to one column of a data control. The object name and the
// column may differ: the box "SystemCode" shows the column "System", and "CurrentStatus" shows
// "Status". The column is set before the source, so the control already knows its field when it is
// attached.
template <class T>
T* Bound(QWidget* parent, ui::DataControl* data, const char* name, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->SetDataField(QString::fromUtf8(field));
    control->SetDataSource(data);
    return control;
}

// The template name is left as a parameter, so a name containing an apostrophe needs no quoting.
// LoadActivities uses this text twice, and sharing it here keeps the two uses identical.
QString ActivityListSql()
{
    return QStringLiteral("SELECT * FROM Templates_Activity WHERE TemplateName=? ORDER BY ActNo");
}

// The key under which the window type is defined, looked up, opened and registered. It has the
// same text as the name in TemplateWindowSetup.
const QString kTemplates = QStringLiteral("Template");

RecordWindowType TemplateType()
{
    RecordWindowType type;
    type.create = [] { return new Template; };
    // The callbacks receive the base class, so they cast first. qobject_cast gives null for a
    // window of another class, and the call then does nothing.
    type.showAll = [](RecordWindow& window) {
        if (auto* templates = qobject_cast<Template*>(&window))
            templates->ShowAllTemplates();
    };
    type.addNew = [](RecordWindow& window) {
        if (auto* templates = qobject_cast<Template*>(&window))
            templates->AddNewTemplate();
    };
    return type;
}

// Can be called repeatedly: the type is defined on the first call and left alone after that.
// Opening and showing both start here, so they do not depend on RegisterTemplateWindows having
// run.
void Define()
{
    if (!RecordWindowTypeDefined(kTemplates))
        DefineRecordWindowType(kTemplates, TemplateType());
}

} // namespace

// The base class is constructed first, so the toolbar buttons and Data1 already exist when the
// pictures are set and BuildControls binds to them. The activity buttons can be connected only
// after BuildControls has created them.
Template::Template(QWidget* parent) : RecordWindow(TemplateWindowSetup(), parent)
{
    for (int i = 0; i < ToolButtonCount(); ++i)
        toolbutton(i)->setIcon(style()->standardIcon(kPictures[i]));
    BuildControls();
    // The index is captured by value, so each button keeps its own number after the loop variable
    // is gone.
    for (int i = 0; i < 3; ++i)
        connect(m_activityButton[size_t(i)], &QPushButton::clicked, this, [this, i] { ActivityAction(i); });
}

Template::~Template() = default;

void Template::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);
    root->addWidget(Toolbar());

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(3);
    // From here on, fields are bound to Data1, so moving to another template refills them without
    // code in this class. The controls on the first two tabs are bound in the same way, with the
    // tab page as their parent.
    m_templateName = Bound<ui::BoundText>(this, Data1(), "TemplateName", "TemplateName");
    m_entryDate = Bound<ui::BoundText>(this, Data1(), "EntryDate", "EntryDate");
    m_entryDate->setMaxLength(10);
    m_systemCode = Bound<ui::BoundCombo>(this, Data1(), "SystemCode", "System");
    m_productCode = Bound<ui::BoundCombo>(this, Data1(), "ProductCode", "Product");
    m_requestType = Bound<ui::BoundCombo>(this, Data1(), "RequestType", "RequestType");
    m_priority = Bound<ui::BoundCombo>(this, Data1(), "Priority", "Priority");
    m_currentStatus = Bound<ui::BoundCombo>(this, Data1(), "CurrentStatus", "Status");
    m_description = Bound<ui::BoundMemo>(this, Data1(), "Description", "Description");
    m_description->SetMaxLength(255);
    m_description->setMaximumHeight(60);
    header->addWidget(new QLabel(QStringLiteral("Template Name"), this), 0, 0);
    header->addWidget(m_templateName, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Date Created"), this), 0, 2);
    header->addWidget(m_entryDate, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("System Code"), this), 1, 0);
    header->addWidget(m_systemCode, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("Request Type:"), this), 1, 2);
    header->addWidget(m_requestType, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("Product Code"), this), 2, 0);
    header->addWidget(m_productCode, 2, 1);
    header->addWidget(new QLabel(QStringLiteral("Priority:"), this), 2, 2);
    header->addWidget(m_priority, 2, 3);
    header->addWidget(new QLabel(QStringLiteral("Status:"), this), 3, 2);
    header->addWidget(m_currentStatus, 3, 3);
    header->addWidget(new QLabel(QStringLiteral("Description"), this), 4, 0);
    header->addWidget(m_description, 4, 1, 1, 3);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    root->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    // The page is created without a parent; addTab below hands it to the tab widget, which then
    // owns it together with the controls on it.
    auto* allocation = new QWidget;
    auto* a = new QGridLayout(allocation);
    m_workGroup = Bound<ui::BoundCombo>(allocation, Data1(), "WorkGroup", "WorkGroup");
    m_personnel = Bound<ui::BoundCombo>(allocation, Data1(), "Personnel", "Personnel");
    m_allocateNotes = Bound<ui::BoundMemo>(allocation, Data1(), "AllocateNotes", "AllocateNotes");
    m_allocateNotes->SetMaxLength(255);
    a->addWidget(new QLabel(QStringLiteral("Work Group:"), allocation), 0, 0);
    a->addWidget(m_workGroup, 0, 1);
    a->addWidget(new QLabel(QStringLiteral("Personnel:"), allocation), 1, 0);
    a->addWidget(m_personnel, 1, 1);
    a->addWidget(new QLabel(QStringLiteral("Allocation Notes:"), allocation), 2, 0, Qt::AlignTop);
    a->addWidget(m_allocateNotes, 2, 1);
    m_tabs->addTab(allocation, QStringLiteral("Allocation"));

    auto* completion = new QWidget;
    auto* c = new QGridLayout(completion);
    m_resolutionCode = Bound<ui::BoundCombo>(completion, Data1(), "ResolutionCode", "ResolutionCode");
    m_resolution = Bound<ui::BoundMemo>(completion, Data1(), "Resolution", "Resolution");
    m_resolution->SetMaxLength(255);
    c->addWidget(new QLabel(QStringLiteral("Resolution Code:"), completion), 0, 0);
    c->addWidget(m_resolutionCode, 0, 1);
    c->addWidget(new QLabel(QStringLiteral("Resolution"), completion), 1, 0, Qt::AlignTop);
    c->addWidget(m_resolution, 1, 1);
    m_tabs->addTab(completion, QStringLiteral("Completion"));

    auto* activities = new QWidget;
    auto* row = new QHBoxLayout(activities);
    m_data2 = new ui::DataControl(this);
    m_data2->setObjectName(QStringLiteral("Data2"));
    // This control just holds the recordset behind the grid. It stays hidden because the user
    // moves through the activities in the grid itself.
    m_data2->hide();
    m_grid1 = new ui::Grid(activities);
    m_grid1->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid1->SetDataSource(m_data2);
    // Editing in the grid is off, so a change to an activity goes through TActivity, where the
    // amounts are normalised before they are stored.
    m_grid1->SetAllowUpdate(false);
    // The layout is kept under this name, and FirstActivation passes the same name with the
    // default widths. The two must stay equal for the defaults to give way to a layout the user
    // has set.
    KeepGridLayout(m_grid1, QStringLiteral("Templates_Activity"));
    row->addWidget(m_grid1, 1);
    auto* buttons = new QVBoxLayout;
    static const QStyle::StandardPixmap pictures[3] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                                       QStyle::SP_TrashIcon};
    static const char* names[3] = {"Add activity", "Edit activity", "Delete activity"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(activities);
        button->setObjectName(QStringLiteral("ActivityButton(%1)").arg(i));
        button->setIcon(style()->standardIcon(pictures[i]));
        button->setFixedSize(32, 28);
        button->setAccessibleName(QString::fromLatin1(names[i]));
        buttons->addWidget(button);
        m_activityButton[size_t(i)] = button;
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    m_tabs->addTab(activities, QStringLiteral("Pre-defined Activities"));
    root->addWidget(m_tabs, 1);
    root->addWidget(Data1());
}

QString Template::NameRequiredText()
{
    return QStringLiteral("Unable to save template.\n\nYou must first enter a name for the current template.");
}

void Template::ShowAllRecords()
{
    ShowAllTemplates();
}

void Template::ShowAllTemplates()
{
    // StoredName reads column 0 as the template name, so a record source used for this window must
    // deliver TemplateName first.
    SetRecordSourceAndRefresh(QStringLiteral("SELECT * FROM TEMPLATES ORDER BY TEMPLATENAME"));
}

// Fills the drop-down lists from their tables, loads the activities of the current template and
// then sets the starting column widths. The widths refer to columns by name, so they come after
// LoadActivities has given the grid its recordset.
void Template::FirstActivation()
{
    LoadDropDown(QStringLiteral("Priority"), *m_priority);
    LoadDropDown(QStringLiteral("Request_Types"), *m_requestType);
    LoadDropDown(QStringLiteral("Status"), *m_currentStatus);
    LoadDropDown(QStringLiteral("System_Codes"), *m_systemCode);
    LoadDropDown(QStringLiteral("Products"), *m_productCode);
    LoadDropDown(QStringLiteral("Work_Groups"), *m_workGroup);
    LoadDropDown(QStringLiteral("Personnel"), *m_personnel);
    LoadDropDown(QStringLiteral("Resolution_Codes"), *m_resolutionCode);
    LoadActivities();
    // Until the user sets a layout, the narrow columns leave the
    // description in sight.
    SetDefaultColumnWidths(*m_grid1, QStringLiteral("Templates_Activity"),
                           {{"TemplateName", 1500}, {"ActNo", 750}, {"WorkGroup", 1100}, {"Personnel", 1200},
                            {"Description", 3200}, {"Duration", 800}, {"ChargeRate", 900}});
}

void Template::RecordShown()
{
    LoadActivities();
}

// Gives the template's name as the database has it, not as the name box shows it. If "Laptop" is
// stored and the user has typed "Laptop 2" without saving, this returns "Laptop", the name its
// activities are filed under. The result is empty while a record is being added, when there is no
// open recordset or current row, and when reading fails, so callers treat empty as "not stored
// yet".
QString Template::StoredName() const
{
    try {
        // The order of the tests matters: the pointer is checked before it is used, and the row
        // position is asked for only on an open recordset.
        if (db::Recordset* rs = Data1()->Recordset();
            rs && rs->IsOpen() && !IsAdding() && !rs->AtBOF() && !rs->AtEOF())
            return rs->Text(0);
    } catch (const db::Error&) {
    }
    return QString();
}

// Replaces the grid's recordset with the activities of the stored template. For a record still
// being added, the query runs with an empty name, so the grid does not go on showing the previous
// template's rows.
void Template::LoadActivities()
{
    auto database = Data1()->Connection();
    if (!database)
        return;
    try {
        m_data2->SetRecordSource(ActivityListSql());
        // The recordset is opened here and handed over, because the SQL text alone contains a "?"
        // and the name must be supplied with it.
        m_data2->SetRecordset(
            database->OpenRecordset(ActivityListSql(), db::RecordsetType::Dynaset, {StoredName()}));
    } catch (const db::Error&) {
    }
}

void Template::SaveFinished(bool stored)
{
    // A successful save can give the template its first stored name or a new one, so the list is
    // queried again. After a failed save the stored name is unchanged and the grid can stay as it
    // is.
    if (stored)
        LoadActivities();
}

void Template::NewRecordStarted()
{
    // A new template starts with today's date as its creation date. The user can still overtype
    // it, as the box is an ordinary bound field.
    m_entryDate->setText(db::jet::Format(QDate::currentDate(), QStringLiteral("Short Date")));
}

// Guards the activity buttons: activity rows refer to their template by name, so a template must
// be stored before it can have some. Tells the user when it is not and returns false.
bool Template::HasStoredName()
{
    if (!StoredName().isEmpty())
        return true;
    ui::Msg::Show(this, QStringLiteral("Unable to add new activity.\n\nYou must first save the current template."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Add Activity to Template"));
    return false;
}

// Handles the three activity buttons by index: 0 adds, 1 edits, and the last branch deletes after
// a confirmation. Adding needs just a stored template, while editing and deleting also need a
// current row in the grid.
void Template::ActivityAction(int index)
{
    if (!HasStoredName())
        return;
    const QString name = StoredName();
    auto database = Data1()->Connection();
    db::Recordset* list = m_data2->Recordset();
    // Being neither before the first row nor after the last means there is a current row. ActNo is
    // read from the list only in branches where this holds.
    const bool selected = list && list->IsOpen() && !list->AtBOF() && !list->AtEOF();
    try {
        if (index == 0) {
            TActivity dialog(this);
            dialog.LoadForm();
            // LoadForm has to come first, because loading clears the description and fills the
            // lists. The proposed work group and person are taken from the screen, so they include
            // changes to the template that are not saved yet.
            dialog.Begin(name, requests::NextTemplateActNo(*database, name), m_workGroup->Text(),
                         m_personnel->Text());
            dialog.ShowModal();
            dialog.UnloadForm();
        } else if (!selected) {
            const bool edit = index == 1;
            ui::Msg::Show(this,
                          (edit ? QStringLiteral("Unable to edit activity.  There are no activities currently selected.")
                                : QStringLiteral("Unable to delete activity.  There are no activities currently selected."))
                              + QStringLiteral("\n\nClick Add button to add new activity to this template."),
                          ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation,
                          edit ? QStringLiteral("Edit Template Activity") : QStringLiteral("Delete Template Activity"));
        } else if (index == 1) {
            TActivity dialog(this);
            dialog.LoadForm();
            // The activity number is read from the grid's current row before the dialog opens.
            // Together with the stored name it identifies the row to edit.
            dialog.BeginEdit(name, list->Value(QStringLiteral("ActNo")).toInt());
            dialog.ShowModal();
            dialog.UnloadForm();
        } else if (ui::Msg::Show(this, QStringLiteral("Deleting selected activity from database.\n\nAre you sure?"),
                                 ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Delete Activity"))
                   == ui::Msg::Answer::Yes) {
            requests::DeleteTemplateActivity(*database, name, list->Value(QStringLiteral("ActNo")).toInt());
        }
    } catch (const db::Error&) {
    }
    // Runs after each outcome, including a cancelled dialog or a database error, so the grid shows
    // what is now stored. It also replaces the recordset, so the pointer in list must not be used
    // after this call.
    LoadActivities();
}

void Template::SendTemplateMessage()
{
    // The subject uses the name as it stands on the screen, unlike printing, which works from the
    // stored name.
    SendRecordAsMessage(QStringLiteral("Template: ") + m_templateName->text(), QString());
}

// Asks for the output file, reads the stored template, lays it out as a document and sends that to
// the default printer. A visible tool tip is hidden first, before the file dialog appears.
void Template::PrintTemplate()
{
    if (ToolTips())
        ToolTips()->HideTip();
    const QString name = StoredName();
    // The PDF printer asks for its file first; cancelling prints nothing.
    if (!ui::CommonDialog::ChoosePrintFile(this, name.isEmpty() ? QStringLiteral("Template")
                                                                : QStringLiteral("Template ") + name))
        return;
    // The data control's own database is preferred, with the session's as the fallback. Both may
    // be null, which is why the query below tests the pointer.
    auto database = Data1()->Database() ? Data1()->Database() : session().AppDatabase;
    // The stored template, read afresh: changes on screen are not printed.
    QVariantMap saved;
    // Copies the row into a map from column name to value, so the recordset can be closed before
    // the layout starts. A name without a matching row leaves the map empty.
    if (database && !name.isEmpty()) {
        try {
            auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM Templates WHERE TemplateName=?"),
                                              db::RecordsetType::Snapshot, {name});
            if (!rs->AtEOF())
                for (int i = 0; i < rs->FieldCount(); ++i)
                    saved.insert(rs->FieldName(i), rs->Value(i));
            rs->Close();
            database->Idle();
        } catch (const db::Error&) {
        }
    }
    requests::RecordReader reader;
    // The reader looks into saved by reference, so it must not outlive this function. A column
    // that is not in the map gives an invalid QVariant. With no stored row the reader stays unset,
    // and the document is still laid out and printed.
    if (!saved.isEmpty())
        reader = [&saved](const QString& column) { return saved.value(column); };
    print::Document doc;
    requests::LayOutTemplateProfile(doc, reader, database.get(), session().LoginUserId, db::jet::Now());
    QString error;
    // The error text is filled in by the print call and shown to the user if it fails.
    if (!print::sendToPrinter(doc, ui::CommonDialog::DefaultPrinter(), &error))
        ui::Msg::Warn(this, QStringLiteral("Unable to print the template.\n\n") + error, QStringLiteral("Print"));
}

// Opens the window by its type name and returns it as a Template, defining the type first so that
// the lookup can find it.
Template* OpenTemplateWindow()
{
    Define();
    return OpenRecordWindowAs<Template>(kTemplates);
}

Template* ShowTemplateWindow(ui::MdiForm* main)
{
    Define();
    return ShowRecordWindowAs<Template>(kTemplates, main);
}

// Registers the type with the same callbacks that Define uses, so the window behaves alike
// whichever way its type became known.
void RegisterTemplateWindows()
{
    RegisterRecordWindowType(kTemplates, TemplateType());
}

} // namespace orvane
