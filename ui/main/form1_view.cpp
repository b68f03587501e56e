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
            CopyCmd_Click(slot);
            showInLargeView();
        });
        connect(largeView, &LargeView::stepAsked, this, [this](int delta) {
            const int count = filList->listCount();
            if (count == 0) return;
            const int line = filList->listIndex();
            const int next = line < 0 ? 0 : std::clamp(line + delta, 0, count - 1);
            if (next == line) return;
            filList->setSelected(next, true);
            filList_Click();
            showInLargeView();
        });
        connect(largeView, &LargeView::undoAsked, this, [this] {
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
    largeView->openOn(screen());
    showInLargeView();
}

void Form1::showInLargeView() {
    if (largeView == nullptr || !largeView->isVisible()) return;
    // The picture asked for comes soon and is shown then; until it does, the view keeps the one
    // before rather than going black.
    if (shownPicture_.waiting()) return;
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
        largeView->showFile(file, now.identity);
    }
    shownInLargeView_.facts = shown ? factsLine->text() : QString();
    showAidsInLargeView();
    // The picture the next key or transfer is likeliest to show, as the preview's.
    if (!shown) return;
    const int line = filList->listIndex();
    for (const int ahead :
         linesAhead(session_.move(), line, filList->listCount(), session_.nowListIndex())) {
        // On the last line the next transfer leads to the line itself, which is shown already.
        if (ahead == line) continue;
        largeView->decodeAhead(filList->path().joined(filList->fileNameAt(ahead)));
        break;
    }
}

}  // namespace zubrik
