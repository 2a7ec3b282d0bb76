/*
 * Lays out one row of controls that themselves hold the user's choices. The two getters read them
 * afresh on each call, and AutoLengthTool asks when a press's turn comes, so a press still waiting
 * takes the settings as they stand then.
 */
#include "image/auto_length_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "autolength/body_length.h"

AutoLengthBar::AutoLengthBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    SensitivityCaption = new QLabel(QStringLiteral("Sensitivity:"), this);
    Sensitivity = new QComboBox(this);
    // The order matters: sensitivity() goes by index, 0 for normal and 1 for raised. The first
    // item added to an empty combo box becomes current, so the bar starts at normal.
    Sensitivity->addItems({QStringLiteral("normal"), QStringLiteral("raised")});
    Sensitivity->setToolTip(
        QStringLiteral("Raised finds faint animals and translucent bodies round a dark gut whole, "
                       "and stains and shadows more often too. Shift + click measures one object "
                       "at the raised sensitivity."));
    SensitivityCaption->setBuddy(Sensitivity);
    TailAppendages = new QCheckBox(QStringLiteral("Setae and spine in the length"), this);
    TailAppendages->setToolTip(
        QStringLiteral("A copepod's caudal setae, a daphnid's tail spine: counted to their tip "
                       "where they carry the body on along its axis. Legs and antennae never "
                       "count."));
    // The picture keeps the keys (Space to pan, Escape): a click here takes no focus from it.
    Sensitivity->setFocusPolicy(Qt::TabFocus);
    TailAppendages->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(SensitivityCaption);
    layout->addWidget(Sensitivity);
    layout->addSpacing(12);
    layout->addWidget(TailAppendages);
    // Takes up the spare width, keeping the controls together at the leading edge.
    layout->addStretch(1);
}

double AutoLengthBar::sensitivity() const {
    // Any index but 1, even -1 for no selection, gives the default.
    return Sensitivity->currentIndex() == 1 ? kRaisedSensitivity : kDefaultSensitivity;
}

bool AutoLengthBar::countTailAppendages() const {
    return TailAppendages->isChecked();
}
