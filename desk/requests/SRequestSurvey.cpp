// Toolbar button 12 of the request window: the user satisfaction survey of
// the request shown.
#include "desk/requests/SRequest.h"

#include "common/IniManager.h"
#include "common/Session.h"
#include "desk/requests/Survey.h"
#include "ui/BoundLabel.h"

#include <QToolButton>

namespace orvane {

void SRequest::ConnectSurvey()
{
    connect(this, &SRequest::ToolbarFeature, this, [this](int index) {
        if (index == 12)
            ConductSurvey();
    });
}

void SRequest::ShowSurveyButton()
{
    // The workstation's choice; the user-support edition never offers it.
    const bool shown = !session().UserSupportEdition
        && IniLeadingNumber(ReadIniValue(QStringLiteral("Orvane"), QStringLiteral("UserSurvey"), QStringLiteral("N")))
               != 0;
    toolbutton(12)->setVisible(shown);
}

void SRequest::ConductSurvey()
{
    const qint32 number = RequestNo()->text().trimmed().toInt();
    Survey dialog(this);
    dialog.LoadForm();
    if (dialog.ShowRequestDetails(number))
        dialog.ShowModal();
    dialog.UnloadForm();
}

} // namespace orvane
