/*
 * Keeps, for the whole run, the record windows registered by name and the test for changing
 * completed requests, each created at first use, so a registration can come before anything else
 * here has run.
 */
#include "desk/listings/RecordWindows.h"

#include "common/LoginSession.h"

#include <QHash>

namespace orvane {

namespace {

QHash<QString, RecordWindowLink>& Links()
{
    static QHash<QString, RecordWindowLink> links;
    return links;
}

std::function<bool()>& CompletedRight()
{
    static std::function<bool()> right;
    return right;
}

} // namespace

void RegisterRecordWindow(const QString& window, RecordWindowLink link)
{
    Links().insert(window, std::move(link));
}

void UnregisterRecordWindow(const QString& window)
{
    Links().remove(window);
}

const RecordWindowLink* FindRecordWindow(const QString& window)
{
    auto& links = Links();
    auto it = links.find(window);
    // The pointer leads into the hash itself, so do not hold it across a later registration or
    // removal.
    return it == links.end() ? nullptr : &it.value();
}

void SetCompletedRequestsRight(std::function<bool()> mayChange)
{
    CompletedRight() = std::move(mayChange);
}

bool MayChangeCompletedRequests()
{
    const auto& right = CompletedRight();
    return right ? right() : HasAdminRight();
}

} // namespace orvane
