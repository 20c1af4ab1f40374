#include "Typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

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
QObject* g_waits = nullptr;
}  // namespace

void DropModalWaits()
{
    delete g_waits;
    g_waits = nullptr;
}

void WhenModal(std::function<void(QWidget*)> action)
{
    if (!g_waits)
        g_waits = new QObject;
    QTimer::singleShot(0, g_waits, [action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            WhenModal(action);
            return;
        }
        action(w);
    });
}
