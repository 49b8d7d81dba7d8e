#pragma once

#include <QWidget>

// A drawing of a QM5F sample container, partly filled, that shows where the fill
// height is measured: from the inside of the container base to the bottom of
// the meniscus.
class FillHeightGuide : public QWidget {
    Q_OBJECT
public:
    explicit FillHeightGuide(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
