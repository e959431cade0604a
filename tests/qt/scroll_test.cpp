// The host widget in a scroll area: the control's surface holds the viewport's part of it
// alone, follows each scroll, and what the viewport shows is that surface.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "cad/control/DeDUV.h"
#include "toolkit/Bitmap.h"
#include "toolkit/qt/ControlWidget.h"

namespace dduv {
namespace {

TEST(ScrollArea, TheSurfaceHoldsTheViewportAndFollowsScrolling) {
    TDeDUV cad;
    ASSERT_TRUE(cad.SetZoom(2));   // an A4 page at twice its size: far larger than the view
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(40 * (i % 8)), y = static_cast<float>(120 * (i / 8));
        cad.AddShapeByCode(&cad, SpEllipse, "", {{x, y}, {x + 60, y}, {x + 60, y + 90}, {x, y + 90}}, 0, "");
    }
    cad.ClearSelection();
    QScrollArea area;
    area.setFixedSize(420, 320);
    auto* widget = new TControlWidget(&cad);
    area.setWidget(widget);
    area.show();
    QApplication::processEvents();
    const QSize viewport = area.viewport()->size();
    EXPECT_EQ(cad.Surface().Width(), viewport.width());
    EXPECT_EQ(cad.Surface().Height(), viewport.height() + TGraphicControl::kScrollMargin);   // rows kept for scrolling

    for (const QPoint to : {QPoint(0, 300), QPoint(150, 320), QPoint(600, 1400), QPoint(0, 0)}) {
        area.horizontalScrollBar()->setValue(to.x());
        area.verticalScrollBar()->setValue(to.y());
        QApplication::processEvents();
        const TRect held = cad.SurfaceArea();
        const QRect view(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value(), viewport.width(),
                         viewport.height());
        EXPECT_EQ(held.Left, view.left());
        EXPECT_EQ(held.Width(), viewport.width());
        EXPECT_TRUE(held.Top <= view.top() && held.Bottom >= view.bottom() + 1);
        EXPECT_LE(held.Height(), viewport.height() + TGraphicControl::kScrollMargin);
        // The viewport shows the surface, and the surface what a repaint of the view gives.
        const QImage shown = area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        cad.Invalidate();
        cad.Update();
        const QImage painted = cad.Surface().Image().convertToFormat(QImage::Format_RGB32).copy(
            view.translated(-held.Left, -held.Top));
        EXPECT_EQ(shown, painted) << "scrolled to " << to.x() << "," << to.y();
    }
}

}  // namespace
}  // namespace dduv
