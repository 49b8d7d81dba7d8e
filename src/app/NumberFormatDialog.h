#pragma once

#include <QDialog>

class QButtonGroup;
struct AppState;

// "Change Number Format": the decimal separator of the screen, print output, file
// reading and file writing. OK stores the four choices in the state record (they
// reach the settings store at the next save of all settings); Cancel changes
// nothing.
class NumberFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit NumberFormatDialog(AppState &state, QWidget *parent = nullptr);

    // The group of a setting: radScreen, radPrint, radFileRead, radFileWrite.
    QButtonGroup *group(const QString &name) const;

    void accept() override;

private:
    AppState &m_state;
    QButtonGroup *m_screen;
    QButtonGroup *m_print;
    QButtonGroup *m_fileRead;
    QButtonGroup *m_fileWrite;
};
