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

bool InView(const QWidget* widget)
{
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget())
        if (!w->parentWidget()->rect().contains(QRect(widget->mapTo(w->parentWidget(), QPoint()), widget->size())))
            return false;
    return true;
}

bool Reachable(const QWidget* widget)
{
    // The shifts, across and down, that the scroll areas around the widget can still give it: a
    // scroll bar moved from its value to v shifts its content by value − v.
    int least[2] = {0, 0};
    int most[2] = {0, 0};
    QRect r = widget->rect();
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        r.translate(w->pos());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        const bool scrolls = area && area->viewport() == parent;
        const int pos[2] = {r.x(), r.y()}, size[2] = {r.width(), r.height()}, room[2] = {parent->width(), parent->height()};
        for (int d = 0; d < 2; ++d) {
            const QScrollBar* bar = !scrolls ? nullptr : d == 0 ? area->horizontalScrollBar() : area->verticalScrollBar();
            if (bar && bar->isVisible()) {
                least[d] += bar->value() - bar->maximum();
                most[d] += bar->value() - bar->minimum();
            }
            // Only the shifts that leave it whole inside its parent.
            least[d] = std::max(least[d], -pos[d]);
            most[d] = std::min(most[d], room[d] - size[d] - pos[d]);
            if (least[d] > most[d])
                return false;
        }
    }
    return true;
}
