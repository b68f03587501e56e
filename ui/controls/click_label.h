// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

namespace zubrik {

// A caption that reacts to a click, as the option labels beside the bare check boxes do.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace zubrik
