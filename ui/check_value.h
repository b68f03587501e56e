#pragma once

class QCheckBox;

namespace zubrik {

// Check box values as the handlers speak of them: 0 clear, 1 checked, 2 greyed. Qt numbers
// its states differently (Checked is 2), so the two meet only here.
int checkValue(const QCheckBox& box);
void setCheckValue(QCheckBox& box, int value);

}  // namespace zubrik
