// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

namespace zubrik {

// A read-only box whose text, when it is longer than the box, is drawn shortened with an
// ellipsis where the mode says, instead of scrolled out of sight at one end. With the focus it
// is the plain line edit, to select and copy from; text() is always the whole text.
class ElidedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    ElidedLineEdit(Qt::TextElideMode mode, QWidget* parent = nullptr);

    // The text as it is drawn without the focus.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the line edit itself draws its text's line.
    QRect textLine() const;

    Qt::TextElideMode mode_;
};

}  // namespace zubrik
