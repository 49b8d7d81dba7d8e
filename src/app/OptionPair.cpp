#include "app/OptionPair.h"

#include <QButtonGroup>
#include <QRadioButton>

void selectOption(QRadioButton *first, QRadioButton *second, bool firstOn, bool secondOn)
{
    // An exclusive group keeps one option checked: it lets go while both are
    // set, so that neither may be.
    QButtonGroup *group = first->group();
    if (group)
        group->setExclusive(false);
    first->setChecked(firstOn);
    second->setChecked(secondOn);
    if (group)
        group->setExclusive(true);
}
