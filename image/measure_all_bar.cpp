/*
 * Builds the bar's row of size fields, readout and buttons, and turns the typed texts into checked
 * sizes. The bar keeps two pairs of texts, one in the fields and one in otherMinimum_ and
 * otherMaximum_, and setMillimetres swaps them. Accept and Discard are only created and enabled
 * here; whoever owns the review connects them.
 */
#include "image/measure_all_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "autolength/measure_all.h"
#include "platform/convert.h"
#include "platform/locale_facts.h"

namespace {

QString defaultMinimum(bool millimetres) {
    return floatToStr(millimetres ? kDefaultMinimumMm : kDefaultMinimumPixels);
}

QString unitText(bool millimetres) {
    return millimetres ? QStringLiteral("mm") : QStringLiteral("px");
}

}  // namespace

MeasureAllBar::MeasureAllBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    MinimumCaption = new QLabel(QStringLiteral("Minimum size"), this);
    Minimum = new QLineEdit(defaultMinimum(false), this);
    MinimumUnit = new QLabel(unitText(false), this);
    MaximumCaption = new QLabel(QStringLiteral("Maximum"), this);
    Maximum = new QLineEdit(this);
    Maximum->setPlaceholderText(QStringLiteral("none"));
    MaximumUnit = new QLabel(unitText(false), this);
    for (QLineEdit* field : {Minimum, Maximum})
        field->setFixedWidth(64);
    // The bar starts in pixels, so the millimetre default waits here; the other maximum starts
    // empty.
    otherMinimum_ = defaultMinimum(true);
    Readout = new QLabel(this);
    Readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Without this a long readout would force the whole bar, and the window with it, to grow to
    // the text's width.
    Readout->setMinimumWidth(1);
    Accept = new QPushButton(QStringLiteral("Accept"), this);
    Discard = new QPushButton(QStringLiteral("Discard"), this);
    // Enter and Escape are the image window's keys for them; the buttons take no focus from it.
    for (QPushButton* button : {Accept, Discard})
        button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(MinimumCaption);
    layout->addWidget(Minimum);
    layout->addWidget(MinimumUnit);
    layout->addSpacing(12);
    layout->addWidget(MaximumCaption);
    layout->addWidget(Maximum);
    layout->addWidget(MaximumUnit);
    layout->addSpacing(18);
    layout->addWidget(Readout, 1);
    layout->addWidget(Accept);
    layout->addWidget(Discard);
    setReviewing(false);
}

void MeasureAllBar::setMillimetres(bool millimetres) {
    // The swap below must not run for the unit already shown, or it would bring up the other
    // unit's texts.
    if (millimetres == millimetres_)
        return;
    millimetres_ = millimetres;
    QString minimum = Minimum->text();
    QString maximum = Maximum->text();
    // With "20" shown and "0.25" kept, the field now shows "0.25" and "20" is kept for the way
    // back.
    Minimum->setText(std::exchange(otherMinimum_, std::move(minimum)));
    Maximum->setText(std::exchange(otherMaximum_, std::move(maximum)));
    MinimumUnit->setText(unitText(millimetres));
    MaximumUnit->setText(unitText(millimetres));
}

// Reads the texts afresh at every call, with the locale's decimal separator. The first fault found
// ends it with nullopt; `error` may be null.
std::optional<MeasureAllBar::Sizes> MeasureAllBar::sizes(QString* error) const {
    const QString separator = currentLocaleFacts().decimalSeparator;
    const QString unit = unitText(millimetres_);
    Sizes sizes;
    const std::optional<double> minimum = typedNumber(Minimum->text(), separator);
    if (!minimum) {
        if (error)
            *error = QStringLiteral("The minimum size \"%1\" is no size in %2")
                         .arg(Minimum->text(), unit);
        return std::nullopt;
    }
    sizes.minimum = *minimum;
    // A blank field, spaces included, leaves the maximum without a value.
    if (!Maximum->text().trimmed().isEmpty()) {
        sizes.maximum = typedNumber(Maximum->text(), separator);
        // Written as a negation so that a value that is not a number fails as well as zero and
        // below.
        if (!sizes.maximum || !(*sizes.maximum > 0)) {
            if (error)
                *error =
                    QStringLiteral("The maximum size \"%1\" is no size in %2: empty it for none")
                        .arg(Maximum->text(), unit);
            return std::nullopt;
        }
        // Equal sizes pass: 20 to 20 is a valid range.
        if (*sizes.maximum < sizes.minimum) {
            if (error)
                *error = QStringLiteral("The maximum size is smaller than the minimum");
            return std::nullopt;
        }
    }
    return sizes;
}

void MeasureAllBar::setReadout(const QString& text) {
    Readout->setText(text);
    // Whole, where the line is too narrow for it.
    Readout->setToolTip(text);
}

QString MeasureAllBar::readout() const {
    return Readout->text();
}

void MeasureAllBar::setReviewing(bool reviewing) {
    Accept->setEnabled(reviewing);
    Discard->setEnabled(reviewing);
}
