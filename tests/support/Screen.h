#pragma once
#include <functional>

class QScreen;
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
// A screen of the test configuration by name: "desk" (1024 x 768, the primary one) or "laptop"
// (1366 x 768 at 125 %: 1093 x 614 logical pixels); nullptr when there is none.
QScreen* TestScreen(const char* name);
// Whether the clerk can bring the whole of widget into view with the mouse: each scroll area
// around it can be scrolled (with the scroll bars it shows) so that nothing between the widget
// and its window cuts it off.
bool Reachable(const QWidget* widget);
// Whether the whole of widget is seen: nothing between it and its window cuts it off.
bool InView(const QWidget* widget);
