#pragma once
// The second line under the picture while Measure All is the mode: the smallest and largest size
// of an object to find (in millimetres while a calibration is in force, else in pixels of the
// scan), what the review holds, and Accept and Discard for it. It sits where the user looks while
// reviewing, beside the picture, and is hidden in every other mode.

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class MeasureAllBar : public QWidget {
    Q_OBJECT

public:
    explicit MeasureAllBar(QWidget* parent = nullptr);

    // The unit of the two fields. Each unit keeps its own texts: switching shows those last used
    // in the other (at first 0.25 mm or 20 px, and no maximum).
    void setMillimetres(bool millimetres);
    bool millimetres() const { return millimetres_; }

    // The sizes the fields hold, in their unit; an empty maximum is none. `error` says what is
    // wrong when a field holds no size (a negative number, letters, a maximum below the minimum).
    struct Sizes {
        double minimum = 0;
        std::optional<double> maximum;
    };
    std::optional<Sizes> sizes(QString* error) const;

    // What the review holds or why there is none ("57 objects, 3 rejected, ...").
    void setReadout(const QString& text);
    QString readout() const;
    // Accept and Discard can be pressed while a review is open.
    void setReviewing(bool reviewing);

    QLabel* MinimumCaption = nullptr;
    QLineEdit* Minimum = nullptr;
    QLabel* MinimumUnit = nullptr;
    QLabel* MaximumCaption = nullptr;
    QLineEdit* Maximum = nullptr;
    QLabel* MaximumUnit = nullptr;
    QLabel* Readout = nullptr;
    QPushButton* Accept = nullptr;
    QPushButton* Discard = nullptr;

private:
    bool millimetres_ = false;
    // The texts of the unit not shown.
    QString otherMinimum_, otherMaximum_;
};
