// SPDX-License-Identifier: MIT
// The large view and the loupe: the previewed picture as large as the screen allows, and at
// 1:1 to judge its focus, sorted from there with the same keys.
#include <QAction>
#include <QLabel>
#include <QMenuBar>

#include <algorithm>
#include <vector>

#include "sorting/lines_ahead.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/large_view/large_view.h"
#include "ui/main/form1.h"

namespace zubrik {

void Form1::buildLargeView() {
    M_View = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    M_View->setObjectName(QStringLiteral("M_View"));
    M_View_Large = M_View->addAction(QStringLiteral("拡大表示"));
    M_View_Large->setObjectName(QStringLiteral("M_View_Large"));
    M_View_Large->setShortcut(QKeySequence(Qt::Key_Space));
    // Space only where the pictures are walked: on a button or a check box it keeps its use.
    M_View_Large->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    filList->addAction(M_View_Large);
    connect(M_View_Large, &QAction::triggered, this, &Form1::openLargeView);
    connect(Picture1, &PictureBox::doubleClicked, this, &Form1::openLargeView);
    // The loupe shows the previewed file; it is told which just before each press.
    connect(Picture1, &PictureBox::pressed, this, [this] {
        if (state_.picLoaded && filList->listIndex() >= 0) {
            Picture1->setSource(filList->path().joined(filList->fileName()), Image1->size(),
                                &pictures_);
        } else {
            Picture1->clearSource();
        }
    });
}

void Form1::openLargeView() {
    if (largeView == nullptr) {
        largeView = new LargeView(pictures_, this);
        connect(largeView, &LargeView::transferAsked, this, [this](int slot) {
            largeViewStepped_ = false;
            CopyCmd_Click(slot);
            showInLargeView();
        });
        connect(largeView, &LargeView::stepAsked, this, [this](int delta) {
            const int count = filList->listCount();
            if (count == 0) return;
            const int line = filList->listIndex();
            const int next = line < 0 ? 0 : std::clamp(line + delta, 0, count - 1);
            if (next == line) return;
            largeViewStep_ = delta < 0 ? -1 : 1;
            largeViewStepped_ = true;
            filList->setSelected(next, true);
            filList_Click();
            showInLargeView();
        });
        connect(largeView, &LargeView::lineAsked, this, &Form1::showLineInLargeView);
        connect(largeView, &LargeView::undoAsked, this, [this] {
            largeViewStepped_ = false;
            M_Edit_Undo_Click();
            showInLargeView();
        });
        connect(largeView, &LargeView::closed, this, [this] {
            shownInLargeView_ = {};
            activateWindow();
            filList->setFocus();
        });
    }
    shownInLargeView_ = {};
    largeViewStep_ = 1;
    largeViewStepped_ = false;
    largeView->openOn(screen());
    showInLargeView();
}

void Form1::showInLargeView() {
    if (largeView == nullptr || !largeView->isVisible()) return;
    // The picture asked for comes soon and is shown then; until it does, the view keeps the one
    // before rather than going black.
    if (shownPicture_.waiting()) {
        // Nothing of the file before is painted once another is selected.
        const FileName selected =
            filList->listIndex() >= 0 ? filList->path().joined(filList->fileName()) : FileName();
        if (!(selected == shownInLargeView_.file)) {
            largeView->awaitFile(selected);
            // Shown again when its preview comes, even if it is the file shown before; its
            // facts stay over the view until then.
            shownInLargeView_.file = {};
            shownInLargeView_.identity = {};
        }
        return;
    }
    const bool shown = state_.picLoaded && filList->listIndex() >= 0;
    const FileName file = shown ? filList->path().joined(filList->fileName()) : FileName();
    const QString status = shown ? filList->fileName().shown() : QString();
    // What the status line says of the picture on screen goes with its name; anything else
    // there is the last transfer's (or undo's, or stop's) and may be of another picture.
    const bool ofThePicture = !pictureNote_.isEmpty() && statusLine->text() == pictureNote_;
    largeView->setStatus(ofThePicture && shown ? status + QStringLiteral("    ") + pictureNote_
                                               : status);
    largeView->setLastTransfer(ofThePicture ? QString() : statusLine->text());
    // Called after every preview and after every act passed on from the view: the same file
    // under the same name is not decoded twice.
    const ShownInLargeView now{file, shown ? state_.previewedFile : FileIdentity(), {}};
    if (!(now.file == shownInLargeView_.file && now.identity == shownInLargeView_.identity)) {
        shownInLargeView_ = now;
        // The preview is of this very file: enlarged, it stands in until the sharp picture comes.
        largeView->showFile(file, now.identity, shown ? Picture1->picture() : QImage(),
                            shown ? Image1->size() : QSize());
    }
    shownInLargeView_.facts = shown ? factsLine->text() : QString();
    showAidsInLargeView();
    if (!shown) return;
    largeView->decodeAhead(namesAheadOfLargeView());
}

std::vector<FileName> Form1::namesAheadOfLargeView() const {
    // The line the next transfer leads to, and the lines on in the direction the view was last
    // stepped, which a held key walks: those first after a step, the transfer's first after a
    // transfer.
    const int line = filList->listIndex();
    const int count = filList->listCount();
    int transfer = -1;
    for (const int ahead : linesAhead(session_.move(), line, count, session_.nowListIndex())) {
        // On the last line the next transfer leads to the line itself, which is shown already.
        if (ahead == line) continue;
        transfer = ahead;
        break;
    }
    std::vector<int> lines;
    const auto add = [&](int ahead) {
        if (ahead >= 0 && ahead < count && ahead != line &&
            std::find(lines.begin(), lines.end(), ahead) == lines.end()) {
            lines.push_back(ahead);
        }
    };
    if (!largeViewStepped_) add(transfer);
    for (int step = 1; step <= ViewedPicture::kAheadPictures; ++step)
        add(line + step * largeViewStep_);
    add(transfer);
    std::vector<FileName> names;
    names.reserve(lines.size());
    for (const int ahead : lines)
        names.push_back(filList->path().joined(filList->fileNameAt(ahead)));
    return names;
}

}  // namespace zubrik
