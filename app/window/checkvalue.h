// Tri-state check boxes as numbers.
#pragma once

class QCheckBox;

namespace qm {

// A check box's value: 0 clear, 1 ticked, 2 grey.
void SetCheckValue(QCheckBox* box, int value);
int CheckValue(const QCheckBox* box);

}  // namespace qm
