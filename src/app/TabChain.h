#pragma once

#include <QList>

class QWidget;

// The order in which Tab moves through a window's controls. A window lists its
// controls in reading order: frame by frame, top to bottom and left to right,
// inside a frame the boxes in the order they are filled and then its buttons,
// and last the buttons that close the window. Qt would otherwise follow the
// order in which the controls were made, which is not the order they stand in
// once a window adds controls to frames that its base class built.

// Tab goes from each control of `controls` to the next. When the list holds
// every control of the window that takes Tab, Tab goes from the last back to
// the first. Controls that take no focus now are left out (Qt keeps them out of
// a chain); hidden and disabled ones keep their place and are passed over while
// they stay so.
void setTabChain(const QList<QWidget *> &controls);

// The controls placed directly in `frame` that Tab stops at, in the order they
// were made, which is the order an option frame stands them in.
QList<QWidget *> tabStopsOf(const QWidget *frame);
