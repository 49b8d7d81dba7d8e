#pragma once

class QWidget;

// Centres `window` on the primary screen's available area when it is first
// shown, at the size it has then (its layout has settled by that time). Later
// shows leave it where it is, so a window the user has moved stays put. For a
// dialog this replaces Qt's placement over its parent.
void centreOnFirstShow(QWidget *window);
