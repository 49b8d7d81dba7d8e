#pragma once

#include <QWidget>

// The main window's progress bar: idle (level 0) shows nothing; levels 1, 10, 20
// ... 100 show a black frame holding 1 to 11 red blocks from the left.
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ProgressIndicator(QWidget *parent = nullptr);
    void setLevel(int level);
    int level() const { return m_level; }
    // Number of red blocks shown at a level (0 when idle or not a valid level).
    static int blocksForLevel(int level);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_level = 0;
};
