#pragma once

#include "printing/DataListing.h"

#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;

// Draws a listing with a painter that has begun on a paged device (a printer or a
// PDF writer), as a line printer would: one line after the other in the system's
// fixed-pitch font from the top left of the page area, each text at the next
// print zone (every 14 average character widths of that font), and a new page
// whenever the next line would pass the bottom. `beforeFooter` runs once the rows are drawn.
// Returns the reason when the device fails, or nothing.
std::optional<QString> paintListing(QPainter &painter, QPagedPaintDevice &device,
    const DataListing &listing, const std::function<void()> &beforeFooter = {});
