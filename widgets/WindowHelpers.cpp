#include "WindowHelpers.h"

#include "Pictures.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

QPoint CentredCorner(const QSize& outer, const QSize& inner, TOverhang overhang)
{
    QPoint corner((outer.width() - inner.width()) / 2, (outer.height() - inner.height()) / 2);
    if (overhang == TOverhang::KeepCorner)
        corner = QPoint(std::max(corner.x(), 0), std::max(corner.y(), 0));
    return corner;
}

void CentrePanel(const QWidget* form, QWidget* panel, TOverhang overhang)
{
    panel->move(CentredCorner(form->size(), panel->size(), overhang));
}

namespace {
// A scroll area over a room as large as its viewport and never smaller than the panel, in which
// the panel is centred. It lays out the scroll bars a new size needs at once (Qt waits for the
// next turn of the event loop), so that the panel is placed for the room it ends up with.
class TPanelScrollArea : public QScrollArea {
public:
    TPanelScrollArea(QWidget* form, QWidget* panel) : QScrollArea(form), m_panel(panel)
    {
        auto* room = new QWidget;
        room->setObjectName(QStringLiteral("room"));
        panel->setParent(room);
        panel->show();
        room->setMinimumSize(panel->size());
        setWidgetResizable(true);
        setWidget(room);
        panel->installEventFilter(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        LayOut();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool done = QScrollArea::eventFilter(watched, event);
        if (event->type() == QEvent::Resize && (watched == m_panel || watched == widget())) {
            if (watched == m_panel) {
                widget()->setMinimumSize(m_panel->size());
                LayOut();
            }
            CentrePanel(widget(), m_panel, TOverhang::KeepCorner);
        }
        return done;
    }

private:
    void LayOut()
    {
        QEvent request(QEvent::LayoutRequest);
        QScrollArea::event(&request);
    }

    QWidget* m_panel;
};

// Scrolls each scroll area around widget, the innermost first, until the widget is in view (as
// far as it fits); the workspace around a window taller than itself is one of them.
void ScrollIntoView(QWidget* widget)
{
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
        if (!area || area->viewport() != p)
            continue;
        const QRect r(widget->mapTo(p, QPoint()), widget->size());
        auto bring = [](QScrollBar* bar, int first, int last, int room) {
            if (first < 0)
                bar->setValue(bar->value() + first);
            else if (last >= room)
                bar->setValue(bar->value() + std::min(last - room + 1, first));
        };
        bring(area->horizontalScrollBar(), r.left(), r.right(), p->width());
        bring(area->verticalScrollBar(), r.top(), r.bottom(), p->height());
    }
}
}  // namespace

QScrollArea* ScrollingPanel(QWidget* form, QWidget* panel)
{
    auto* area = new TPanelScrollArea(form, panel);
    area->setObjectName(QStringLiteral("scrollingPanel"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);  // Tab goes from field to field, not to the area
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        if (now && area->widget()->isAncestorOf(now))
            ScrollIntoView(now);
    });
    return area;
}

void SetMinimiseOnlyTitleBar(QWidget* window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void CentreOnScreen(QWidget* window, const QScreen* screen)
{
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QLabel* NewPictureLabel(const QString& picture, QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(QPixmap::fromImage(LoadPicture(picture)));
    label->setScaledContents(true);
    return label;
}

QFont SongFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QSize OpeningSize(const QWidget* window)
{
    QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    if (window->layout())
        size = size.expandedTo(window->minimumSizeHint());
    return size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
}

namespace {
bool TakesFocus(const QWidget* w, const QWidget* window)
{
    return w && window->isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
}
}  // namespace

QWidget* FocusFirstField(QWidget* window)
{
    QWidget* field = window->focusWidget();
    if (!TakesFocus(field, window)) {
        field = nullptr;
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            if (TakesFocus(w, window)) {
                field = w;
                break;
            }
    }
    if (field)
        field->setFocus(Qt::TabFocusReason);
    return field;
}
