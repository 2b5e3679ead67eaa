/*
 * Describes the outstanding and the completed request windows to the general record-window
 * functions and wraps those in typed calls. Each opener first runs Define(), so it works whether
 * or not RegisterRequestWindows() has run, and then names its window type by key. Request numbers
 * travel as text, because the record-window functions take keys as strings.
 */
#include "desk/requests/RequestWindows.h"

#include "desk/requests/CRequest.h"
#include "desk/requests/SRequest.h"
#include "desk/shell/RecordWindowOpeners.h"

namespace orvane {

namespace {

// These keys tie definition, registration and opening together: a type is found again under the
// same text it was defined with.
const QString kRequests = QStringLiteral("SRequest");
const QString kCompleted = QStringLiteral("CRequest");

RecordWindowType RequestType()
{
    RecordWindowType type;
    type.create = [] { return new SRequest; };
    // The callbacks get the general RecordWindow, so each casts first and does nothing when the
    // window is not an SRequest.
    type.showAll = [](RecordWindow& window) {
        if (auto* requests = qobject_cast<SRequest*>(&window))
            requests->ShowAllRequests();
    };
    type.addNew = [](RecordWindow& window) {
        if (auto* requests = qobject_cast<SRequest*>(&window))
            requests->AddNewRequest();
    };
    return type;
}

RecordWindowType CompletedType()
{
    // Starts from the request window's description, so whatever is not replaced below, such as
    // showAll, applies to completed requests too. A callback added to RequestType() is therefore
    // inherited here.
    RecordWindowType type = RequestType();
    type.create = [] { return new CRequest; };
    // The completed-requests listing opens its rows here (after the re-open
    // question); it adds none.
    type.addNew = nullptr;
    type.adds = false;
    return type;
}

// Runs before every open or look-up by key; the checks let it be called any number of times
// without defining a type twice.
void Define()
{
    if (!RecordWindowTypeDefined(kRequests))
        DefineRecordWindowType(kRequests, RequestType());
    if (!RecordWindowTypeDefined(kCompleted))
        DefineRecordWindowType(kCompleted, CompletedType());
}

} // namespace

CRequest* OpenCompletedRequestWindow()
{
    Define();
    return OpenRecordWindowAs<CRequest>(kCompleted);
}

CRequest* ShowCompletedRequestWindow(ui::MdiForm* main, const QString& openerKey)
{
    Define();
    return ShowRecordWindowAs<CRequest>(kCompleted, main, openerKey);
}

bool OpenCompletedRequestWindowOn(ui::MdiForm* main, qint32 requestNo)
{
    Define();
    return OpenRecordWindowOnKey(kCompleted, main, QString::number(requestNo));
}

SRequest* OpenRequestWindow()
{
    Define();
    return OpenRecordWindowAs<SRequest>(kRequests);
}

SRequest* ShowRequestWindow(ui::MdiForm* main, const QString& openerKey)
{
    Define();
    return ShowRecordWindowAs<SRequest>(kRequests, main, openerKey);
}

bool GoToRequest(SRequest& window, qint32 requestNo)
{
    // Needs no Define(), since the caller already holds an open window.
    return GoToRecordKey(window, QString::number(requestNo));
}

bool OpenRequestWindowOn(ui::MdiForm* main, qint32 requestNo)
{
    Define();
    return OpenRecordWindowOnKey(kRequests, main, QString::number(requestNo));
}

void RegisterRequestWindows()
{
    RegisterRecordWindowType(kRequests, RequestType());
    RegisterRecordWindowType(kCompleted, CompletedType());
}

} // namespace orvane
