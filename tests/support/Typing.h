#pragma once
#include <QString>
#include <functional>

class QWidget;

// Types text into a widget key by key, as the clerk would; unlike QTest::keyClicks it also
// types characters outside ASCII (each as one key press carrying that text).
void TypeText(QWidget* widget, const QString& text);

// Runs action on the modal window once one is up, if that is before the test ends.
void WhenModal(std::function<void(QWidget*)> action);

// Cancels every action still waiting for its window (each test's end does).
void DropModalWaits();
