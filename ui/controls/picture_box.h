// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/file_name.h"

namespace zubrik {

class Loupe;
class PictureDecoder;

// An image box: the picture is drawn stretched over the box, inside an optional one-pixel
// border. Disabling it only keeps it from taking the focus and the keys; the picture is drawn
// as it is, and the mouse still reaches what the box adds: holding the left button shows a
// 1:1 loupe of the source under the cursor, and a double-click is passed on.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    void setBorder(bool on);
    bool hasBorder() const { return border_; }
    // The image may carry a device pixel ratio; it is drawn over the whole box in any case.
    void setPicture(const QImage& image);
    void clearPicture();
    const QImage& picture() const { return image_; }

    // The file the picture is of, its natural size and what decodes its parts: the loupe shows
    // them. Without a source a press shows nothing.
    void setSource(const FileName& path, QSize natural, PictureDecoder* decoder);
    void clearSource();
    // The loupe while the button is held, else null.
    const Loupe* loupe() const;

signals:
    // Just before a press shows the loupe: the source may still be set then.
    void pressed();
    void doubleClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect inside() const;
    void showLoupe(QPointF position);
    void hideLoupe();

    QImage image_;
    bool border_ = false;
    FileName sourcePath_;
    QSize sourceSize_;
    PictureDecoder* decoder_ = nullptr;
    Loupe* loupe_ = nullptr;
    bool holding_ = false;
};

}  // namespace zubrik
