#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

// The input box seam (a prompt, a title and a starting text). Normally a
// QInputDialog; in tests the MessageScript answers. nullopt means Cancel.
class InputBox {
public:
    struct Request {
        QWidget* parent = nullptr;
        QString prompt;
        QString title;
        QString defaultText;
    };
    using Handler = std::function<std::optional<QString>(const Request&)>;

    static std::optional<QString> Ask(QWidget* parent, const QString& prompt,
                                      const QString& title, const QString& defaultText = QString());
    static Handler SetHandler(Handler handler);
};

} // namespace ui
