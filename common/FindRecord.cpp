#include "common/FindRecord.h"

#include "common/CentreForm.h"
#include "common/FindRecord2.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/BoundControl.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

FindRecord::FindRecord(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("FindRecord"));
    SetCaption(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    m_findString = new QLineEdit(this);
    m_findString->setObjectName(QStringLiteral("findstring"));
    auto* whatLabel = new QLabel(QStringLiteral("Find &What"), this);
    whatLabel->setBuddy(m_findString);
    m_where = new QComboBox(this);
    m_where->setObjectName(QStringLiteral("where"));
    auto* whereLabel = new QLabel(QStringLiteral("W&here"), this);
    whereLabel->setBuddy(m_where);

    auto* directionFrame = new QGroupBox(QStringLiteral("Direction"), this);
    auto* searchFrame = new QGroupBox(QStringLiteral("Search In"), this);
    m_direction[0] = new QRadioButton(QStringLiteral("&Up"), directionFrame);
    m_direction[1] = new QRadioButton(QStringLiteral("&Down"), directionFrame);
    m_searchIn[0] = new QRadioButton(QStringLiteral("Cu&rrent Field"), searchFrame);
    m_searchIn[1] = new QRadioButton(QStringLiteral("&All Fields"), searchFrame);
    auto* directionLayout = new QVBoxLayout(directionFrame);
    auto* searchLayout = new QVBoxLayout(searchFrame);
    for (int i = 0; i < 2; ++i) {
        m_direction[size_t(i)]->setObjectName(QStringLiteral("direction(%1)").arg(i));
        m_searchIn[size_t(i)]->setObjectName(QStringLiteral("searchin(%1)").arg(i));
        directionLayout->addWidget(m_direction[size_t(i)]);
        searchLayout->addWidget(m_searchIn[size_t(i)]);
    }
    m_matchCase = new QCheckBox(QStringLiteral("&Match Case"), this);
    m_matchCase->setObjectName(QStringLiteral("matchcase"));
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setObjectName(QStringLiteral("findf"));
    m_find->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closef"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(whatLabel, 0, 0);
    layout->addWidget(m_findString, 0, 1, 1, 2);
    layout->addWidget(m_find, 0, 3);
    layout->addWidget(whereLabel, 1, 0);
    layout->addWidget(m_where, 1, 1, 1, 2);
    layout->addWidget(m_close, 1, 3);
    layout->addWidget(directionFrame, 2, 0, 1, 2);
    layout->addWidget(searchFrame, 2, 2);
    layout->addWidget(m_matchCase, 3, 0, 1, 2);

    SetDefaultButton(m_find, m_close);
    SetCancelButton(m_close);

    connect(m_find, &QPushButton::clicked, this, [this] {
        SetTag(m_findString->text());
        hide();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        SetTag(QString());
        hide();
    });
}

void FindRecord::Load()
{
    CentreForm(*this);
    m_where->clear();
    m_where->addItems({QStringLiteral("Any part of field"), QStringLiteral("Match whole field"),
                       QStringLiteral("Start of field")});
    m_where->setCurrentIndex(0);
    m_findString->clear();
    m_direction[1]->setChecked(true);
    m_searchIn[1]->setChecked(true);
    m_matchCase->setChecked(false);
}

namespace {

bool Matches(const QString& value, const QString& wanted, int where)
{
    switch (FindWhere(where)) {
    case FindWhere::WholeField: return value == wanted;
    case FindWhere::StartOfField: return value.startsWith(wanted);
    case FindWhere::AnyPart: break;
    }
    return value.contains(wanted);
}

// The window's first visible text box bound to the field, given the focus.
void FocusFieldBox(ui::Form& window, const QString& field)
{
    for (QWidget* box : window.findChildren<QWidget*>()) {
        // One-line and multi-line text boxes alike.
        if (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QPlainTextEdit*>(box))
            continue;
        ui::BoundControl* bound = ui::BoundControl::From(box);
        if (bound && box->isVisible() && bound->DataField().compare(field, Qt::CaseInsensitive) == 0) {
            box->setFocus();
            return;
        }
    }
}

const QString kTitle = QStringLiteral("Find Record");

} // namespace

void FindMatchingRecord(ui::Form& window, ui::DataControl& data, const QString& fieldName, const QString& text,
                        int where, bool currentFieldOnly, bool matchCase, bool searchUp)
{
    db::Recordset* records = data.Recordset();
    if (!records)
        return;
    const QString wanted = matchCase ? text : text.toUpper();
    std::unique_ptr<db::Recordset> copy;
    std::vector<int> fields;
    try {
        copy = records->Clone();
        if (currentFieldOnly) {
            int only = 0;
            for (int i = 0; i < copy->FieldCount(); ++i)
                if (copy->FieldName(i) == fieldName) {
                    only = i;
                    break;
                }
            fields.push_back(only);
        } else {
            for (int i = 0; i < copy->FieldCount(); ++i)
                fields.push_back(i);
        }
    } catch (const db::Error&) {
        return;
    }

    auto toStart = [&] {
        if (copy->AtBOF() && copy->AtEOF())
            return;
        searchUp ? copy->MoveLast() : copy->MoveFirst();
    };
    auto pastEnd = [&] { return searchUp ? copy->AtBOF() : copy->AtEOF(); };

    bool wrapped = false;
    try {
        toStart();
        for (;;) {
            while (!pastEnd()) {
                int matched = -1;
                for (int field : fields) {
                    if (copy->Value(field).isNull())
                        continue;
                    const QString value = matchCase ? copy->Text(field) : copy->Text(field).toUpper();
                    if (Matches(value, wanted, where)) {
                        matched = field;
                        break;
                    }
                }
                if (matched >= 0) {
                    data.GoToBookmark(copy->Bookmark());
                    FocusFieldBox(window, copy->FieldName(matched));
                    FindRecord2 next(&window);
                    next.LoadForm();
                    next.ShowModal();
                    const bool goOn = !next.Tag().isEmpty();
                    next.UnloadForm();
                    if (!goOn) {
                        if (data.Database())
                            data.Database()->Idle();
                        return;
                    }
                }
                searchUp ? copy->MovePrevious() : copy->MoveNext();
            }
            if (wrapped) {
                ui::Msg::Warn(&window, QStringLiteral("Unable to locate records matching entered criteria."), kTitle);
                break;
            }
            wrapped = true;
            const auto answer = ui::Msg::Show(&window,
                                              QStringLiteral("The find process has reached the end of the record set.\n\n"
                                                             "Do you want to continue at the start?"),
                                              ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kTitle);
            if (answer != ui::Msg::Answer::Yes)
                break;
            toStart();
        }
    } catch (const db::Error&) {
    }
    if (data.Database())
        data.Database()->Idle();
}

void FindInWindow(ui::Form& window, ui::DataControl& data)
{
    db::Recordset* records = data.Recordset();
    if (!records)
        return;
    QByteArray before;
    try {
        before = records->Bookmark();
    } catch (const db::Error&) {
    }
    QString field;
    if (QWidget* active = QApplication::focusWidget(); active && window.isAncestorOf(active))
        if (ui::BoundControl* bound = ui::BoundControl::From(active))
            field = bound->DataField();
    try {
        if (field.isEmpty() && records->FieldCount() > 0)
            field = records->FieldName(0);
    } catch (const db::Error&) {
    }

    FindRecord options(&window);
    options.LoadForm();
    options.ShowModal();
    const QString text = options.Tag();
    if (text.isEmpty()) {
        try {
            if (!before.isEmpty() && data.Recordset() && data.Recordset()->Bookmark() != before)
                data.GoToBookmark(before);
        } catch (const db::Error&) {
        }
    } else {
        FindMatchingRecord(window, data, field, text, options.where()->currentIndex(),
                           options.searchin(0)->isChecked(), options.matchcase()->isChecked(),
                           options.direction(0)->isChecked());
    }
    options.UnloadForm();
}

} // namespace orvane
