#pragma once

#include "app/AxisScale.h"

class QFont;
class QValueAxis;

// Gives `axis` the limits, ticks and label format of `scale`: ticks every
// tickInterval from zero (dynamic ticks), labels by AxisScaling::labelFormat.
//
// The order of the calls matters. A chart lays out an axis as soon as its range
// changes, with one tick per interval across the range: given a wide range while
// it still has the narrow interval of its old one, it would make billions of
// ticks (0 to 1e12 at an interval of 2) and freeze the program. The interval
// grows before the range widens, and shrinks only after the range has narrowed,
// so that no step ever has more ticks than the scale before or after it.
void setAxisScale(QValueAxis &axis, const AxisScale &scale);

// A font of `pixels` pixels for the texts of a chart or a page. Letters are not
// joined into ligatures, so that a text prints (and is found in a PDF) as it is
// written.
QFont pixelFont(int pixels, bool bold = false);
