#pragma once

#include <QColor>
#include <QIcon>

enum class Arrow { DoubleLeft, Left, Today, Right, DoubleRight };

// The pictures of back-and-forth buttons: one or two triangles, or a dot for
// the present, 16 pixels square and sharp at twice the pixels.
QIcon ArrowIcon(Arrow arrow, const QColor &colour);
