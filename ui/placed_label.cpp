/*
 * Builds labels sized once, so text set later needs another adjustSize() to fit.
 */
#include "ui/placed_label.h"

#include <QLabel>

QLabel* placedLabel(QWidget* parent, const QString& text, int left, int top, bool visible) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    label->setVisible(visible);
    return label;
}
