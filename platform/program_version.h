#pragma once
// The program's version, from the build's project version, and its name with it as results
// written for other programs name their maker ("lengthmeasure 1.0.0").

#include <QString>

QString programVersion();
QString softwareName();
