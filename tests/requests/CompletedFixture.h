#pragma once

#include "RequestsFixture.h"

#include "desk/listings/RecordWindows.h"
#include "desk/requests/CRequest.h"
#include "desk/requests/RequestWindows.h"

#include <QString>

namespace testsupport {

// The completed-requests window over the fixture's database; whether the
// user may change completed requests is the test's choice (none by default).
class CompletedRequestsTest : public RequestsTest {
protected:
    void TearDown() override
    {
        orvane::SetCompletedRequestsRight({});
        RequestsTest::TearDown();
    }
    static void allow(bool right)
    {
        orvane::SetCompletedRequestsRight([right] { return right; });
    }
    // The window opened on one completed request, as the listing opens it.
    orvane::CRequest& openOn(int number)
    {
        orvane::CRequest* w = orvane::ShowCompletedRequestWindow(nullptr, QString::number(number));
        w->NotifyActivated();
        EXPECT_TRUE(orvane::GoToRequest(*w, number));
        return *w;
    }
};

} // namespace testsupport
