#pragma once

#include <QLineEdit>

namespace chargeback {

// A date box of the billing and report dialogs: it starts with today's
// date ("Short Date", four-digit year) and, when it loses the focus, an
// empty box gets today's date back and a date is shown again as "Short
// Date"; a text that is no date stays as typed. Takes at most ten
// characters, so a four-digit year fits.
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(const QString& name, QWidget* parent = nullptr);
    void SetToday();
    // What leaving the box does to its text.
    void Tidy();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

QString ShortDateToday();

} // namespace chargeback
