/*
 * Draws a fixed-size frame holding up to eleven red blocks: one block for level 1, and level/10 +
 * 1 blocks for each tens level from 10 to 100. Any other level draws nothing, not even the frame.
 */
#include "app/ProgressIndicator.h"

#include <QPainter>

ProgressIndicator::ProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressIndicator"));
    setFixedSize(sizeHint());
}

QSize ProgressIndicator::sizeHint() const
{
    return { 179, 15 };
}

int ProgressIndicator::blocksForLevel(int level)
{
    if (level == 1)
        return 1;
    if (level >= 10 && level <= 100 && level % 10 == 0)
        return level / 10 + 1;
    return 0;
}

void ProgressIndicator::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    // repaint paints at once instead of queuing an update, so a new level shows before control
    // returns to the event loop.
    repaint();
}

void ProgressIndicator::paintEvent(QPaintEvent *)
{
    const int blocks = blocksForLevel(m_level);
    if (blocks == 0)
        return;
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(Qt::black);
    painter.drawRect(frame);
    const int gap = 2;
    const int inner = frame.width() - 2 * gap;
    // The frame and the 2-pixel gaps take their space first: width 179 gives a 178-pixel frame,
    // 174 inside, and blocks (174 - 20) / 11 = 14 pixels wide.
    const int blockWidth = (inner - 10 * gap) / 11;
    for (int i = 0; i < blocks; ++i) {
        QRect block(frame.left() + gap + 1 + i * (blockWidth + gap), frame.top() + gap + 1,
            blockWidth, frame.height() - 2 * gap - 1);
        painter.fillRect(block, QColor(200, 0, 0));
    }
}
