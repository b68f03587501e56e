// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

namespace zubrik {

// An image box: the picture is drawn stretched over the box, inside an optional one-pixel
// border. Disabling it only keeps it from taking input; the picture is drawn as it is.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setBorder(bool on);
    bool hasBorder() const { return border_; }
    // The image may carry a device pixel ratio; it is drawn over the whole box in any case.
    void setPicture(const QImage& image);
    void clearPicture();
    const QImage& picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool border_ = false;
};

}  // namespace zubrik
