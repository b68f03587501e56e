// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/file_name.h"
#include "tests/support/printers.h"
#include "tests/support/recording_platform.h"
#include "tests/support/until_idle.h"
#include "tests/support/wait_until.h"
#include "ui/controls/directory_list.h"
#include "ui/controls/drive_list.h"
#include "ui/controls/file_list.h"
#include "ui/focus/focus_ring_style.h"
#include "ui/folder_dialog/form2.h"
#include "ui/main/form1.h"

namespace zubrik {

// A main window on the recording platform, started in a fresh temporary folder that serves as
// the process's current folder.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        previousFolder = QDir::currentPath();
        QDir::setCurrent(root.path());
    }

    void TearDown() override {
        window.reset();
        QDir::setCurrent(previousFolder);
    }

    Form1& open() {
        useFocusRingStyle();
        window = std::make_unique<Form1>(platform, platform, platform);
        window->show();
        settle();
        return *window;
    }

    // Lets the window finish what it has started (the picture asked for, the transfers
    // queued, the slots' folders being read, a folder being opened in it or in the folder
    // dialog, or OK's look at the dialog's folder), as a user who looks before the next act
    // does: until each of the window's rooms has said it became idle.
    void settle() const {
        if (window && !test::untilIdle(window->rooms())) {
            ADD_FAILURE() << "the window is still busy after 30 s";
        }
    }

    // Lets the window run until the condition holds, for states on the way to settling.
    void waitFor(const std::function<bool()>& condition, const char* what) const {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > 30000) {
                ADD_FAILURE() << "still waiting after 30 s for " << what;
                return;
            }
            QTest::qWait(1);
        }
    }

    // The named control once the window has settled: what a test looks at is what the user
    // would see.
    template <typename T>
    T* find(const QString& name) const {
        settle();
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // A folder opened is listed on the file list's worker: true once its lines are there and
    // the window has selected and previewed as they came.
    bool filesListed() const {
        const auto* files = window->findChild<FileList*>(QStringLiteral("filList"));
        return files != nullptr && test::waitUntil([files] { return !files->isListing(); });
    }

    // Position and size of a control in the window's client area.
    QRect clientGeometry(const QWidget* control) const {
        const QWidget* client = window->centralWidget();
        return QRect(control->mapTo(client, QPoint(0, 0)), control->size());
    }

    // A name or relative path in the root, as text; FileName::fromText gives the bytes.
    QString path(const QString& name) const { return root.filePath(name); }

    // Clicks the slot's select button and, once the modal dialog is up, runs the action on it.
    void withDialog(int slot, const std::function<void(QDialog&)>& action) {
        // Found first: finding lets the window settle, which must not fire the timer below.
        auto* select = find<QPushButton>(QStringLiteral("SendCmd(%1)").arg(slot));
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            action(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        QTest::mouseClick(select, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    // Opens the folder, written as text, in the dialog's list (empty: leaves it) and clicks
    // the named button.
    static void choose(QDialog& dialog, const QString& folder, const char* button) {
        auto* list = dialog.findChild<DirectoryList*>(QStringLiteral("dirList2"));
        ASSERT_NE(list, nullptr);
        if (!folder.isEmpty()) {
            ASSERT_TRUE(list->setPath(FileName::fromText(folder)));
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        // OK is answered once the list has looked at its folder.
        EXPECT_TRUE(test::waitUntil([list] { return !list->isListing(); }));
    }

    // Gives a slot its folder through the dialog, as the user does.
    void chooseSlotFolder(int slot, const QString& folder) {
        withDialog(slot, [&](QDialog& dialog) { choose(dialog, folder, "CmdOk2"); });
    }

    static void writePicture(const QString& file, int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        ASSERT_TRUE(image.save(file, format)) << file.toStdString();
    }

    QTemporaryDir root;
    QString previousFolder;
    RecordingPlatform platform;
    std::unique_ptr<Form1> window;
};

// A window test with a source and a target folder made for it, and a data folder of its own
// (XDG_DATA_HOME), so that a file replaced goes to a trash of the test's, not the user's.
class SortingWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        source = path(QStringLiteral("source"));
        target = path(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(target));
    }

    QTemporaryDir dataHome;
    QString source;
    QString target;
};

}  // namespace zubrik
