#pragma once

#include "app/AppContext.h"

#include <QDialog>

class QLineEdit;

// The QM5D mass-specific correction: the mass of the empty container becomes
// ContainerWeight. The dialog closes only through OK, once a mass is given.
class MassCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    MassCorrectionDialog(const AppContext &context, QWidget *parent);

public Q_SLOTS:
    void confirm();
    // There is no Cancel: Escape does nothing.
    void reject() override { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void status(const QString &text);

    AppContext m_context;
    QLineEdit *m_mass = nullptr; // Emptyweight
    bool m_finishing = false;
};
