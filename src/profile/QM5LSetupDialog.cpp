/*
 * Builds the QM5L setup on top of ProfileSetupDialog by adding a core and a sensor diameter row
 * and a two-way diameter-correction frame. showOwnSettings copies CoreDiameter, SensorDiameter and
 * DiameterCorrection from AppState into these widgets. Clicking a correction button writes
 * DiameterCorrection to the state at once. The diameters reach the state only through
 * takeOwnSettings, which can refuse the OK. confirmMeterReset has no early return, so it asks its
 * question on every reset.
 */
#include "profile/QM5LSetupDialog.h"

#include "app/AppState.h"
#include "app/NumberText.h"
#include "app/OptionPair.h"
#include "profile/ProfileMath.h"
#include "profile/ProfileMembers.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

QM5LSetupDialog::QM5LSetupDialog(MainWindow &window)
    : ProfileSetupDialog(window, ProfileMembers::QM5L(),
        { QStringLiteral("frmQM5LSetup"), QStringLiteral("QM5L Sensor Setup"),
            QStringLiteral("Core Reference"), QStringLiteral("Measurement Interval"),
            QStringLiteral("Measurement interval must be greater than zero") })
{
    // build() is called from this constructor, where calls to the overrides below reach this
    // class; from the base constructor they would reach only the base's versions.
    build();
}

QList<QWidget *> QM5LSetupDialog::addOwnRows(QFormLayout *fields)
{
    // Each diameter row is its box, an "mm" label and a stretch, so the box keeps its own width
    // instead of filling the row.
    const auto millimetreRow = [this](QLineEdit *box) {
        auto *row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(new QLabel(QStringLiteral("mm"), this));
        row->addStretch(1);
        return row;
    };
    m_coreDiameter = numberBox(QStringLiteral("Text3"));
    m_sensorDiameter = numberBox(QStringLiteral("Text2"));
    fields->addRow(QStringLiteral("Core Diameter"), millimetreRow(m_coreDiameter));
    fields->addRow(QStringLiteral("Sensor Diameter"), millimetreRow(m_sensorDiameter));
    // Both boxes are handed back to the base together with the rows they sit in.
    return { m_coreDiameter, m_sensorDiameter };
}

QList<QGroupBox *> QM5LSetupDialog::addOwnFrames(QVBoxLayout *layout)
{
    auto *frame = new QGroupBox(QStringLiteral("Diameter Correction"), this);
    m_noCorrection = new QRadioButton(QStringLiteral("None"), frame);
    m_noCorrection->setObjectName(QStringLiteral("OptionD1"));
    m_automaticCorrection
        = new QRadioButton(QStringLiteral("Automatic when corrections applied"), frame);
    m_automaticCorrection->setObjectName(QStringLiteral("OptionD2"));
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(m_noCorrection);
    frameLayout->addWidget(m_automaticCorrection);
    frameLayout->addStretch(1);
    // The group keeps the two buttons mutually exclusive inside the frame.
    auto *group = new QButtonGroup(frame);
    group->addButton(m_noCorrection);
    group->addButton(m_automaticCorrection);
    layout->addWidget(frame);

    AppState &s = state();
    // Only clicked, which comes from the user, writes the state, so selectOption in
    // showOwnSettings does not write anything back; 0 means none and 1 means automatic. The
    // lambdas hold a reference to the AppState from state(), which must outlive this dialog.
    connect(m_noCorrection, &QRadioButton::clicked, this, [&s] { s.DiameterCorrection = 0; });
    connect(
        m_automaticCorrection, &QRadioButton::clicked, this, [&s] { s.DiameterCorrection = 1; });
    return { frame };
}

void QM5LSetupDialog::showOwnSettings(AppState &s)
{
    m_coreDiameter->setText(screenGeneral(s, s.CoreDiameter));
    m_sensorDiameter->setText(screenGeneral(s, s.SensorDiameter));
    // A DiameterCorrection other than 0 or 1 passes false for both buttons.
    selectOption(m_noCorrection, m_automaticCorrection, s.DiameterCorrection == 0,
        s.DiameterCorrection == 1);
}

bool QM5LSetupDialog::takeOwnSettings(AppState &s)
{
    // A box that holds no number is refused with the diameters' message, like
    // a diameter of 0.
    const std::optional<double> core = screenToNumber(s, m_coreDiameter->text());
    // Both boxes are parsed before any check, so a valid box is stored even when the other box is
    // refused.
    const std::optional<double> sensor = screenToNumber(s, m_sensorDiameter->text());
    if (core)
        s.CoreDiameter = float(*core);
    if (sensor)
        s.SensorDiameter = float(*sensor);
    // For example, core "abc" and sensor "60" store SensorDiameter 60, leave CoreDiameter as it
    // was and still refuse. Focus is sent to the core box whichever box is at fault.
    if (!core || !sensor || !ProfileMath::diametersValid(s.CoreDiameter, s.SensorDiameter)) {
        refuse(QStringLiteral("Sensor diameter must be greater than core diameter and both "
                              "non-zero"),
            m_coreDiameter);
        return false;
    }
    return true;
}

bool QM5LSetupDialog::confirmMeterReset(AppState &)
{
    // The "\r" starts a new line in the question.
    return askWarning(QStringLiteral("Please remove any core from the sensor\ras the meter will "
                                     "now be reset to zero."));
}
