// SPDX-License-Identifier: MIT
// Over the large view, what the window shows beside its picture: the facts, the picture's
// marks and its star as the sharpest of a burst, the five keys' slot folders and the queue, so
// that sorting there needs no look back.
#include "ui/controls/elided_label.h"
#include "ui/large_view/large_view.h"
#include "ui/large_view/view_legend.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

void Form1::showAidsInLargeView() {
    if (largeView == nullptr || !largeView->isVisible()) return;
    if (viewLegend == nullptr) viewLegend = new ViewLegend(largeView);
    SortingAids aids;
    aids.facts = shownInLargeView_.facts;
    if (!shownInLargeView_.file.isEmpty()) {
        aids.sentTo = slotsSentTo(shownInLargeView_.file);
        aids.sharpest = bursts_.isSharpest(shownInLargeView_.file);
    }
    const Destinations& destinations = session_.destinations();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (destinations.hasFolder(slot)) {
            aids.folders[static_cast<std::size_t>(slot)] =
                shownFolderName(destinations.folder(slot));
        }
    }
    aids.queue = queueLine->isHidden() ? QString() : queueLine->text();
    viewLegend->setAids(aids);
}

}  // namespace zubrik
