#pragma once
// A label placed at a fixed point of a window's client area and sized to its text, as the
// windows' designed layouts place them.

#include <QString>

class QLabel;
class QWidget;

QLabel* placedLabel(QWidget* parent, const QString& text, int left, int top, bool visible = true);
