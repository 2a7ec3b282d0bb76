/*
 * Sends a text to the setter of the chosen read-out, so that code holding a Readout value can
 * write back what readoutText() gave.
 */
#include "measurement/data_view.h"

void DataView::setReadout(Readout readout, const QString& text) {
    switch (readout) {
        case Readout::X:
            setXReadout(text);
            break;
        case Readout::Y:
            setYReadout(text);
            break;
        case Readout::Count:
            setCountReadout(text);
            break;
        case Readout::Length:
            setLengthReadout(text);
            break;
    }
}
