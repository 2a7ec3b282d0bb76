/*
 * Turns the build's LM_VERSION string literal into QStrings, bare or after the program's name.
 */
#include "platform/program_version.h"

QString programVersion() {
    return QStringLiteral(LM_VERSION);
}

QString softwareName() {
    return QStringLiteral("lengthmeasure ") + programVersion();
}
