// SPDX-License-Identifier: MIT
// What is sorted this run: each transferred picture's line marked with the slotNumbers it went to,
// each slot's count, and the cue when a picture has gone to a slot already. Nothing of it
// outlives the run.
#include <QLabel>

#include <algorithm>

#include "ui/controls/file_list.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

void Form1::buildSentCounts() {
    QWidget* client = centralWidget();
    for (int i = 0; i < kSlotCount; ++i) {
        // In the frame's title row, at its right end: clear of every described control.
        SentCount[i] = new QLabel(client);
        SentCount[i]->setObjectName(QStringLiteral("SentCount(%1)").arg(i));
        SentCount[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SentCount[i]->setGeometry(577, 31 + 88 * i, 52, 14);
        SentCount[i]->hide();
    }
    // A mark's slot numbers named by the folders its picture went to.
    filList->setMarksDetail(
        [this](const FileName& name) { return sentDetail(filList->path().joined(name)); });
}

QList<int> Form1::slotsSentTo(const FileName& sourcePath) const {
    QList<int> slotNumbers;
    for (const SentPicture& sent : sent_) {
        if (sent.source == sourcePath && !slotNumbers.contains(sent.slot)) {
            slotNumbers << sent.slot;
        }
    }
    std::sort(slotNumbers.begin(), slotNumbers.end());
    return slotNumbers;
}

QString Form1::sentDetail(const FileName& sourcePath) const {
    std::vector<SentTo> places;
    for (const SentPicture& sent : sent_) {
        if (sent.source == sourcePath) places.push_back({sent.slot, sent.folder, sent.with});
    }
    return sentToDetail(places);
}

void Form1::noteSent(const FileName& sourcePath, int slot, const FileName& folder,
                     const QString& with) {
    sent_.push_back({sourcePath, slot, folder, with});
    showSentMarks(sourcePath);
}

void Form1::forgetSent(const FileName& sourcePath) {
    const auto last = std::find_if(sent_.rbegin(), sent_.rend(), [&](const SentPicture& sent) {
        return sent.source == sourcePath;
    });
    if (last == sent_.rend()) return;
    sent_.erase(std::next(last).base());
    showSentMarks(sourcePath);
}

void Form1::showSentMarks(const FileName& sourcePath) {
    if (sourcePath.folder().cleaned() == filList->path()) {
        filList->setSentTo(sourcePath.lastPart(), slotsSentTo(sourcePath));
    }
    for (int i = 0; i < kSlotCount; ++i) {
        const auto count = std::count_if(sent_.begin(), sent_.end(),
                                         [i](const SentPicture& sent) { return sent.slot == i; });
        SentCount[i]->setText(QStringLiteral("%1件").arg(count));
        SentCount[i]->setVisible(count > 0);
    }
    showAidsInLargeView();
}

}  // namespace zubrik
