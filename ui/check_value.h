// SPDX-License-Identifier: MIT
#pragma once

class QCheckBox;

namespace zubrik {

// Check box values as the handlers speak of them: 0 clear, 1 checked, 2 greyed. Qt numbers
// its states differently (Checked is 2), so the two meet only here.
int checkValue(const QCheckBox& box);
void setCheckValue(QCheckBox& box, int value);
// An option is on only while its box is checked: a greyed box counts as off.
bool checkedOn(const QCheckBox& box);

}  // namespace zubrik
