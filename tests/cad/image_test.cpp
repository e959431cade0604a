// The image shape: the placeholder, the box taking the picture's size, the range
// of the adjustments, stretching with the zoom, turning and clipping to the box,
// flips that mirror only what is drawn, pictures of other pixel formats, the
// see-through colour, copies, and pictures read from files of several formats.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <random>
#include <memory>
#include <string>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Region.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

// A W x H picture whose left half is Left and right half Right (colours as 0xRRGGBB).
std::unique_ptr<TBitmap> Picture(int W, int H, QRgb Left, QRgb Right, TPixelFormat Format = pf24bit) {
    // The split falls at W / 2 in whole pixels, so a width of 20 gives columns 0 to 9 the left
    // colour and 10 to 19 the right one, while an odd width leaves the right half one column
    // wider. The colours come without alpha, so the opaque alpha byte is put in here; without it a
    // 32-bit picture would hold fully see-through pixels.
    auto b = std::make_unique<TBitmap>(W, H, Format);
    QImage& img = b->Image();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.setPixel(x, y, (x < W / 2 ? Left : Right) | 0xFF000000);
    return b;
}

// A GIF of W x H pixels of one colour. Qt reads GIF but does not write it, so the file is
// put together here: a two-colour table, and every pixel coded as colour 0 with a clear
// code before each pair, which keeps the codes three bits wide.
QByteArray OneColourGif(int W, int H, QRgb Colour) {
    QByteArray gif("GIF89a");
    // GIF stores its 16-bit numbers low byte first: a width of 24 goes out as 0x18, 0x00.
    auto put16 = [&gif](int v) {
        gif.append(static_cast<char>(v & 0xFF));
        gif.append(static_cast<char>((v >> 8) & 0xFF));
    };
    put16(W);
    put16(H);
    gif.append(static_cast<char>(0x80));   // a global table of two colours
    gif.append('\0');
    gif.append('\0');
    // Two entries of three bytes each must follow, because the flag byte above announced a table
    // of two. The second, black, is just filler: the pixels all use index 0.
    for (QRgb c : {Colour, QRgb{0}}) {
        gif.append(static_cast<char>(qRed(c)));
        gif.append(static_cast<char>(qGreen(c)));
        gif.append(static_cast<char>(qBlue(c)));
    }
    gif.append(',');
    put16(0);
    put16(0);
    put16(W);
    put16(H);
    gif.append('\0');
    gif.append(static_cast<char>(2));   // minimum code size
    // Codes are packed from the lowest bit up and run across byte borders. One pair is 4, 0, 0,
    // nine bits: the first byte is 0x04 and one zero bit stays in bits for the next code. count
    // holds how many bits are waiting and is below 8 between calls.
    QByteArray codes;
    unsigned bits = 0, count = 0;
    auto code = [&](unsigned c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            codes.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // With a code size of 2, code 4 clears the decoder's table and code 5 ends the data. After a
    // clear, a pair adds at most one table entry, too few for the decoder to move on to four-bit
    // codes. With an odd number of pixels the last clear is followed by a single 0.
    for (int i = 0; i < W * H; i += 2) {
        code(4);
        code(0);
        if (i + 1 < W * H) code(0);
    }
    code(5);
    // The end code may leave a part-filled byte, which has to be written as well. For 24 x 16
    // pixels, 192 pairs of 9 bits plus the end code make 1731 bits: 216 whole bytes and 3 bits
    // over, so 217 bytes.
    if (count > 0) codes.append(static_cast<char>(bits & 0xFF));
    // The length of a data block is a single byte, so the codes are cut into blocks of at most 255
    // bytes. The zero byte after the loop is the empty block that ends the list.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

// Plain 0xRRGGBB values with no alpha, to match what At() returns.
constexpr QRgb kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

class ImageTest : public ::testing::Test {
protected:
    // The shapes in the tests point to this control. They are locals of the test bodies, so they
    // are gone before the fixture destroys it.
    TDeDUV cad;
    TBitmap bitmap{300, 240, pf24bit};

    // With snapping off, the mouse positions in a test are the corners the shape gets.
    void SetUp() override { cad.SetSnap(false); }

    // An image outside the control's list with corners (10, 10)-(50, 40).
    std::unique_ptr<TMyImage> MakeImage() {
        // The corners are written straight into the point list, so the rotation centre is set to
        // match in a step of its own; turning and drawing come after that.
        auto s = std::make_unique<TMyImage>(&cad);
        *s->EditPoints() = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
        TTestAccess::CentreRotation(*s);
        return s;
    }

    // Wipes the whole bitmap with Background before drawing, so nothing of an earlier render shows
    // through and one test can render many times. The flush comes before the pixels are read, as
    // drawing may still be pending in the canvas. The fixed result format lets two renders be
    // compared with ==.
    QImage Render(TMyShape& s, QRgb Background = kWhite) {
        TCanvas& c = bitmap.Canvas();
        c.Brush().SetColor(RGB(qRed(Background), qGreen(Background), qBlue(Background)));
        c.Brush().SetStyle(bsSolid);
        c.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
        s.Draw(c);
        c.Flush();
        return bitmap.Image().convertToFormat(QImage::Format_RGB32);
    }

    // Drops the alpha byte, which would otherwise make each comparison with a 0xRRGGBB constant
    // fail.
    static QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
};

// Two clicks, each a press and a release, set opposite corners. The diagonal falls 60 pixels over
// 100, so at x = 45 it is at y = 20 + 25 * 0.6 = 35. The other diagonal is at y = 65 there, which
// leaves (45, 40) clear of both.
TEST_F(ImageTest, ANewImageFromTheToolShowsAGreyBoxWithItsDiagonals) {
    cad.SetShapeTool(SpImage);
    for (TPoint p : {TPoint{20, 20}, TPoint{120, 80}}) {
        cad.DoMouseDown(mbLeft, ssLeft, p.X, p.Y);
        cad.DoMouseUp(mbLeft, 0, p.X, p.Y);
    }
    ASSERT_EQ(cad.ShapeCount(), 1);
    auto* image = dynamic_cast<TMyImage*>(cad.ShapeAt(0));
    ASSERT_NE(image, nullptr);
    const QImage img = Render(*image);
    const QRgb grey = 0x808080;
    EXPECT_EQ(At(img, 70, 20), grey);   // top edge
    EXPECT_EQ(At(img, 20, 50), grey);   // left edge
    EXPECT_EQ(At(img, 70, 50), grey);   // both diagonals cross in the middle
    EXPECT_EQ(At(img, 45, 35), grey);   // on the diagonal from (20, 20) to (120, 80)
    EXPECT_EQ(At(img, 45, 40), kWhite);
}

// The first corner stays and the other three are laid out from it: 10 + 120 = 130 across and 10 +
// 80 = 90 down, whatever size the box had before.
TEST_F(ImageTest, ThePictureGivesTheBoxItsSizeFromTheFirstCorner) {
    auto image = MakeImage();
    image->SetBitmap(*Picture(120, 80, kRed, kRed));
    EXPECT_EQ(image->Points(), (TArrMyPoint{{10, 10}, {130, 10}, {130, 90}, {10, 90}}));
    EXPECT_EQ(image->Bitmap().Width(), 120);

    // A turned box keeps its angle: the size is laid along its own axes.
    auto turned = MakeImage();
    // The turn is made about the first corner, so that corner does not move and can be compared
    // exactly afterwards. The sides go through sine and cosine and need a tolerance.
    turned->Rotate(turned->Points()[0], 0.5);
    turned->SetBitmap(*Picture(120, 80, kRed, kRed));
    EXPECT_NEAR(turned->GetUnrotatedWidth(), 120, 0.01);
    EXPECT_NEAR(turned->GetUnrotatedHeight(), 80, 0.01);
    EXPECT_EQ(turned->Points()[0], (TMyPoint{10, 10}));

    TMyImage cornerless(&cad);   // without its corners it only takes the picture
    cornerless.SetBitmap(*Picture(4, 4, kRed, kRed));
    EXPECT_EQ(cornerless.PointCount(), 0);
    EXPECT_EQ(cornerless.Bitmap().Width(), 4);
}

TEST_F(ImageTest, AdjustmentsOutsideTheirRangeAreIgnored) {
    auto image = MakeImage();
    struct Case {
        int value, expected;
    };
    // The order of the cases matters, since a refused value leaves what the case before it set:
    // 300 keeps 100, and -256 keeps -255 instead of being clamped from some other value. Both ends
    // of the range, -255 and 255, are accepted.
    const Case cases[] = {{100, 100}, {300, 100}, {-255, -255}, {-256, -255}, {255, 255}, {0, 0}};
    for (const Case& c : cases) {
        image->SetBrightness(c.value);
        image->SetContrast(c.value);
        EXPECT_EQ(image->Brightness(), c.expected) << c.value;
        EXPECT_EQ(image->Contrast(), c.expected) << c.value;
    }
}

TEST_F(ImageTest, ThePictureIsStretchedToTheZoomedBox) {
    auto image = MakeImage();
    image->SetBitmap(*Picture(20, 10, kRed, kBlue));   // box (10, 10)-(30, 20)
    // At zoom 2 the box covers (20, 20)-(60, 40) on screen and the colours meet at x = 40. The
    // probes sit just either side of that line and just inside the corners. Column 60 and row 40
    // are already outside, so the right and bottom edges are exclusive.
    cad.SetZoom(2);
    const QImage img = Render(*image);
    EXPECT_EQ(At(img, 21, 21), kRed);
    EXPECT_EQ(At(img, 38, 38), kRed);
    EXPECT_EQ(At(img, 42, 21), kBlue);
    EXPECT_EQ(At(img, 59, 39), kBlue);
    EXPECT_EQ(At(img, 60, 30), kWhite);
    EXPECT_EQ(At(img, 30, 40), kWhite);
}

TEST_F(ImageTest, ATurnedPictureStaysInsideTheBox) {
    auto image = MakeImage();
    *image->EditPoints() = {{60, 60}, {200, 60}, {200, 160}, {60, 160}};
    // The picture has the size of the box, 140 x 100, so taking it leaves the corners where they
    // were. Turned by 0.6 about (130, 110), the box still fits the 300 x 240 bitmap, so no part of
    // it is lost at the bitmap's edge.
    image->SetBitmap(*Picture(140, 100, kBlue, kBlue));
    image->Rotate(image->Centre(), 0.6);
    const QImage img = Render(*image, kGreen);
    // The region is built from the shape's own turned corners and serves as the reference for what
    // is inside. Against the green background, a blue pixel can come from the picture alone.
    TPoint corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = MyPointToPoint(image->Points()[static_cast<size_t>(i)]);
    const TRegion box(corners, 4, WINDING);
    int inside = 0, blueInside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool in = box.PtInRegion(x, y);
            if (!in) {
                EXPECT_NE(At(img, x, y), kBlue) << x << "," << y;   // nothing outside the outline
                // Stops at the first stray pixel, so that a picture drawn without clipping gives
                // one failure and not thousands.
                if (At(img, x, y) == kBlue) return;
                continue;
            }
            ++inside;
            blueInside += At(img, x, y) == kBlue;
        }
    // The 5 percent allowed for covers pixels along the slanted edges, where the region and the
    // drawing may round differently.
    EXPECT_GT(blueInside, inside * 95 / 100);   // and the outline is covered
}

TEST_F(ImageTest, FlippingMirrorsWhatIsDrawnAndLeavesTheStoredPicture) {
    auto image = MakeImage();
    // The box becomes (10, 10)-(50, 40) with the colours meeting at x = 30, so x = 15 and x = 45
    // lie in opposite halves and must swap colours when flipped.
    image->SetBitmap(*Picture(40, 30, kRed, kBlue));
    QImage img = Render(*image);
    EXPECT_EQ(At(img, 15, 25), kRed);
    EXPECT_EQ(At(img, 45, 25), kBlue);
    image->FlipHorz();
    img = Render(*image);
    EXPECT_EQ(At(img, 15, 25), kBlue);
    EXPECT_EQ(At(img, 45, 25), kRed);
    EXPECT_EQ(image->Bitmap().Image().pixel(0, 0) & 0xFFFFFF, kRed);
}

TEST_F(ImageTest, PicturesOfEveryPixelFormatDrawLikeTheir24BitCopy) {
    auto image = MakeImage();
    // The adjustments are set before the picture, and set once: they must survive both SetBitmap
    // calls, or the two renders would not be made under the same settings.
    image->SetGrayScale(false);
    image->SetContrast(80);
    image->SetBrightness(-20);
    image->SetBitmap(*Picture(40, 30, 0x336699, 0xCC8844, pf32bit));
    const QImage from32 = Render(*image);
    TBitmap copy;
    copy.Assign(image->Bitmap());
    copy.SetPixelFormat(pf24bit);
    image->SetBitmap(copy);
    // Compares the whole bitmap, box and surroundings, so a single channel off by one in either
    // pixel format fails.
    EXPECT_EQ(Render(*image), from32);
    EXPECT_NE(At(from32, 15, 25), 0x336699u);   // the adjustments did apply
}

TEST_F(ImageTest, TransparentShowsWhatLiesBehindInThePicturesOwnBackgroundColour) {
    auto image = MakeImage();
    // In the box at (10, 10) the black square lands on screen columns 20 to 39 and rows 20 to 29.
    // So (12, 12) is on the magenta ground, and (30, 25), the centre of the box, is on black.
    auto picture = Picture(40, 30, 0xFF00FF, 0xFF00FF);   // magenta ground ...
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x) picture->Image().setPixel(x, y, 0xFF000000);   // ... a black square
    image->SetBitmap(*picture);
    image->SetTransparent(true);
    QImage img = Render(*image, kGreen);
    EXPECT_EQ(At(img, 12, 12), kGreen);
    EXPECT_EQ(At(img, 30, 25), 0x000000u);
    // The centre does not move in the turn, so it must stay black. (30, 14) lies 11 pixels above
    // it: turned back by 0.3 that is about 10.5 up and 3 sideways, beyond the square's half height
    // of 5 and within the box's 15, so it still falls on magenta.
    image->Rotate(image->Centre(), 0.3);   // the white corners a turn uncovers do not decide it
    img = Render(*image, kGreen);
    EXPECT_EQ(At(img, 30, 25), 0x000000u);
    EXPECT_EQ(At(img, 30, 14), kGreen);
    // The same point now has to show magenta, which proves that the green seen there before came
    // through the picture and not from a gap in the drawing.
    image->SetTransparent(false);
    img = Render(*image, kGreen);
    EXPECT_EQ(At(img, 30, 14), 0xFF00FFu);
}

TEST_F(ImageTest, CopiesTakeThePictureAndEverySetting) {
    auto image = MakeImage();
    image->SetBitmap(*Picture(8, 6, kRed, kBlue));
    image->SetTransparent(true);
    image->SetBorder(true);
    image->SetBrightness(12);
    image->SetContrast(-34);
    image->SetGrayScale(true);
    // The copy starts without corners, so the equal renders at the end also show that AssignShape
    // brought the box along and not just the picture and its settings.
    TMyImage copy(&cad);
    copy.AssignShape(*image);
    EXPECT_EQ(copy.Bitmap().Image(), image->Bitmap().Image());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_TRUE(copy.Border());
    EXPECT_EQ(copy.Brightness(), 12);
    EXPECT_EQ(copy.Contrast(), -34);
    EXPECT_TRUE(copy.GrayScale());
    EXPECT_EQ(Render(copy), Render(*image));
}

// The adjusted picture is kept from paint to paint and made again after any change it
// depends on, including pixels written into the stored picture behind the shape's back.
TEST_F(ImageTest, TheAdjustedPictureIsMadeAgainOnlyWhenItsSourcesChange) {
    auto image = MakeImage();
    image->SetBitmap(*Picture(40, 30, kRed, kBlue));
    // Two paints with nothing changed between them: the first makes the adjusted picture, the
    // second must reuse it, which leaves the count at 1.
    Render(*image);
    Render(*image);
    EXPECT_EQ(image->AdjustCount(), 1);
    struct Step {
        const char* What;
        std::function<void()> Change;
    };
    const Step steps[] = {
        {"brightness", [&] { image->SetBrightness(20); }},
        {"contrast", [&] { image->SetContrast(-10); }},
        {"grey", [&] { image->SetGrayScale(true); }},
        {"flip", [&] { image->FlipVert(); }},
        {"see-through colour", [&] { TTestAccess::Picture(*image).SetTransparentColor(clLime); }},
        {"pixels", [&] { TTestAccess::Picture(*image).Image().fill(qRgb(0, 200, 0)); }},
    };
    // The count must rise by exactly one per step. A change that goes unnoticed leaves it behind,
    // and one that makes the picture more than once pushes it ahead.
    int expected = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.What);
        s.Change();
        Render(*image);
        EXPECT_EQ(image->AdjustCount(), ++expected);
    }
    // The new pixels show, adjusted: green 200 is grey 66, the contrast takes it to 68 and
    // the brightness to 88.
    const QImage img = Render(*image);
    // 88 is 0x58 in all three channels. The fill gave both halves the same colour, so the earlier
    // flip makes no difference to the two probes.
    EXPECT_EQ(At(img, 15, 25), 0x585858u);
    EXPECT_EQ(At(img, 45, 25), 0x585858u);
}

// A partial repaint of a picture stretched and turned far beyond the area must give the
// full repaint's pixels: only the part over the area is made, at every zoom, angle, flip
// and see-through setting.
TEST(ImagePainting, PartialRepaintsOfAZoomedPictureMatchTheFullRepaint) {
    TDeDUV cad;
    cad.SetSnap(false);
    // A size of 0 turns the journal off, so the changes below make no undo copies. With the grid
    // hidden as well, the picture is what the repaints have to agree on.
    cad.SetUndoRedoSize(0);
    cad.GridOperation().SetGridShow(false);
    cad.SetBounds(0, 0, 80, 60);
    // Neighbouring pixels differ strongly in colour, so a partial repaint that samples the picture
    // even one source pixel off gives a visible mismatch.
    auto banded = [](int W, int H) {
        auto b = std::make_unique<TBitmap>(W, H, pf24bit);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) b->Image().setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256));
        return b;
    };
    struct Case {
        double Zoom;
        float Angle;
        bool Flip, Transparent;
    };
    const Case cases[] = {{1, 0, false, false}, {3.5, 0.7f, true, false}, {12, -1.2f, false, true}, {25, 0.3f, true, true}, {25, 0, false, false}};
    // The fixed seed repeats the same sequence on each run, so a failing rectangle can be
    // reproduced.
    std::mt19937 rng(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.Zoom << " angle " << c.Angle);
        ASSERT_TRUE(cad.SetZoom(c.Zoom));
        std::unique_ptr<TMyShape> owned = cad.CreateShapeByClassName("TMyImage");
        auto* image = static_cast<TMyImage*>(owned.get());
        *image->EditPoints() = {{6, 4}, {40, 4}, {40, 30}, {6, 30}};
        ASSERT_TRUE(cad.AppendShape(image, false, false));
        // The control takes the shape over once AppendShape has succeeded. Releasing after the
        // check means that a failed append still leaves owned to delete the shape.
        owned.release();
        image->SetBitmap(*banded(31, 23));
        image->SetContrast(30);
        if (c.Angle != 0) image->Rotate(image->Centre(), c.Angle);
        if (c.Flip) image->FlipHorz();
        image->SetTransparent(c.Transparent);
        // The selection is cleared before the reference paint, so the full and the partial
        // repaints are made in the same state.
        cad.ClearSelection();
        cad.Invalidate();
        cad.Update();
        // A deep copy, because the repaints below draw into the same surface.
        const QImage full = cad.Surface().Image().copy();
        for (int k = 0; k < 6; ++k) {
            auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            // The start lies at least two pixels before the far edge and the size is at least 1,
            // so the rectangle is not empty even after clipping. With l = 70 and a width of 300
            // the right side becomes min(80, 370) = 80.
            const int l = uni(0, cad.Width() - 2), t = uni(0, cad.Height() - 2);
            const TRect R{l, t, std::min(cad.Width(), l + uni(1, 300)), std::min(cad.Height(), t + uni(1, 300))};
            // The surface is painted red first, so a pixel that the partial repaint misses stays
            // red and cannot pass as a leftover of the full one. This is also why the comparison
            // below keeps to R.
            cad.Canvas().Brush().SetColor(clRed);
            cad.Canvas().Brush().SetStyle(bsSolid);
            cad.Canvas().FillRect(cad.ClientRect());
            cad.InvalidateRect(R);
            cad.Update();
            const QImage& now = cad.Surface().Image();
            for (int y = R.Top; y < R.Bottom; ++y)
                for (int x = R.Left; x < R.Right; ++x)
                    ASSERT_EQ(now.pixel(x, y), full.pixel(x, y)) << x << "," << y << " of " << l << "," << t;
        }
        // Empties the control before the next case, whose reference image would otherwise include
        // this picture too.
        ASSERT_TRUE(cad.DeleteShape(image->ShapeNo(), false));
    }
}

// ---- pictures from files

class ImageFileTest : public ImageTest {
protected:
    // The directory and the files in it are deleted with the fixture, so each test begins with an
    // empty one.
    QTemporaryDir dir;
    std::string Path(const char* Name) { return QDir(dir.path()).filePath(Name).toStdString(); }
};

TEST_F(ImageFileTest, ReadsEveryCommonFormatAndLaysSeeThroughPartsOnWhite) {
    ASSERT_TRUE(dir.isValid());
    QImage source(24, 16, QImage::Format_ARGB32);
    source.fill(qRgb(200, 30, 40));
    // Comes after the fill, which would overwrite it.
    source.setPixel(0, 0, qRgba(0, 0, 0, 0));   // fully see-through
    for (const char* format : {"png", "jpg", "bmp", "gif"}) {
        SCOPED_TRACE(format);
        const std::string file = Path((std::string("picture.") + format).c_str());
        if (std::string(format) == "gif") {
            // The file object ends with this block, which closes it and writes out its buffer
            // before the shape reads the file.
            QFile gif(QString::fromStdString(file));
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            gif.write(OneColourGif(24, 16, qRgb(200, 30, 40)));
        } else {
            ASSERT_TRUE(source.save(QString::fromStdString(file), format));
        }
        auto image = MakeImage();
        // Starts with text in it, so the check below proves that a successful load empties the
        // string.
        std::string error = "stale";
        ASSERT_TRUE(image->LoadBitmapFromFile(file, error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(image->Bitmap().Width(), 24);
        EXPECT_EQ(image->Bitmap().Height(), 16);
        EXPECT_EQ(image->Bitmap().PixelFormat(), pf24bit);
        // The box follows the file's size from the first corner: 10 + 24 = 34 and 10 + 16 = 26.
        EXPECT_EQ(image->Points()[2], (TMyPoint{34, 26}));
        const QColor c = QColor(image->Bitmap().Image().pixel(12, 8));
        EXPECT_NEAR(c.red(), 200, 12);   // lossy formats come close
        EXPECT_NEAR(c.green(), 30, 12);
        // PNG keeps alpha, whereas JPEG has none and the GIF made above declares no see-through
        // colour, so the check is made for PNG.
        if (std::string(format) == "png") {
            EXPECT_EQ(image->Bitmap().Image().pixel(0, 0) & 0xFFFFFF, kWhite);
        }
    }
}

TEST_F(ImageFileTest, BadFilesFailWithAReasonAndKeepThePicture) {
    ASSERT_TRUE(dir.isValid());
    QFile garbage(QString::fromStdString(Path("garbage.png")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a picture at all");
    garbage.close();
    // A PNG whose header claims 40000 x 40000 pixels, with no pixels behind it.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // PNG numbers are stored high byte first, the reverse of the GIF writer above.
    auto put32 = [&png](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.append(static_cast<char>((v >> shift) & 0xFF));
    };
    // Writes a chunk as length, type, data and checksum. The length counts the data alone, while
    // the checksum runs over type and data. It has to be right, or a reader could reject the file
    // as damaged before its size comes into question.
    auto chunk = [&](const char* Type, const QByteArray& Data) {
        const QByteArray body = QByteArray(Type) + Data;
        quint32 crc = 0xFFFFFFFFu;
        for (char ch : body) {
            crc ^= static_cast<unsigned char>(ch);
            // The bracket 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        put32(static_cast<quint32>(Data.size()));
        png.append(body);
        put32(crc ^ 0xFFFFFFFFu);
    };
    // The length is given explicitly because the data contain zero bytes, at which a plain C
    // string would end.
    chunk("IHDR", QByteArray("\x00\x00\x9c\x40\x00\x00\x9c\x40\x08\x02\x00\x00\x00", 13));
    chunk("IDAT", QByteArray());
    chunk("IEND", QByteArray());
    QFile huge(QString::fromStdString(Path("huge.png")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(png);
    huge.close();

    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {Path("missing.png"), "does not exist"},
        {Path("garbage.png"), "readable format"},
        {Path("huge.png"), "too large"},
        {dir.path().toStdString(), "cannot be read"},
    };
    auto image = MakeImage();
    // Gives the shape a known picture and box, 8 x 6 from (10, 10), so the third corner is (18,
    // 16). One shape goes through all the cases, so a failed load that changed anything would also
    // show in the cases after it.
    image->SetBitmap(*Picture(8, 6, kRed, kBlue));
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(image->LoadBitmapFromFile(c.file, error)) << c.file;
        // The message has to name the file as well as the reason; the last case passes the
        // directory itself, which exists but is no file to read.
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(image->Bitmap().Width(), 8);
        EXPECT_EQ(image->Points()[2], (TMyPoint{18, 16}));
    }
}

}  // namespace
