#pragma once
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QImage;
class QWidget;

// Shows a window and waits until it is the active one, so that it takes the focus.
bool ShowActive(QWidget* window);
// Frees the windows that closed (their deferred deletion).
void FreeClosedWindows();
// Runs trigger; once a modal window it puts up is the active one, runs act on it and closes it
// if act did not. False when trigger put none up.
bool WhileModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& act);
// The darkest grey a widget draws: that of its text, when the text is drawn in black.
int Darkest(QWidget* widget);
// Whether the whole of widget is seen, nothing between it and its window cutting it off; with
// scrolled, whether the scroll bars shown around it can bring it there.
bool InView(const QWidget* widget, bool scrolled = false);

// A text a widget's painting draws: as drawn (cut short, elided) and where its run starts in the
// widget. Text of mixed scripts comes as one run per script.
struct TPaintedText {
    QString text;
    QPointF at;
};
std::vector<TPaintedText> PaintedTexts(QWidget* widget);
// The runs that start inside area, joined left to right: what the clerk reads there.
QString PaintedTextIn(const std::vector<TPaintedText>& texts, const QRect& area);
// The smallest rectangle of an image's area (inside the image) holding every pixel unlike
// background by more than a faint shade; empty when there is none.
QRect InkBounds(const QImage& image, const QRect& area, const QColor& background);
// The ink of text drawn in font, black on white, its line's top-left corner at (0, 0).
QRect TextInk(const QString& text, const QFont& font);
