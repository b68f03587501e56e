// SPDX-License-Identifier: MIT
// How sharp the picture on screen is, in its facts, and the sharpest frame of each burst around
// the selected line starred in the list: the survey measures on its workers, the window shows.
#include "ui/controls/elided_label.h"
#include "ui/controls/file_list.h"
#include "ui/main/form1.h"
#include "ui/picture_facts_text.h"

namespace zubrik {

void Form1::connectBursts() {
    filList->setSharpest(
        [this](const FileName& name) { return bursts_.isSharpest(filList->path().joined(name)); });
    connect(&bursts_, &BurstSurvey::changed, this, &Form1::showBurstFindings);
}

void Form1::surveyBursts() {
    const FileName folder = filList->path();
    bursts_.lookAround(
        BurstSurvey::around(filList->listIndex(), filList->listCount(),
                            [&](int line) { return folder.joined(filList->fileNameAt(line)); }));
}

void Form1::showFacts(const FileName& file, const PictureFacts& facts) {
    factsFile_ = file;
    factsShown_ = facts;
    if (file.isEmpty()) {
        factsLine->setTexts({});
        return;
    }
    const FocusFinding focus{bursts_.sharpness(file), bursts_.isSharpest(file)};
    factsLine->setTexts(zubrik::factsLine(facts, focus), factsDetail(facts, focus));
}

void Form1::showBurstFindings() {
    filList->marksChanged();
    if (factsFile_.isEmpty()) return;
    showFacts(factsFile_, factsShown_);
    if (shownInLargeView_.file == factsFile_) {
        shownInLargeView_.facts = factsLine->text();
        showAidsInLargeView();
    }
}

}  // namespace zubrik
