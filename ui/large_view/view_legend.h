// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>

#include "sorting/destinations.h"

class QLabel;
class QWidget;

namespace zubrik {

// What the sorting window shows beside its picture, for the large view to show too.
struct SortingAids {
    QString facts;                            // the picture's facts line, exposure first
    QList<int> sentTo;                        // the slots the picture went to this run
    std::array<QString, kSlotCount> folders;  // each key's slot folder as shown; empty: none
    QString queue;                            // what the queue is doing; empty while idle
    bool sharpest = false;                    // the sharpest frame of its burst
};

// Laid over the large view, clear of its picture's name at the bottom and of the last
// transfer's result at the top: the picture's facts just above its name, and at the left edge
// the five keys, each with its slot folder's name and, for a slot the picture went to this run,
// a mark, with the queue's line below them; above them a star when the picture is the sharpest
// frame of its burst. Its texts are the view's children, following its
// size and taking no mouse.
class ViewLegend : public QObject {
    Q_OBJECT
public:
    explicit ViewLegend(QWidget* view);

    void setAids(const SortingAids& aids);
    // The lines of the keys, whole: "1  猫", with "　✓済" for a slot the picture went to. What
    // does not fit is drawn with an ellipsis in the middle.
    QStringList keyLines() const { return keyLines_; }

    // The room the view's own texts take at its top and bottom.
    static int rowHeight(const QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* view_;
    QLabel* facts_;
    QLabel* keys_;
    QLabel* star_;
    QLabel* queue_;
    QString factsText_;     // whole, as given
    QStringList keyLines_;  // whole, as given
};

}  // namespace zubrik
