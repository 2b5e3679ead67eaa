#include "ui/StandardIcon.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

struct CachedIcon {
    QPointer<QStyle> style;   // null once the style is gone: read again
    QIcon icon;
};

} // namespace

QIcon StandardIcon(QStyle::StandardPixmap picture, const QWidget* widget)
{
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!style)
        return QIcon();
    // The application's direction is part of the key: the style turns the
    // back and forward arrows with it.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    static QHash<QString, CachedIcon> cache;
    const QString key = QString::number(reinterpret_cast<quintptr>(style), 16) + QLatin1Char(':')
                        + QString::number(int(picture)) + QLatin1Char(':') + QString::number(int(direction));
    auto it = cache.find(key);
    if (it != cache.end() && it->style == style)
        return it->icon;
    QIcon icon = style->standardIcon(picture, nullptr, widget);
    cache.insert(key, {style, icon});
    return icon;
}

} // namespace ui
