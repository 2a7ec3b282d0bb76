#pragma once
// The colour box of the main window: the 16 standard colours, each shown as a swatch beside its
// name.

#include <QColor>
#include <QComboBox>

class ColourBox : public QComboBox {
    Q_OBJECT

public:
    explicit ColourBox(QWidget* parent = nullptr);

    QColor selectedColour() const;
    // Selects the colour of that name ("clNavy"); false if there is none.
    bool selectName(const QString& name);
};
