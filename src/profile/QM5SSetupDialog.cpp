/*
 * Builds the QM5S setup on top of ProfileSetupDialog by adding a two-way alignment frame that
 * writes AppState.Alignment as text as soon as a button is clicked. showOwnSettings selects a
 * button by comparing Alignment with the same two strings, so the texts at both places must stay
 * identical. confirmMeterReset asks its question only while MeterZeroed is false.
 */
#include "profile/QM5SSetupDialog.h"

#include "app/AppState.h"
#include "app/OptionPair.h"
#include "profile/ProfileMembers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

QM5SSetupDialog::QM5SSetupDialog(MainWindow &window)
    : ProfileSetupDialog(window, ProfileMembers::QM5S(),
        { QStringLiteral("frmQM5SSetup"), QStringLiteral("QM5S Sensor Setup"),
            QStringLiteral("Core Reference"), QStringLiteral("Measurement Interval"),
            QStringLiteral("Measurement interval must be greater than zero") })
{
    build();
}

QList<QGroupBox *> QM5SSetupDialog::addOwnFrames(QVBoxLayout *layout)
{
    // The frame's object names (OptionA1, OptionA2) and its button group follow the same pattern
    // as the QM5L correction frame.
    auto *frame = new QGroupBox(QStringLiteral("Alignment"), this);
    m_coreAxis = new QRadioButton(QStringLiteral("Core axis"), frame);
    m_coreAxis->setObjectName(QStringLiteral("OptionA1"));
    m_strata = new QRadioButton(QStringLiteral("Strata"), frame);
    m_strata->setObjectName(QStringLiteral("OptionA2"));
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(m_coreAxis);
    frameLayout->addWidget(m_strata);
    frameLayout->addStretch(1);
    auto *group = new QButtonGroup(frame);
    group->addButton(m_coreAxis);
    group->addButton(m_strata);
    layout->addWidget(frame);

    AppState &s = state();
    // This text is the stored value, not only a caption: showOwnSettings looks for exactly "Core
    // axis" or "Strata".
    connect(m_coreAxis, &QRadioButton::clicked, this,
        [&s] { s.Alignment = QStringLiteral("Core axis"); });
    connect(
        m_strata, &QRadioButton::clicked, this, [&s] { s.Alignment = QStringLiteral("Strata"); });
    return { frame };
}

void QM5SSetupDialog::showOwnSettings(AppState &s)
{
    // An Alignment holding any other text, such as an empty one, matches neither button.
    selectOption(m_coreAxis, m_strata, s.Alignment == QLatin1String("Core axis"),
        s.Alignment == QLatin1String("Strata"));
}

bool QM5SSetupDialog::confirmMeterReset(AppState &s)
{
    // Skipped once the meter has been zeroed for this data set.
    if (s.MeterZeroed)
        return true;
    // askWarning's answer decides whether the reset goes ahead.
    return askWarning(QStringLiteral("Please remove the sensor from the sample\ras the meter will "
                                     "now be reset to zero."));
}
