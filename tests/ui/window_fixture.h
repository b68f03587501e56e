#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/recording_platform.h"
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
        window = std::make_unique<Form1>(platform);
        window->show();
        return *window;
    }

    template <typename T>
    T* find(const QString& name) const {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Position and size of a control in the window's client area.
    QRect clientGeometry(const QWidget* control) const {
        const QWidget* client = window->centralWidget();
        return QRect(control->mapTo(client, QPoint(0, 0)), control->size());
    }

    QString path(const QString& name) const { return root.filePath(name); }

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

}  // namespace zubrik
