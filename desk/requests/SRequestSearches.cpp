// The request window's two searches: past resolutions (toolbar button 8)
// and support staff by their skills (the "Skills Search..." button).
#include "desk/requests/SRequest.h"
#include "desk/requests/SRequestWork.h"

#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/Skills.h"
#include "desk/requests/kb1.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/DataControl.h"
#include "ui/Forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace orvane {

namespace {

// The search reads this window while it lives and leaves it alone once it
// has closed.
SolutionSearchHost SearchHostFor(SRequest* window)
{
    QPointer<SRequest> alive(window);
    SolutionSearchHost host;
    host.listEntries = [alive](const QString& dropDown) {
        QStringList entries;
        if (auto* box = alive ? alive->findChild<QComboBox*>(dropDown) : nullptr)
            for (int i = 0; i < box->count(); ++i)
                entries << box->itemText(i);
        return entries;
    };
    host.columnValue = [alive](const QString& column) {
        if (!alive)
            return QString();
        const db::Recordset* record = alive->Data1()->Recordset();
        if (!record || record->AtBOF() || record->AtEOF() || record->FieldIndex(column) < 0)
            return QString();
        return record->Text(column);
    };
    host.takeResolution = [alive](const QString& code, const QString& text) {
        if (!alive)
            return;
        alive->ResolutionCode()->SetText(code);
        alive->ResolutionCode()->SetDataChanged(true);
        alive->Resolution()->SetText(text);
        alive->Resolution()->SetDataChanged(true);
    };
    return host;
}

} // namespace

void SRequest::ConnectSearches()
{
    connect(this, &SRequest::ToolbarFeature, this, [this](int index) {
        // The search belongs to the main window, so it may outlive this one.
        if (index == 8)
            kb1::OpenSolutionSearch(SearchHostFor(this), ui::Forms::FindByName(QStringLiteral("MainForm")));
    });
    ConnectSkillsSearch(*this);
}

void ConnectSkillsSearch(SRequest& window)
{
    SRequest* w = &window;
    QObject::connect(w->Skillsf(), &QPushButton::clicked, w, [w] {
        Skills dialog(w);
        dialog.LoadForm();
        dialog.ShowModal();
        const QString chosen = dialog.Tag();
        dialog.UnloadForm();
        if (chosen.isEmpty())
            return;
        // As if the name had been typed into the box: the allocation's
        // change road runs, without the availability question.
        w->Personnel()->SetText(chosen);
        w->Personnel()->SetDataChanged(true);
        if (QLineEdit* edit = w->Personnel()->lineEdit())
            emit edit->editingFinished();
    });
}

} // namespace orvane
