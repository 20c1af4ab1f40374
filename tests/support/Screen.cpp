#include "Screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

bool ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

void FreeClosedWindows()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool WhileModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& act)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || seen)
            return;
        if (!w->isActiveWindow()) {  // up and active, so that the focus is where the clerk finds it
            w->activateWindow();
            return;
        }
        seen = true;
        act(w);
        if (QApplication::activeModalWidget() == w)
            w->close();
    });
    poll.start(0);
    trigger();
    poll.stop();
    FreeClosedWindows();
    return seen;
}

int Darkest(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

QScreen* TestScreen(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

namespace {
// The part of w the clerk sees, in its own coordinates: its rectangle cut by its parents'.
QRect SeenPart(const QWidget* w)
{
    if (w->isWindow())
        return w->rect();
    return w->rect() & SeenPart(w->parentWidget()).translated(-w->pos());
}

// The shifts of a widget that scrolling can still give, in pixels along one direction.
struct TShifts {
    int least = 0;
    int most = 0;
};

// Adds what a scroll bar can do: moved from its value to v, it shifts its content by value − v.
void AddScrolling(TShifts& shifts, const QScrollBar* bar)
{
    if (!bar->isVisible())
        return;
    shifts.least += bar->value() - bar->maximum();
    shifts.most += bar->value() - bar->minimum();
}

// Keeps the shifts that put [pos, pos + size) inside [0, room); false when none is left.
bool KeepWithin(TShifts& shifts, int pos, int size, int room)
{
    shifts.least = std::max(shifts.least, -pos);
    shifts.most = std::min(shifts.most, room - size - pos);
    return shifts.least <= shifts.most;
}
}  // namespace

bool InView(const QWidget* widget) { return SeenPart(widget) == widget->rect(); }

bool Reachable(const QWidget* widget)
{
    QRect r = widget->rect();
    TShifts x, y;
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        r.translate(w->pos());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            AddScrolling(x, area->horizontalScrollBar());
            AddScrolling(y, area->verticalScrollBar());
        }
        if (!KeepWithin(x, r.x(), r.width(), parent->width()) || !KeepWithin(y, r.y(), r.height(), parent->height()))
            return false;
    }
    return true;
}
