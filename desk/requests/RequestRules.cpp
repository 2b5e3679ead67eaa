#include "desk/requests/RequestRules.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "db/JetValue.h"

#include <QDateTime>

namespace orvane {

RequestChangeDecision DecideRequestChange(const RequestChangeInput& in)
{
    namespace A = ui::DataAction;
    RequestChangeDecision out;
    out.save = in.save;
    if (in.action == A::Find && in.isNew) {
        out.save = false;
        return out;
    }
    if (in.activated && in.action != A::AddNew) {
        if (in.isNew) {
            if (in.action == A::MoveFirst || in.action > A::Bookmark)
                out.save = false;
            else
                out.numberRequest = true;
        } else if (in.save) {
            out.recordChange = true;
        }
    } else {
        if (in.action == A::AddNew && in.save)
            out.save = false;
        // Before the first activation or while unloading no number is drawn,
        // and a request without a number cannot be stored.
        if (in.isNew)
            out.save = false;
    }
    if (in.action == A::AddNew && in.noRecords)
        out.save = false;
    // A number is drawn only for a request that is then stored.
    if (out.numberRequest && !out.save)
        out.numberRequest = false;
    return out;
}

int ChooseAuditChange(const ChangedBoxes& changed)
{
    if (changed.allocation)
        return 1;
    if (changed.priority)
        return 2;
    if (changed.scheduled)
        return 3;
    if (changed.completed && changed.resolutionGiven)
        return 5;
    return 4;
}

} // namespace orvane
