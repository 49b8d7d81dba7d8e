#pragma once

#include "app/AppContext.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QRadioButton;

// The QM5D volume-specific correction: the sample volume, chosen from the
// standard containers or typed, becomes ContainerVolume. The dialog closes only
// through OK, once a volume above 0 is given.
class VolumeCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    VolumeCorrectionDialog(const AppContext &context, QWidget *parent);

    // The standard container chosen (0 to 4), or -1 for a typed volume.
    int chosenContainer() const;

public Q_SLOTS:
    void confirm();
    // There is no Cancel: Escape does nothing.
    void reject() override { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseContainer(int index);
    void chooseTypedVolume();
    void status(const QString &text);

    AppContext m_context;
    std::array<QRadioButton *, 5> m_options {}; // Option1 to Option5
    QRadioButton *m_typedOption = nullptr; // Option6, never shown
    QLineEdit *m_volume = nullptr; // Volume
    bool m_finishing = false;
};
