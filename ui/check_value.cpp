// SPDX-License-Identifier: MIT
#include "ui/check_value.h"

#include <QCheckBox>

namespace zubrik {

int checkValue(const QCheckBox& box) {
    switch (box.checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        case Qt::Unchecked:
            break;
    }
    return 0;
}

void setCheckValue(QCheckBox& box, int value) {
    if (value == 2) {
        box.setTristate(true);
        box.setCheckState(Qt::PartiallyChecked);
        return;
    }
    // Values other than 1 and 2, such as -1, clear the box. A box greyed earlier stays tristate
    // here, so the user's clicks can still bring the grey state back.
    box.setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
}

bool checkedOn(const QCheckBox& box) { return checkValue(box) == 1; }

}  // namespace zubrik
