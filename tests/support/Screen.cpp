/*
 * Helpers that drive Qt widgets for tests and inspect what they paint. ShowActive shows and
 * activates a window, and FreeClosedWindows flushes deferred deletions. WhileModal answers a modal
 * window from a zero-interval timer while the code that opened it is blocked. Pixel checks grab or
 * paint into a QImage and scan its pixels. Text checks render the widget onto a QImage subclass
 * that is also its own paint engine, which records each text item's string and position instead of
 * drawing it. PaintedTextIn and InkBounds then narrow those results to a rectangle.
 */
#include "Screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <map>

bool ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // False when the window does not become active within QTest's default wait.
    return QTest::qWaitForWindowActive(window);
}

void FreeClosedWindows()
{
    // Several rounds, because deleting objects and processing events can post further deferred
    // deletions.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool WhileModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& act)
{
    bool seen = false;
    QTimer poll;
    // The timer keeps firing inside the event loop of any modal window that trigger opens, so this
    // runs while trigger is still blocked in that window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || seen)
            return;
        if (!w->isActiveWindow()) {  // up and active, so that the focus is where the clerk finds it
            w->activateWindow();
            return;
        }
        // Set before act, so ticks during act's own event processing do nothing more, even for a
        // later modal window.
        seen = true;
        act(w);
        // Closes the window only when act left it up, so that trigger's modal loop returns.
        if (QApplication::activeModalWidget() == w)
            w->close();
    });
    // An interval of 0 makes the timer fire on every pass of the event loop.
    poll.start(0);
    trigger();
    poll.stop();
    FreeClosedWindows();
    return seen;
}

int Darkest(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    // Starts at white, so a grab with no pixels gives 255.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

bool InView(const QWidget* widget, bool scrolled)
{
    // The shifts, across and down, that the scroll areas around the widget can still give it: a
    // scroll bar moved from its value to v shifts its content by value − v.
    int least[2] = {0, 0};
    int most[2] = {0, 0};
    QRect r = widget->rect();
    // Each step maps r into the parent's coordinates and narrows the allowed shifts to those that
    // also fit this parent; the walk stops below the window.
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        r.translate(w->pos());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        // Scroll bars can move the widget only when this parent is a scroll area's viewport.
        const bool scrolls = area && area->viewport() == parent;
        const int pos[2] = {r.x(), r.y()}, size[2] = {r.width(), r.height()}, room[2] = {parent->width(), parent->height()};
        for (int d = 0; d < 2; ++d) {
            const QScrollBar* bar = !scrolls ? nullptr : d == 0 ? area->horizontalScrollBar() : area->verticalScrollBar();
            if (scrolled && bar && bar->isVisible()) {
                // For example, a bar at 30 with range 0..100 adds −70 to least and +30 to most:
                // the content can move 70 up or 30 down.
                least[d] += bar->value() - bar->maximum();
                most[d] += bar->value() - bar->minimum();
            }
            // Only the shifts that leave it whole inside its parent.
            least[d] = std::max(least[d], -pos[d]);
            most[d] = std::min(most[d], room[d] - size[d] - pos[d]);
            // No single shift keeps the widget whole in every ancestor so far, so it cannot be
            // brought fully into view.
            if (least[d] > most[d])
                return false;
        }
    }
    return true;
}

namespace {
// An image that keeps the texts painted on it and draws nothing.
class TTextRecorder final : public QImage, QPaintEngine {
public:
    // The image gives render a device of the widget's size, and paintEngine hands back this same
    // object, so every paint call lands in the overrides below.
    explicit TTextRecorder(QSize size) : QImage(size, Format_RGB32), QPaintEngine(AllFeatures) {}
    std::vector<TPaintedText> texts;
    QPaintEngine* paintEngine() const override { return const_cast<TTextRecorder*>(this); }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Mapped through the painter's transform, so children's texts get positions in the
        // rendered widget's coordinates.
        texts.push_back({item.text(), painter()->transform().map(p)});
    }
    Type type() const override { return User; }
};
}  // namespace

std::vector<TPaintedText> PaintedTexts(QWidget* widget)
{
    // No pixels are ever written, because the engine draws nothing.
    TTextRecorder recorder(widget->size());
    widget->render(&recorder);
    return recorder.texts;
}

QString PaintedTextIn(const std::vector<TPaintedText>& texts, const QRect& area)
{
    std::multimap<qreal, QString> in;  // by where each run starts, runs at one place as painted
    for (const TPaintedText& t : texts)
        if (area.contains(t.at.toPoint()))
            in.emplace(t.at.x(), t.text);
    QString joined;
    for (const auto& [x, text] : in)
        joined += text;
    return joined;
}

QRect InkBounds(const QImage& image, const QRect& area, const QColor& background)
{
    QRect ink;
    // Clamped to the image so that pixel reads stay in range; an area wholly outside the image
    // gives an empty result.
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y), &b = background;
            // The channel differences are summed, and only a sum above 48 counts as ink. For
            // example, grey 240 on white sums to 45 and is ignored.
            if (std::abs(c.red() - b.red()) + std::abs(c.green() - b.green()) + std::abs(c.blue() - b.blue()) > 48)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

QRect TextInk(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    // A margin of one line height on every side, so that ink overhanging the advance or the line
    // box still falls inside the image.
    QImage image(metrics.horizontalAdvance(text) + 2 * metrics.height(), 3 * metrics.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The baseline sits at height + ascent, so the line's top-left corner is at (height, height);
    // the translation below moves that corner to (0, 0).
    painter.drawText(QPoint(metrics.height(), metrics.height() + metrics.ascent()), text);
    painter.end();
    return InkBounds(image, image.rect(), Qt::white).translated(-metrics.height(), -metrics.height());
}
