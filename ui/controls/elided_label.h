// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace zubrik {

// A one-line text that never asks for more room than it is given: what does not fit ends in
// an ellipsis, and the tooltip holds the whole text with its detail. text() is the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The line, and a detail added below it in the tooltip (a path, a reason).
    void setTexts(const QString& line, const QString& detail = {});
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as it is drawn now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zubrik
