/*
 * Registers the opener that turns a menu request into a TableListing, and the test by which the
 * listings learn whether completed requests may be changed.
 */
#include "desk/shell/ListingWindows.h"

#include "desk/listings/RecordWindows.h"
#include "desk/listings/TableListing.h"
#include "desk/shell/MainForm.h"
#include "desk/shell/WindowOpeners.h"
#include "ui/Forms.h"

#include <QAction>

namespace orvane {

void RegisterListingWindows()
{
    RegisterWindowOpener(QStringLiteral("TableListing"), [](const OpenRequest& request) {
        auto* listing = new TableListing;
        listing->LoadForm();
        listing->SetCaption(request.caption);
        listing->SetHelpContextId(request.helpContextId);
        // An empty record source means the request carries no restriction.
        if (!request.recordSource.isEmpty())
            listing->SetLoginFilter(request.recordSource, request.parameters);
        if (request.main)
            request.main->ShowChild(listing);
        else
            listing->ShowModeless();
    });
    // The right to change completed requests is the visibility of this item.
    SetCompletedRequestsRight([] {
        auto* main = qobject_cast<MainForm*>(ui::Forms::FindByName(QStringLiteral("MainForm")));
        QAction* item = main ? main->MenuItem(QStringLiteral("Manage Completed Requests...")) : nullptr;
        // Looked up anew on each call; a missing main window, a missing item and a hidden item all
        // mean no.
        return item && item->isVisible();
    });
}

} // namespace orvane
