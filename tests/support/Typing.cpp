#include "Typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <memory>

void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const int key = c.unicode() < 0x80 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

namespace {
// Owns the waits of the running test: dropping it cancels them, so that an action whose window
// never came up cannot run in a later test over locals that are gone.
std::unique_ptr<QObject> g_waits;
}  // namespace

void DropModalWaits() { g_waits.reset(); }

void WhenModal(std::function<void(QWidget*)> action)
{
    if (!g_waits)
        g_waits = std::make_unique<QObject>();
    QTimer::singleShot(0, g_waits.get(), [action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            WhenModal(action);
            return;
        }
        action(w);
    });
}
