// The additions around the described window: the edit menu, a key for each transfer button, a
// cue on each slot when the previewed name is taken there, and the status line.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

#include "ui/controls/file_list.h"
#include "ui/main/form1.h"
#include "ui/status_text.h"

namespace zubrik {

namespace {

// The cue is a narrow bar between the button and its frame's edge: it covers nothing.
constexpr int kCueGap = 2;
constexpr int kCueWidth = 5;

// Clash::None gives an invalid QColor. showClashForecast() hides the cue in that case, so that
// colour is never seen.
QColor cueColour(Clash clash) {
    switch (clash) {
        case Clash::Numbered:
            return QColor(0xf0, 0xa0, 0x00);
        case Clash::Replaced:
            return QColor(0xd0, 0x20, 0x20);
        case Clash::NumbersRanOut:
            return QColor(0x60, 0x00, 0x00);
        case Clash::None:
            break;
    }
    return {};
}

}  // namespace

// The copy buttons must already be built and placed, since each cue takes its position from its
// button's geometry. showClashForecast() and the status methods use the labels made here, so they
// can only run afterwards.
void Form1::buildSortingAids() {
    M_Edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    M_Edit->setObjectName(QStringLiteral("M_Edit"));
    M_Edit_Undo = M_Edit->addAction(QStringLiteral("元に戻す(&U)"));
    M_Edit_Undo->setObjectName(QStringLiteral("M_Edit_Undo"));
    M_Edit_Undo->setShortcut(QKeySequence::Undo);
    // Undo stays disabled until updateUndoAction() finds that the session can undo something.
    M_Edit_Undo->setEnabled(false);

    QWidget* client = centralWidget();
    for (int i = 0; i < kSlotCount; ++i) {
        CopyCmd[i]->setToolTip(QStringLiteral("キー %1").arg(i + 1));
        CopyCue[i] = new QLabel(client);
        CopyCue[i]->setObjectName(QStringLiteral("CopyCue(%1)").arg(i));
        const QRect button = CopyCmd[i]->geometry();
        // QRect::right() is the last pixel inside the button, hence the + 1. A button at left 584
        // and 41 wide has right() 624, so its cue starts at 627 and fills 627 to 631.
        CopyCue[i]->setGeometry(button.right() + 1 + kCueGap, button.top(), kCueWidth,
                                button.height());
        // A plain label leaves its background unpainted; without this the Window colour set in
        // showClashForecast() would not show.
        CopyCue[i]->setAutoFillBackground(true);
        CopyCue[i]->hide();
    }

    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    forecastLine = new QLabel(this);
    forecastLine->setObjectName(QStringLiteral("forecastLine"));
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(statusLine, 1);
    statusBar()->addPermanentWidget(forecastLine);
}

void Form1::connectSortingAids() {
    connect(M_Edit_Undo, &QAction::triggered, this, &Form1::M_Edit_Undo_Click);
    // Digit key codes are consecutive, so slot 0 gets key 1, slot 1 key 2. This holds for at most
    // nine slots.
    for (int i = 0; i < kSlotCount; ++i) {
        // One sequence serves both rows of digits: a keypad key that matches no shortcut of
        // its own is tried again without the keypad modifier.
        auto* key = new QShortcut(QKeySequence(Qt::Key_1 + i), this);
        key->setObjectName(QStringLiteral("CopyKey(%1)").arg(i));
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, i] { CopyCmd_Click(i); });
    }
    // A new slot folder or a changed option can alter the forecast while the same picture stays
    // selected. Selection changes call showClashForecast() directly.
    connect(&session_.destinations(), &Destinations::changed, this, &Form1::showClashForecast);
    connect(&session_, &SortingSession::optionsChanged, this, &Form1::showClashForecast);
}

void Form1::showTransferStatus(const TransferRequest& request, const TransferOutcome& outcome) {
    const StatusText text =
        transferStatus(request, outcome, session_.destinations().folder(request.slot));
    statusLine->setText(text.line);
    statusLine->setToolTip(text.detail);
}

void Form1::showUndoStatus(const UndoOutcome& outcome) {
    const StatusText text = undoStatus(outcome);
    statusLine->setText(text.line);
    statusLine->setToolTip(text.detail);
}

void Form1::showClashForecast() {
    const bool previewed = state_.picLoaded && !filList->fileName().isEmpty();
    // Without a preview the loop below still runs on value-initialised forecasts, so each slot's
    // cue and tooltip from the previous picture are overwritten.
    SlotForecasts forecasts{};
    if (previewed) forecasts = session_.forecast(filList->path(), filList->fileName());
    QStringList details;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotForecast& forecast = forecasts[static_cast<std::size_t>(i)];
        const QString detail = forecastDetail(i, forecast, session_.move());
        // Slots with nothing to say are skipped, so the joined texts hold no empty entries.
        if (!detail.isEmpty()) details << detail;
        QPalette colours = CopyCue[i]->palette();
        colours.setColor(QPalette::Window, cueColour(forecast.clash));
        CopyCue[i]->setPalette(colours);
        CopyCue[i]->setToolTip(detail);
        CopyCue[i]->setVisible(forecast.clash != Clash::None);
    }
    forecastLine->setText(details.join(QStringLiteral("　")));
    forecastLine->setToolTip(details.join(QLatin1Char('\n')));
}

// The state is read only at the time of the call, so call this after each change to what can be
// undone.
void Form1::updateUndoAction() { M_Edit_Undo->setEnabled(session_.canUndo()); }

}  // namespace zubrik
