// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

class QLineEdit;
class QWidget;

namespace zubrik {

// Draws a ring in the palette's highlight colour just outside whichever control has the
// keyboard focus, so that Tab always shows where it went, whatever the base style draws (or
// does not). The ring is a QFocusFrame above the control's siblings: it covers nothing of the
// control itself and takes no clicks. A read-only box entered by Tab keeps its text unselected,
// since nothing is typed there.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Device-independent pixels.
    static constexpr int kRingWidth = 2;

    FocusRingStyle();

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::unpolish;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void ringAround(QWidget* control);
};

// Makes the application's style the focus ring over the style it has; once is enough.
void useFocusRingStyle();

}  // namespace zubrik
