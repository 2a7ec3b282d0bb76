#pragma once
// Under the mode's read-out while Auto Length is the mode: how faint an outline still counts
// (normal or raised) and whether setae and a tail spine count in the length. What the user
// chooses holds for the rest of the run, whatever modes come between; hidden in every other mode.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

class AutoLengthBar : public QWidget {
    Q_OBJECT

public:
    explicit AutoLengthBar(QWidget* parent = nullptr);

    // BodyOptions::sensitivity as chosen: kDefaultSensitivity for "normal", kRaisedSensitivity
    // for "raised".
    double sensitivity() const;
    // BodyOptions::countTailAppendages as chosen.
    bool countTailAppendages() const;

    QLabel* SensitivityCaption = nullptr;
    QComboBox* Sensitivity = nullptr;  // "normal", "raised"
    QCheckBox* TailAppendages = nullptr;
};
