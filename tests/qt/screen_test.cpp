// The host widget keeps the control's surface at the density of the screen it is on: when it
// is shown and when the window reaches another screen. Run with QT_SCALE_FACTOR=2 (the suite
// does), so that the screen has two pixels to each widget pixel.
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <cmath>

#include <gtest/gtest.h>

#include "cad/control/DeDUV.h"
#include "toolkit/Bitmap.h"
#include "toolkit/qt/ControlWidget.h"

namespace dduv {
namespace {

TEST(ScreenDensity, TheSurfaceFollowsTheScreenWhenShownAndWhenTheScreenChanges) {
    TDeDUV cad;
    cad.SetBounds(0, 0, 300, 200);
    cad.SetRenderMode(TRenderMode::Smooth);
    TControlWidget widget(&cad);
    widget.show();
    QCoreApplication::processEvents();
    const double screen = widget.devicePixelRatioF();
    if (screen == 1.0) GTEST_SKIP() << "the screen has one pixel to each widget pixel (QT_SCALE_FACTOR unset)";
    EXPECT_EQ(cad.DevicePixelRatio(), screen);

    // As if the surface had been made for another screen, until the window reports its new one.
    cad.SetDevicePixelRatio(1.0);
    QEvent change(QEvent::ScreenChangeInternal);
    QCoreApplication::sendEvent(&widget, &change);
    EXPECT_EQ(cad.DevicePixelRatio(), screen);
    cad.Update();
    EXPECT_EQ(cad.Surface().Image().width(), static_cast<int>(std::ceil(cad.Width() * screen)));
}

}  // namespace
}  // namespace dduv
