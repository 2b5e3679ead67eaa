#pragma once

#include "desk/requests/SRequest.h"

namespace orvane {

// "Manage Completed Service Requests": the closed requests of
// Completed_Requests, one at a time, with the request window's tabs and
// boxes. It creates, closes and numbers no request and writes no audit row.
//
// Only a user who may change completed requests (MayChangeCompletedRequests)
// can store a change of a request's own row: for everybody else the window
// is a viewer, and the refusal sits in the store itself (the frame's
// validate step and save, MayChangeRecords), not only in the disabled save
// and undo buttons.
//
// Exists once; open it with ShowCompletedRequestWindow (RequestWindows.h).
// GUI thread only.
class CRequest : public SRequest {
    Q_OBJECT
public:
    explicit CRequest(QWidget* parent = nullptr);
    ~CRequest() override;

    void ShowAllRequests() override;
    // Fills the twelve look-up lists once; the first activation calls it.
    void LoadLookupLists();

    // Whether this user may change completed requests (read when needed).
    // SaveRequest() stores nothing (the changes dropped) without it.
    static bool MayChange();
    bool MayChangeRecords() const override;

protected:
    void Activate() override;
    void FirstActivation() override;
    void AfterFirstActivation() override;
    void RecordShown() override;
    void ValidateRecord(int& action, bool& save) override;
    void RecordStored(const QByteArray& bookmark, bool wasNew) override;
    void ToolbarAction(int index) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;
    bool YesNoColumnsInCheckBoxes() const override { return false; }

private:
    void DisableChangesWithoutRight();
};

} // namespace orvane
