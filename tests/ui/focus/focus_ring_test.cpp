// SPDX-License-Identifier: MIT
// The focus ring, looked at in the window's own pixels: after each Tab the band just outside the
// focused control is the highlight colour, and nothing outside that control and its band differs
// from the window with no focus at all. Run at the device pixel ratio QT_SCALE_FACTOR gives.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/window_fixture.h"
#include "ui/focus/focus_ring_style.h"

namespace zubrik {

namespace {

qreal expectedRatio() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

QImage shot(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a grab of the window shows around one control, against the grab with nothing focused.
struct RingCheck {
    int bandPixels = 0;
    int ringPixels = 0;   // band pixels in the ring's colour
    int strayPixels = 0;  // changed pixels outside the control and its band
    QPoint firstStray;
};

RingCheck checkRing(const QImage& focused, const QImage& unfocused, QRect control, qreal ratio,
                    QRgb ring) {
    const auto scaled = [ratio](int v) { return qRound(v * ratio); };
    const QRect inner(scaled(control.left()), scaled(control.top()), scaled(control.width()),
                      scaled(control.height()));
    const int band = scaled(FocusRingStyle::kRingWidth);
    const QRect outer = inner.adjusted(-band, -band, band, band);
    RingCheck check;
    for (int y = 0; y < focused.height(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(focused.constScanLine(y));
        const auto* before = reinterpret_cast<const QRgb*>(unfocused.constScanLine(y));
        for (int x = 0; x < focused.width(); ++x) {
            const QPoint at(x, y);
            if (inner.contains(at)) continue;
            if (outer.contains(at)) {
                ++check.bandPixels;
                if (now[x] == ring) ++check.ringPixels;
            } else if (now[x] != before[x]) {
                if (check.strayPixels++ == 0) check.firstStray = at;
            }
        }
    }
    return check;
}

class FocusRingTest : public WindowTest {
protected:
    // Tabs from the first control round the chain, checking the ring at each stop.
    void tabRoundChecking(QWidget& shown, const QStringList& chain) {
        ASSERT_FALSE(chain.isEmpty());
        auto* first = shown.findChild<QWidget*>(chain.first());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        QApplication::setActiveWindow(&shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));

        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        QApplication::processEvents();
        settle();
        const QImage unfocused = shot(shown);
        EXPECT_DOUBLE_EQ(unfocused.devicePixelRatio(), expectedRatio());
        const QRgb ring = shown.palette().color(QPalette::Active, QPalette::Highlight).rgb();

        first->setFocus(Qt::TabFocusReason);
        for (qsizetype step = 0; step < chain.size(); ++step) {
            if (step > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* control = QApplication::focusWidget();
            ASSERT_NE(control, nullptr);
            const std::string name = chain[step].toStdString();
            ASSERT_EQ(control->objectName(), chain[step]) << "the tab order changed";
            QApplication::processEvents();
            settle();
            const QRect place(control->mapTo(&shown, QPoint(0, 0)), control->size());
            const RingCheck check = checkRing(shot(shown), unfocused, place, expectedRatio(), ring);
            EXPECT_GT(check.bandPixels, 0) << name;
            EXPECT_EQ(check.ringPixels, check.bandPixels) << name << ": the ring has gaps";
            EXPECT_EQ(check.strayPixels, 0)
                << name << ": pixels changed away from the control, first at ("
                << check.firstStray.x() << ", " << check.firstStray.y() << ")";
            if (auto* box = qobject_cast<QLineEdit*>(control); box && box->isReadOnly()) {
                EXPECT_FALSE(box->hasSelectedText()) << name << ": its text is selected";
            }
        }
    }
};

QString slotName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

TEST_F(FocusRingTest, EveryControlOfTheMainWindowShowsItsFocus) {
    // A named slot folder, so that the boxes have text that Tab could select; made first, so
    // that the folder list, which follows its folder, does not change while it is looked at.
    const QString folder = path(QStringLiteral("猫"));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("猫")));
    Form1& form = open();
    EXPECT_DOUBLE_EQ(form.devicePixelRatioF(), expectedRatio());
    chooseSlotFolder(2, folder);
    ASSERT_EQ(form.folderName(2)->text(), QStringLiteral("猫"));

    QStringList chain{QStringLiteral("dirList"), QStringLiteral("Check1"),
                      QStringLiteral("drvList")};
    for (int i = 0; i < kSlotCount; ++i) {
        chain << slotName("CopyCmd", i) << slotName("SendCmd", i) << slotName("SendFname", i);
    }
    chain << QStringLiteral("cmdExit") << QStringLiteral("filList");
    for (int i = 0; i < kSlotCount; ++i) chain << slotName("FolderName", i);
    chain << QStringLiteral("Check2");
    tabRoundChecking(form, chain);
}

TEST_F(FocusRingTest, EveryControlOfTheFolderDialogShowsItsFocus) {
    open();
    withDialog(0, [&](QDialog& dialog) {
        tabRoundChecking(dialog, {QStringLiteral("DrvList2"), QStringLiteral("dirList2"),
                                  QStringLiteral("CmdOk2"), QStringLiteral("CmdCancel2")});
        dialog.reject();
    });
}

TEST_F(FocusRingTest, AClickedReadOnlyBoxCanStillBeSelectedFrom) {
    // Only the selection Tab makes is left out: the user may still select a path to copy it.
    Form1& form = open();
    QLineEdit* box = form.sendFname(1);
    box->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(box->hasSelectedText());
    box->selectAll();
    EXPECT_EQ(box->selectedText(), box->text());
}

TEST_F(FocusRingTest, AnEditableBoxEnteredByTabStillSelectsItsText) {
    useFocusRingStyle();
    QWidget host;
    auto* editable = new QLineEdit(QStringLiteral("typed over"), &host);
    auto* other = new QLineEdit(&host);
    other->move(0, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other->setFocus(Qt::OtherFocusReason);
    editable->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(editable->selectedText(), QStringLiteral("typed over"));
}

}  // namespace

}  // namespace zubrik
