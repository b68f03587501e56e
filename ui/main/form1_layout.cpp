// SPDX-License-Identifier: MIT
// The main window's controls, built and placed in client-area pixels: the described ones,
// then the additions around them (the edit menu, the slot cues and the status line).
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "ui/app_icon.h"
#include "ui/controls/click_label.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/elided_line_edit.h"
#include "ui/controls/file_list.h"
#include "ui/controls/picture_box.h"
#include "ui/controls/slot_cue.h"
#include "ui/controls/wrap_button.h"
#include "ui/fonts.h"
#include "ui/main/form1.h"

namespace zubrik {

namespace {

constexpr int kSlotStep = 88;  // each slot lies this far below the one before
// The cue is a narrow bar between the button and its frame's edge: it covers nothing.
constexpr int kCueGap = 2;
constexpr int kCueWidth = 5;

QString elementName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Places a control at client-area coordinates even when its parent is a frame.
void place(QWidget* widget, QWidget* client, int left, int top, int width, int height) {
    const QPoint origin = widget->parentWidget()->mapTo(client, QPoint(0, 0));
    widget->setGeometry(left - origin.x(), top - origin.y(), width, height);
}

// A long path or name ends in an ellipsis where it says least: a path's start, a name's middle.
QLineEdit* readOnlyBox(const QString& name, const QString& text, Qt::TextElideMode elide,
                       QWidget* parent) {
    auto* box = new ElidedLineEdit(elide, parent);
    box->setText(text);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFont(slotFont(true, false));
    return box;
}

}  // namespace

void Form1::buildControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zubrik Ver.0.1"));
    setWindowIcon(appIcon());

    M_F = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    M_F->setObjectName(QStringLiteral("M_F"));
    buildSlotSetMenu();
    M_F_End = M_F->addAction(QStringLiteral("終了(&X)"));
    M_F_End->setObjectName(QStringLiteral("M_F_End"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(640, 479);
    setCentralWidget(client);

    // Frames first, so that the controls lying over them are drawn above.
    Frame2 = new QGroupBox(QStringLiteral("ｺﾋﾟｰ元"), client);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    place(Frame2, client, 0, 16, 137, 457);
    for (int i = 0; i < kSlotCount; ++i) {
        Frame1[i] = new QGroupBox(QStringLiteral("移動先(%1)").arg(i + 1), client);
        Frame1[i]->setObjectName(elementName("Frame1", i));
        place(Frame1[i], client, 424, 32 + kSlotStep * i, 209, 81);
    }

    dirList = new DirectoryList(files_, client);
    dirList->setObjectName(QStringLiteral("dirList"));
    place(dirList, client, 8, 64, 121, 202);

    drvList = new DriveList(files_, client, Listing::InBackground);
    drvList->setObjectName(QStringLiteral("drvList"));
    place(drvList, client, 8, 32, 121, 20);

    filList = new FileList(files_, Frame2);
    filList->setObjectName(QStringLiteral("filList"));
    filList->lines().setNamesFeed(&namesFeed_);
    filList->setPattern(QStringLiteral("*.gif;*.jpg;*.bmp"));
    place(filList, client, 8, 280, 121, 186);

    Check1 = new QCheckBox(QStringLiteral("Check1"), client);
    Check1->setObjectName(QStringLiteral("Check1"));
    place(Check1, client, 144, 8, 17, 17);
    Label1 = new ClickLabel(QStringLiteral("移動して､ｺﾋﾟｰ元を削除"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, client, 160, 8, 129, 25);

    Check2 = new QCheckBox(QStringLiteral("Check2"), client);
    Check2->setObjectName(QStringLiteral("Check2"));
    place(Check2, client, 312, 8, 17, 17);
    Label2 = new ClickLabel(QStringLiteral("同一ﾌｧｲﾙ名で自動採番しない（上書きする）"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, client, 328, 8, 289, 25);

    for (int i = 0; i < kSlotCount; ++i) {
        buildSlot(i, client);
    }

    cmdExit = new QPushButton(QStringLiteral("Boss Coming"), client);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setFont(bossFont());
    place(cmdExit, client, 144, 392, 273, 73);

    Picture1 = new PictureBox(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBorder(true);
    Picture1->setEnabled(false);
    place(Picture1, client, 144, 32, 273, 353);

    Image1 = new PictureBox(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setEnabled(false);
    Image1->setVisible(false);
    place(Image1, client, 208, 192, 57, 49);

    // No default button: Enter and Esc trigger nothing in this window.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    for (QGroupBox* frame : findChildren<QGroupBox*>()) {
        frame->setFocusPolicy(Qt::NoFocus);
    }
    buildTabOrder();
}

void Form1::buildSlot(int i, QWidget* client) {
    const int dy = kSlotStep * i;
    CopyCmd[i] = new WrapButton(QStringLiteral("ｺﾋﾟｰ"), client);
    CopyCmd[i]->setObjectName(elementName("CopyCmd", i));
    place(CopyCmd[i], client, 584, 48 + dy, 41, 57);

    SendCmd[i] = new QPushButton(QStringLiteral("選択"), client);
    SendCmd[i]->setObjectName(elementName("SendCmd", i));
    place(SendCmd[i], client, 432, 48 + dy, 57, 25);

    SendFname[i] = readOnlyBox(elementName("SendFname", i), QStringLiteral("select none"),
                               Qt::ElideLeft, client);
    place(SendFname[i], client, 432, 80 + dy, 145, 25);

    // Slot 0's name box sits inside its frame; the others lie over theirs.
    QWidget* nameParent = i == 0 ? static_cast<QWidget*>(Frame1[0]) : client;
    FolderName[i] = readOnlyBox(elementName("FolderName", i), QStringLiteral("FolderName"),
                                Qt::ElideMiddle, nameParent);
    QPalette colours = FolderName[i]->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::black);
        colours.setColor(group, QPalette::Text, Qt::yellow);
    }
    FolderName[i]->setPalette(colours);
    place(FolderName[i], client, 496, 48 + dy, 81, 25);
}

void Form1::buildTabOrder() {
    // Frames and labels hold a place in the order but take no focus, so they are left out.
    std::vector<QWidget*> chain{dirList, Check1, drvList};
    for (int i = 0; i < kSlotCount; ++i) {
        chain.insert(chain.end(), {CopyCmd[i], SendCmd[i], SendFname[i]});
    }
    chain.insert(chain.end(), {cmdExit, filList});
    chain.insert(chain.end(), FolderName.begin(), FolderName.end());
    chain.push_back(Check2);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    }
}

void Form1::buildSortingAids() {
    M_Edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    M_Edit->setObjectName(QStringLiteral("M_Edit"));
    M_Edit_Undo = M_Edit->addAction(QStringLiteral("元に戻す(&U)"));
    M_Edit_Undo->setObjectName(QStringLiteral("M_Edit_Undo"));
    M_Edit_Undo->setShortcut(QKeySequence::Undo);
    M_Edit_Undo->setEnabled(false);
    M_Edit->addSeparator();
    buildCompanionsOption();
    addNumberAfterNameOption();
    addSkipSameContentOption();

    QWidget* client = centralWidget();
    for (int i = 0; i < kSlotCount; ++i) {
        CopyCmd[i]->setToolTip(QStringLiteral("キー %1").arg(i + 1));
        CopyCue[i] = new SlotCue(client);
        CopyCue[i]->setObjectName(QStringLiteral("CopyCue(%1)").arg(i));
        const QRect button = CopyCmd[i]->geometry();
        CopyCue[i]->setGeometry(button.right() + 1 + kCueGap, button.top(), kCueWidth,
                                button.height());
    }

    // Where the eye is when a key is pressed too soon: over the preview box.
    previewNotice = new QLabel(client);
    previewNotice->setObjectName(QStringLiteral("previewNotice"));
    previewNotice->setAlignment(Qt::AlignCenter);
    previewNotice->setWordWrap(true);
    previewNotice->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(160, 0, 0, 220); color: white; font-weight: bold; "
        "padding: 6px; }"));
    previewNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    previewNotice->setGeometry(Picture1->x(), Picture1->y() + Picture1->height() / 2 - 40,
                               Picture1->width(), 80);
    previewNotice->hide();
    previewNoticeTimer = new QTimer(this);
    previewNoticeTimer->setSingleShot(true);
    previewNoticeTimer->setInterval(2000);
    connect(previewNoticeTimer, &QTimer::timeout, previewNotice, &QWidget::hide);
    // The thumbnail enlarged is soft: the mark tells it from the picture, which follows.
    thumbnailMark = new QLabel(QStringLiteral("縮小画像・読み込み中"), client);
    thumbnailMark->setObjectName(QStringLiteral("thumbnailMark"));
    thumbnailMark->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0, 0, 0, 170); color: white; padding: 2px 6px; }"));
    thumbnailMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    thumbnailMark->adjustSize();
    thumbnailMark->hide();

    buildStatusArea();
}

void Form1::buildStatusArea() {
    // Two lines, every text in a place of its own that it never leaves: what was done and the
    // queue above, what the slots would do and the picture's facts below. A long text ends in
    // an ellipsis and is whole in its tooltip; the first text changes no height.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("statusArea"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    const auto line = [area](const char* name) {
        auto* label = new ElidedLabel(area);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    statusLine = line("statusLine");
    queueLine = line("queueLine");
    forecastLine = line("forecastLine");
    factsLine = line("factsLine");
    queueLine->setFixedWidth(
        queueLine->fontMetrics().horizontalAdvance(QStringLiteral("コピー中 999件・9999 MB")));
    queueLine->hide();
    queueProgress = new QProgressBar(area);
    queueProgress->setObjectName(QStringLiteral("queueProgress"));
    queueProgress->setTextVisible(false);
    queueProgress->setFixedSize(80, statusLine->sizeHint().height());
    queueProgress->hide();
    queueCancel = new QPushButton(QStringLiteral("中止"), area);
    queueCancel->setObjectName(QStringLiteral("queueCancel"));
    queueCancel->setToolTip(QStringLiteral("Esc"));
    queueCancel->setAutoDefault(false);
    queueCancel->setFocusPolicy(Qt::NoFocus);
    queueCancel->setFixedHeight(statusLine->sizeHint().height());
    // Hidden, it keeps its place: the texts beside it do not move when the queue fills.
    QSizePolicy keepsPlace = queueCancel->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    queueCancel->setSizePolicy(keepsPlace);
    queueCancel->hide();
    grid->addWidget(statusLine, 0, 0);
    grid->addWidget(queueLine, 0, 1);
    grid->addWidget(queueProgress, 0, 2);
    grid->addWidget(queueCancel, 0, 3);
    grid->addWidget(forecastLine, 1, 0);
    grid->addWidget(factsLine, 1, 1, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    queueTimer = new QTimer(this);
    queueTimer->setObjectName(QStringLiteral("queueTimer"));
    queueTimer->setInterval(100);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(area, 1);
}

}  // namespace zubrik
