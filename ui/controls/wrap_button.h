// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>
#include <QStringList>

namespace zubrik {

// A push button whose caption wraps onto several lines, between words, when the button is too
// narrow for it, as the tall, narrow transfer buttons need. text() stays the caption.
class WrapButton : public QPushButton {
    Q_OBJECT
public:
    explicit WrapButton(const QString& text, QWidget* parent = nullptr);

    // The caption's lines as the button draws them at its present size.
    QStringList captionLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect captionArea(const QStyleOptionButton& option) const;
};

}  // namespace zubrik
