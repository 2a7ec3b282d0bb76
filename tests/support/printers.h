#pragma once
// GoogleTest printers so that failing expectations on Qt values show the values.

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);
void PrintTo(const QPoint& p, std::ostream* os);
void PrintTo(const QPointF& p, std::ostream* os);
void PrintTo(const QRect& r, std::ostream* os);
void PrintTo(const QSize& s, std::ostream* os);

struct RecordDetail;
void PrintTo(const RecordDetail& d, std::ostream* os);
