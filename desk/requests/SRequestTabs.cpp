// The controls of the request window: the header above the tabs and the
// seven tabs. Creation order is the window's control order, which the
// "Updated" audit list follows.
#include "desk/requests/SRequest.h"

#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundLabel.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Creates the request window's controls, binds them to columns of the request record and lays them
// out. BuildHeader makes the window's root layout, the header fields and the empty tab widget.
// BuildTabs must follow it, since it adds to that widget the pages returned by the seven page
// builders. The small helpers create, name and bind a control in one call, and the results are
// kept in members that the window's other methods read and write. Lists and signal handlers are
// not attached here.
template <class T>
T* Bound(QWidget* parent, ui::DataControl* data, const char* name, const char* field)
{
    auto* control = new T(parent);
    // Other code finds controls by this name, as the solution search does with the drop-downs, so
    // renaming one breaks a lookup the compiler cannot check.
    control->setObjectName(QString::fromLatin1(name));
    // The column may differ from the control's name: the CurrentStatus box shows the Status
    // column, and TotalCost shows RequestCost. It is set before the data source, so the control
    // knows its column when it is attached.
    control->SetDataField(QString::fromUtf8(field));
    control->SetDataSource(data);
    return control;
}

// QLabel turns the letter after "&" into a shortcut only when it has a buddy to move the focus to.
// The field therefore has to exist before its label is made.
QLabel* FieldLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// Unlike the controls from Bound, this label has no column behind it, so its text has to be set by
// code whenever the value it explains changes.
QLabel* NameLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Wide enough for a whole department or location name.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 36);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// Runs once per window and before BuildTabs, which needs m_tabs. The toolbar, header, tabs and
// Data1 are stacked from top to bottom in the root layout.
void SRequest::BuildHeader()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(3);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(Toolbar(), 1);
    root->addLayout(top);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(3);
    m_requestNo = Bound<ui::BoundLabel>(this, Data1(), "RequestNo", "RequestNo");
    QFont bold = m_requestNo->font();
    bold.setBold(true);
    bold.setPointSize(12);
    m_requestNo->setFont(bold);
    m_requestNo->setMinimumWidth(90);
    m_requestNo->setToolTip(QStringLiteral("Double-click to go to a request by its number"));
    // This box is not bound to the record, so what is typed in it never reaches the request. It
    // starts hidden beside the number.
    m_findRequest = new QLineEdit(this);
    m_findRequest->setObjectName(QStringLiteral("FindRequest"));
    // Ten characters are enough for the largest qint32, 2147483647.
    m_findRequest->setMaxLength(10);
    m_findRequest->setMaximumWidth(90);
    m_findRequest->hide();
    m_shape1 = new QFrame(this);
    m_shape1->setObjectName(QStringLiteral("Shape1"));
    m_shape1->setFixedSize(16, 16);
    m_shape1->setFrameShape(QFrame::Box);
    // A child widget does not normally paint its own background. With filling on, the square shows
    // the colour set in its palette.
    m_shape1->setAutoFillBackground(true);
    m_requested = Bound<ui::BoundText>(this, Data1(), "Requested", "Requested");
    m_priority = Bound<ui::BoundCombo>(this, Data1(), "Priority", "Priority");
    m_requestType = Bound<ui::BoundCombo>(this, Data1(), "RequestType", "RequestType");
    m_currentStatus = Bound<ui::BoundCombo>(this, Data1(), "CurrentStatus", "Status");
    m_description = Bound<ui::BoundMemo>(this, Data1(), "Description", "Description");
    m_description->SetMaxLength(255);
    m_description->setTabChangesFocus(true);   // Tab moves on, as in the activity dialog
    // Two lines of text plus 10 pixels for the frame and margins: with a line spacing of 16 pixels
    // the box is 42 pixels high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 10);
    m_systemCode = Bound<ui::BoundCombo>(this, Data1(), "SystemCode", "System");
    m_product = Bound<ui::BoundCombo>(this, Data1(), "Product", "Product");

    // The number, the find box and the square share one grid cell. A hidden widget takes no room
    // in a layout, so the square stands next to the number until the find box appears.
    auto* number = new QHBoxLayout;
    number->addWidget(m_requestNo);
    number->addWidget(m_findRequest);
    number->addWidget(m_shape1);
    number->addStretch(1);
    header->addWidget(FieldLabel(this, QStringLiteral("Request No:")), 0, 0);
    header->addLayout(number, 0, 1);
    // The header stays visible above all tabs, so its shortcut letters L, P, A, T, Y, R and D must
    // not be used on a page. Pages may share letters with one another, as E is on Contact,
    // Allocate and Schedule, because a hidden page's shortcuts are inactive.
    header->addWidget(FieldLabel(this, QStringLiteral("&Logged:"), m_requested), 0, 2);
    header->addWidget(m_requested, 0, 3);
    header->addWidget(FieldLabel(this, QStringLiteral("&Priority:"), m_priority), 1, 0);
    header->addWidget(m_priority, 1, 1);
    header->addWidget(FieldLabel(this, QStringLiteral("&Type:"), m_requestType), 1, 2);
    header->addWidget(m_requestType, 1, 3);
    header->addWidget(FieldLabel(this, QStringLiteral("St&atus:"), m_currentStatus), 2, 0);
    header->addWidget(m_currentStatus, 2, 1);
    header->addWidget(FieldLabel(this, QStringLiteral("S&ystem:"), m_systemCode), 2, 2);
    header->addWidget(m_systemCode, 2, 3);
    header->addWidget(FieldLabel(this, QStringLiteral("P&roduct:"), m_product), 3, 2);
    header->addWidget(m_product, 3, 3);
    header->addWidget(FieldLabel(this, QStringLiteral("&Description:"), m_description), 4, 0, Qt::AlignTop);
    // Spans columns 1 to 3, so the description runs under both columns of fields.
    header->addWidget(m_description, 4, 1, 1, 3);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    root->addLayout(header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // The stretch gives the tabs the height left over when the window grows, while the header and
    // the data control keep theirs.
    root->addWidget(m_tabs, 1);
    root->addWidget(Data1());
    Data1()->setMinimumHeight(22);
}

// Both data controls are created before the pages, because BuildActivityTab hands m_data2 to its
// grid and BuildInventoryTab hands m_data3 to the other.
void SRequest::BuildTabs()
{
    m_data2 = new ui::DataControl(this);
    m_data2->setObjectName(QStringLiteral("Data2"));
    m_data2->hide();
    m_data3 = new ui::DataControl(this);
    m_data3->setObjectName(QStringLiteral("Data3"));
    // The item list is there to choose from, so its records are not to be changed through this
    // control.
    m_data3->SetReadOnly(true);
    m_data3->hide();

    // The order fixes the index of each tab, and other methods use the bare numbers: AddNewRequest
    // selects 0 for Contact and ConnectItems waits for 5, Inventory. It also fixes the order in
    // which the pages' controls are created.
    m_tabs->addTab(BuildContactTab(), QStringLiteral("Contact"));
    m_tabs->addTab(BuildAllocateTab(), QStringLiteral("Allocate"));
    m_tabs->addTab(BuildActivityTab(), QStringLiteral("Activity"));
    m_tabs->addTab(BuildScheduleTab(), QStringLiteral("Schedule"));
    m_tabs->addTab(BuildCloseTab(), QStringLiteral("Close"));
    m_tabs->addTab(BuildInventoryTab(), QStringLiteral("Inventory"));
    m_tabs->addTab(BuildNotesTab(), QStringLiteral("Notes"));
}

// The page is created without a parent, as in the other page builders. QTabWidget takes ownership
// when BuildTabs adds it, so the caller must not delete it.
QWidget* SRequest::BuildContactTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    m_userId = Bound<ui::BoundText>(tab, Data1(), "UserId", "UserId");
    // Kept readable beside its find buttons when the name column takes the width.
    m_userId->setMinimumWidth(m_userId->fontMetrics().averageCharWidth() * 16);
    m_extButton[0] = Button(tab, "ExtButton(0)", QStringLiteral("..."));
    m_extButton[0]->setToolTip(QStringLiteral("Find a user by user id"));
    m_extButton[1] = Button(tab, "ExtButton(1)", QStringLiteral("Name..."));
    m_extButton[1]->setToolTip(QStringLiteral("Find a user by name"));
    for (QPushButton* b : m_extButton)
        b->setMaximumWidth(70);
    m_department = Bound<ui::BoundCombo>(tab, Data1(), "Department", "Department");
    m_departmentName = NameLabel(tab, "DepartmentName");
    // The column name has a hyphen and is written in full, while the control is called SubDept.
    m_subDept = Bound<ui::BoundCombo>(tab, Data1(), "SubDept", "Sub-Department");
    m_subDeptName = NameLabel(tab, "SubDeptName");
    m_location = Bound<ui::BoundCombo>(tab, Data1(), "Location", "Location");
    m_locationName = NameLabel(tab, "LocationName");
    m_contact = Bound<ui::BoundText>(tab, Data1(), "Contact", "Contact");
    m_contact->SetMaxLength(30);
    m_telephone = Bound<ui::BoundText>(tab, Data1(), "Telephone", "Telephone");
    m_showRequests = Button(tab, "ShowRequests", QStringLiteral("Show Outstanding..."));

    // The user id and its two find buttons share one cell, which keeps the buttons from setting a
    // column width for the rows below.
    auto* user = new QHBoxLayout;
    user->addWidget(m_userId, 1);
    user->addWidget(m_extButton[0]);
    user->addWidget(m_extButton[1]);
    grid->addWidget(FieldLabel(tab, QStringLiteral("&User Id:"), m_userId), 0, 0);
    grid->addLayout(user, 0, 1);
    grid->addWidget(m_showRequests, 0, 2);
    grid->addWidget(FieldLabel(tab, QStringLiteral("D&epartment:"), m_department), 1, 0);
    grid->addWidget(m_department, 1, 1);
    grid->addWidget(m_departmentName, 1, 2);
    grid->addWidget(FieldLabel(tab, QStringLiteral("&Sub-Dept:"), m_subDept), 2, 0);
    grid->addWidget(m_subDept, 2, 1);
    grid->addWidget(m_subDeptName, 2, 2);
    grid->addWidget(FieldLabel(tab, QStringLiteral("L&ocation:"), m_location), 3, 0);
    grid->addWidget(m_location, 3, 1);
    grid->addWidget(m_locationName, 3, 2);
    grid->addWidget(FieldLabel(tab, QStringLiteral("&Contact:"), m_contact), 4, 0);
    grid->addWidget(m_contact, 4, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Telep&hone:"), m_telephone), 5, 0);
    grid->addWidget(m_telephone, 5, 1);
    // The entry column gets about twice the width of the name column, as far as the minimum width
    // of the name labels allows.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    // Row 6 is empty and takes the spare height, so the fields stay together at the top instead of
    // spreading down the page.
    grid->setRowStretch(6, 1);
    return tab;
}

QWidget* SRequest::BuildAllocateTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    // RecordRequestChange treats an edit in any of Allocated, WorkGroup and Personnel as a change
    // of allocation. Allocated is also one of the dates checked before a save.
    m_allocated = Bound<ui::BoundText>(tab, Data1(), "Allocated", "Allocated");
    m_workGroup = Bound<ui::BoundCombo>(tab, Data1(), "WorkGroup", "WorkGroup");
    m_personnel = Bound<ui::BoundCombo>(tab, Data1(), "Personnel", "Personnel");
    m_personnelNo = NameLabel(tab, "PersonnelNo");
    m_refNo = Bound<ui::BoundText>(tab, Data1(), "RefNo", "RefNo");
    m_allocateNotes = Bound<ui::BoundText>(tab, Data1(), "AllocateNotes", "AllocateNotes");
    m_respond = Button(tab, "Respondf", QStringLiteral("Respond"));
    // A bound label shows the stored response time without letting the user type over it. Its
    // minimum width keeps a place for it while it is empty.
    m_responseTime = Bound<ui::BoundLabel>(tab, Data1(), "ResponseTime", "ResponseTime");
    m_responseTime->setMinimumWidth(60);
    m_notify = Button(tab, "Notifyf", QStringLiteral("&Notify..."));
    m_skills = Button(tab, "Skillsf", QStringLiteral("Skills Search..."));

    grid->addWidget(FieldLabel(tab, QStringLiteral("Allocated:"), m_allocated), 0, 0);
    grid->addWidget(m_allocated, 0, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Work &Group:"), m_workGroup), 1, 0);
    grid->addWidget(m_workGroup, 1, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("P&ersonnel:"), m_personnel), 2, 0);
    grid->addWidget(m_personnel, 2, 1);
    grid->addWidget(m_personnelNo, 2, 2);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Ref No:"), m_refNo), 3, 0);
    grid->addWidget(m_refNo, 3, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Notes:"), m_allocateNotes), 4, 0);
    grid->addWidget(m_allocateNotes, 4, 1, 1, 2);
    auto* response = new QHBoxLayout;
    response->addWidget(m_respond);
    response->addWidget(FieldLabel(tab, QStringLiteral("Response (hrs):")));
    response->addWidget(m_responseTime);
    response->addStretch(1);
    response->addWidget(m_notify);
    response->addWidget(m_skills);
    // This row has a layout of its own across all three columns, so its buttons need not line up
    // with the fields above.
    grid->addLayout(response, 5, 0, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    return tab;
}

// The list cannot be edited in place, so adding, editing and deleting activities is left to the
// three buttons beside it.
QWidget* SRequest::BuildActivityTab()
{
    auto* tab = new QWidget;
    auto* row = new QHBoxLayout(tab);
    m_grid1 = new ui::Grid(tab);
    m_grid1->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid1->SetDataSource(m_data2);
    m_grid1->SetAllowUpdate(false);
    row->addWidget(m_grid1, 1);
    auto* buttons = new QVBoxLayout;
    // Pictures, button indexes and the accessible names below go by the same order: 0 adds, 1
    // edits and 2 deletes. Changing one means changing all three.
    static const QStyle::StandardPixmap pictures[3] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView,
                                                       QStyle::SP_TrashIcon};
    for (int i = 0; i < 3; ++i) {
        m_activityButton[size_t(i)] = new QPushButton(tab);
        m_activityButton[size_t(i)]->setObjectName(QStringLiteral("ActivityButton(%1)").arg(i));
        m_activityButton[size_t(i)]->setIcon(style()->standardIcon(pictures[i]));
        m_activityButton[size_t(i)]->setFixedSize(32, 28);
        buttons->addWidget(m_activityButton[size_t(i)]);
    }
    // The buttons carry a picture and no text, so a screen reader depends on these names.
    m_activityButton[0]->setAccessibleName(QStringLiteral("Add activity"));
    m_activityButton[1]->setAccessibleName(QStringLiteral("Edit activity"));
    m_activityButton[2]->setAccessibleName(QStringLiteral("Delete activity"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    // The name differs from the Request_Items used for the inventory list, so the two grids are
    // not kept under one name.
    KeepGridLayout(m_grid1, QStringLiteral("Request_Activities"));
    return tab;
}

QWidget* SRequest::BuildScheduleTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    // This date is checked by RecordRequestChange before the record is stored, and an edit in it
    // counts as a change of schedule for the audit entry.
    m_scheduled = Bound<ui::BoundText>(tab, Data1(), "Scheduled", "Scheduled");
    m_scheduleNotes = Bound<ui::BoundText>(tab, Data1(), "ScheduleNotes", "ScheduleNotes");
    m_escalationId = Bound<ui::BoundCombo>(tab, Data1(), "EscalationId", "EscalationId");
    grid->addWidget(FieldLabel(tab, QStringLiteral("Sc&heduled:"), m_scheduled), 0, 0);
    grid->addWidget(m_scheduled, 0, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Notes:"), m_scheduleNotes), 1, 0);
    grid->addWidget(m_scheduleNotes, 1, 1, 1, 2);
    grid->addWidget(FieldLabel(tab, QStringLiteral("&Escalation:"), m_escalationId), 2, 0);
    grid->addWidget(m_escalationId, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    return tab;
}

QWidget* SRequest::BuildCloseTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    m_completed = Bound<ui::BoundText>(tab, Data1(), "Completed", "Completed");
    // The code and the text belong together: RecordRequestChange takes a resolution as given only
    // when neither is empty, and the solution search fills both.
    m_resolutionCode = Bound<ui::BoundCombo>(tab, Data1(), "ResolutionCode", "ResolutionCode");
    m_resolution = Bound<ui::BoundMemo>(tab, Data1(), "Resolution", "Resolution");
    m_resolution->setTabChangesFocus(true);
    m_resolution->SetMaxLength(255);
    m_leadTime = Bound<ui::BoundLabel>(tab, Data1(), "LeadTime", "LeadTime");
    m_downTime = Bound<ui::BoundLabel>(tab, Data1(), "DownTime", "DownTime");
    m_hoursWorked = Bound<ui::BoundText>(tab, Data1(), "HoursWorked", "HoursWorked");
    m_totalCost = Bound<ui::BoundText>(tab, Data1(), "TotalCost", "RequestCost");
    // Check1 is bound to the NotifyUser column, so its tick is saved with the request.
    m_check1 = Bound<ui::BoundCheck>(tab, Data1(), "Check1", "NotifyUser");
    m_check1->setText(QStringLiteral("Notify User Upon Completion"));
    m_close = Button(tab, "Closef", QStringLiteral("&Close Request"));
    // A plain check box without a column: the tick is not part of the request record and has to be
    // read from the control itself.
    m_addSolution = new QCheckBox(QStringLiteral("Add to Solutions Database"), tab);
    m_addSolution->setObjectName(QStringLiteral("AddSolution"));
    for (QLabel* l : {static_cast<QLabel*>(m_leadTime), static_cast<QLabel*>(m_downTime)})
        l->setMinimumWidth(50);

    grid->addWidget(FieldLabel(tab, QStringLiteral("Completed:"), m_completed), 0, 0);
    grid->addWidget(m_completed, 0, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Res. Code:"), m_resolutionCode), 0, 2);
    grid->addWidget(m_resolutionCode, 0, 3);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Resolution:"), m_resolution), 1, 0, Qt::AlignTop);
    grid->addWidget(m_resolution, 1, 1, 1, 3);
    auto* times = new QHBoxLayout;
    times->addWidget(FieldLabel(tab, QStringLiteral("Lead Time:")));
    times->addWidget(m_leadTime);
    times->addWidget(FieldLabel(tab, QStringLiteral("Down Time:")));
    times->addWidget(m_downTime);
    times->addWidget(FieldLabel(tab, QStringLiteral("Hours:"), m_hoursWorked));
    times->addWidget(m_hoursWorked);
    times->addWidget(FieldLabel(tab, QStringLiteral("Cost:"), m_totalCost));
    times->addWidget(m_totalCost);
    // The times and costs span all four columns in a row of their own, so their widths do not
    // disturb the fields above.
    grid->addLayout(times, 2, 0, 1, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_check1);
    bottom->addWidget(m_addSolution);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    grid->addLayout(bottom, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Here the resolution's row takes the spare height, so the text box grows with the window and
    // no empty row is needed.
    grid->setRowStretch(1, 1);
    return tab;
}

QWidget* SRequest::BuildInventoryTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    // The box also accepts a serial number. ItemIdLostFocus puts the item's id in its place once
    // the item is found, so the length limit applies to both kinds of entry.
    m_itemId = Bound<ui::BoundText>(tab, Data1(), "ItemId", "ItemId");
    m_itemId->SetMaxLength(20);
    m_networkId = Bound<ui::BoundText>(tab, Data1(), "NetworkId", "NetworkId");
    m_downFlag = Bound<ui::BoundCheck>(tab, Data1(), "DownFlag", "DownFlag");
    m_downFlag->setText(QStringLiteral("Service Down?"));
    m_grid2 = new ui::Grid(tab);
    m_grid2->setObjectName(QStringLiteral("TDBGrid2"));
    m_grid2->SetDataSource(m_data3);
    m_grid2->SetAllowUpdate(false);
    KeepGridLayout(m_grid2, QStringLiteral("Request_Items"));
    // The position of a caption is the option number LoadItemsList passes to ItemListFor.
    // Reordering the captions alone would put them beside the wrong lists.
    static const char* captions[4] = {"All Items", "Items at Location", "Items at Department", "Items Allocated to User"};
    // The options stand in a column beside the list, so that the short tab
    // leaves the list its height.
    auto* options = new QVBoxLayout;
    options->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        // Radio buttons with the same parent exclude one another, so the four need no button group
        // as long as they are all created on this page.
        m_inventoryOption[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), tab);
        m_inventoryOption[size_t(i)]->setObjectName(QStringLiteral("InventoryOption(%1)").arg(i));
        options->addWidget(m_inventoryOption[size_t(i)]);
    }
    options->addStretch(1);
    // Checking the option from code does not emit clicked, so no list is loaded while the window
    // is being built. The first load comes when the tab is shown.
    m_inventoryOption[0]->setChecked(true);

    grid->addWidget(FieldLabel(tab, QStringLiteral("&Item Id:"), m_itemId), 0, 0);
    grid->addWidget(m_itemId, 0, 1);
    grid->addWidget(FieldLabel(tab, QStringLiteral("Network Id:"), m_networkId), 0, 2);
    grid->addWidget(m_networkId, 0, 3);
    grid->addWidget(m_downFlag, 0, 4);
    // The list covers columns 0 to 3, and the options stand in column 4 under the "Service Down?"
    // box.
    grid->addWidget(m_grid2, 1, 0, 1, 4);
    grid->addLayout(options, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);
    return tab;
}

QWidget* SRequest::BuildNotesTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    m_notes = Bound<ui::BoundMemo>(tab, Data1(), "Notes", "Notes");
    // Tab leaves the notes for the next control instead of inserting a tab character.
    m_notes->setTabChangesFocus(true);
    m_oleButton = new QPushButton(tab);
    m_oleButton->setObjectName(QStringLiteral("olebutton"));
    // A checkable button stays down after a click, so it can show a state as well as start an
    // action.
    m_oleButton->setCheckable(true);
    m_oleButton->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    m_oleButton->setAccessibleName(QStringLiteral("Link object"));
    m_oleButton->setFixedSize(32, 28);
    grid->addWidget(m_notes, 0, 0, 1, 4);
    grid->addWidget(m_oleButton, 0, 4, Qt::AlignTop);
    // The custom-column boxes stay hidden until the custom fields are bound
    // (SetUserFields): boxes 0 and 1 in the first row below the notes, 2
    // and 3 in the second; a check box takes the place of its column's box.
    for (int i = 0; i < 4; ++i) {
        // The caption counts from 1 and the object names from 0: "User Field #1" belongs to
        // UserField(0).
        m_userFieldLabel[size_t(i)] = new QLabel(QStringLiteral("User Field #%1").arg(i + 1), tab);
        m_userFieldLabel[size_t(i)]->setObjectName(QStringLiteral("UserFieldLabel(%1)").arg(i));
        m_userField[size_t(i)] = new ui::BoundText(tab);
        m_userField[size_t(i)]->setObjectName(QStringLiteral("UserField(%1)").arg(i));
        // The check box is created without a cell in the grid. It has to be given one before it is
        // shown, or it would lie loose at the page's corner.
        m_userCheckBox[size_t(i)] = new ui::BoundCheck(tab);
        m_userCheckBox[size_t(i)]->setObjectName(QStringLiteral("UserCheckBox(%1)").arg(i));
        // Each row holds two pairs of label and box. For i = 3 the row is 1 + 3 / 2 = 2 and the
        // column (3 % 2) * 2 = 2, so the label goes to column 2 and the box to column 3.
        const int row = 1 + i / 2;
        const int column = (i % 2) * 2;
        grid->addWidget(m_userFieldLabel[size_t(i)], row, column);
        grid->addWidget(m_userField[size_t(i)], row, column + 1);
        m_userFieldLabel[size_t(i)]->hide();
        m_userField[size_t(i)]->hide();
        m_userCheckBox[size_t(i)]->hide();
    }
    // A twip is 1/1440 inch, so 1905 twips come to 127 pixels at 96 dots per inch.
    m_notes->setFixedHeight(ui::Twips::ToPixelsY(1905));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The notes have a fixed height, so the empty row 3 takes what is left and the custom fields
    // stay close below them.
    grid->setRowStretch(3, 1);
    return tab;
}

} // namespace orvane
