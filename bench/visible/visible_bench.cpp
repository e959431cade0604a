// Paint work bounded by what is visible. Three views of a 1920 x 1080 control are painted
// in full (invalidate, then update, through the control's own paint path):
//   image: a 200 x 200 picture at zoom 100 (its box is 20,000 pixels a side), straight and
//          turned by 0.3 radians, with grey scale and contrast on;
//   text:  one line of 10 MB wrapped in a 300-pixel box at zoom 1;
//   tiles: a 4 x 3 background picture tiled over the control;
// and against them the full repaint of 10,000 small polygons and lines with random pens
// and brushes at zoom 1. Each figure is the median processor time of several frames after
// a warm-up (the warm-up itself, where layouts and adjusted pictures are made, is printed
// as "first"); wall time is printed beside it.
//
// Usage: visible_bench [frames]. The last line is "ratio R": R = the slower of the image
// and text paints / the full repaint of the 10,000 shapes.
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Environment.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double FirstCpu = 0, Cpu = 0, Wall = 0;
};

double Median(std::vector<double> V) {
    std::nth_element(V.begin(), V.begin() + static_cast<long>(V.size() / 2), V.end());
    return V[V.size() / 2];
}

// A full repaint of the control, timed: the first one apart, then the median of Frames.
Timing TimeFullRepaints(TDeDUV& Cad, int Frames) {
    auto paint = [&Cad] {
        Cad.Invalidate();
        Cad.Update();
    };
    Timing t;
    const double c0 = CpuMs();
    paint();
    t.FirstCpu = CpuMs() - c0;
    std::vector<double> cpu, wall;
    for (int i = 0; i < Frames; ++i) {
        const double c = CpuMs(), w = WallMs();
        paint();
        cpu.push_back(CpuMs() - c);
        wall.push_back(WallMs() - w);
    }
    t.Cpu = Median(cpu);
    t.Wall = Median(wall);
    return t;
}

void Print(const char* What, const Timing& T) {
    std::printf("%-34s first %10.1f ms   per paint %10.2f ms cpu %10.2f ms wall\n", What, T.FirstCpu, T.Cpu, T.Wall);
    std::fflush(stdout);
}

// A control of 1920 x 1080 pixels at Zoom. At 127 pixels per inch a millimetre is exactly
// 5 pixels at zoom 1, so the page, kept in whole millimetres, holds it exactly at zoom 1;
// at zoom 100 a millimetre is 500 pixels and the control is the whole millimetres nearest
// to that size (printed).
void SetUpControl(TDeDUV& Cad, double Zoom) {
    Screen().SetPixelsPerInch(127);
    Cad.SetUndoRedoSize(0);
    Cad.GridOperation().SetGridShow(false);
    // The page shrinks to the view's size at Zoom first: the whole page at the zoom must
    // fit in one surface.
    Cad.SetBounds(0, 0, std::max(1, static_cast<int>(kWidth / Zoom)), std::max(1, static_cast<int>(kHeight / Zoom)));
    if (Zoom != 1 && !Cad.SetZoom(Zoom)) {
        std::fprintf(stderr, "zoom %g refused\n", Zoom);
        std::exit(1);
    }
    Cad.SetBounds(0, 0, kWidth, kHeight);
    Cad.Update();
}

template <typename TShape>
TShape* Append(TDeDUV& Cad, const char* ClassName, std::vector<TMyPoint> Corners) {
    std::unique_ptr<TMyShape> s = Cad.CreateShapeByClassName(ClassName);
    *s->EditPoints() = std::move(Corners);
    if (!Cad.AppendShape(s.get(), false, false)) {
        std::fprintf(stderr, "AppendShape refused a %s\n", ClassName);
        std::exit(1);
    }
    return static_cast<TShape*>(s.release());
}

// Bands of colour in both directions, so that every stretched pixel has something to show.
std::unique_ptr<TBitmap> Picture(int W, int H) {
    auto b = std::make_unique<TBitmap>(W, H, pf24bit);
    QImage& img = b->Image();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
    return b;
}

Timing RunImage(int Frames, float Angle) {
    TDeDUV cad;
    SetUpControl(cad, 100);
    auto* image = Append<TMyImage>(cad, "TMyImage", {{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    image->SetBitmap(*Picture(200, 200));
    image->SetGrayScale(true);
    image->SetContrast(40);
    if (Angle != 0) image->Rotate(image->Centre(), Angle);
    cad.ClearSelection();
    std::printf("image view: control %d x %d at zoom %g\n", cad.Width(), cad.Height(), cad.Zoom());
    return TimeFullRepaints(cad, Frames);
}

Timing RunText(int Frames) {
    TDeDUV cad;
    SetUpControl(cad, 1);
    auto* text = Append<TMyText>(cad, "TMyText", {{10, 10}, {310, 10}, {310, 1070}, {10, 1070}});
    std::string line;
    const std::string words = "the quick brown fox jumps over the lazy dog ";
    while (line.size() < (size_t{10} << 20)) line += words;
    line.resize(size_t{10} << 20);
    text->SetVAlignment(vaTop);
    text->SetWordWrap(true);
    text->Lines().Add(line);
    text->Changed();
    cad.ClearSelection();
    return TimeFullRepaints(cad, Frames);
}

Timing RunTiles(int Frames) {
    TDeDUV cad;
    SetUpControl(cad, 1);
    cad.SetBkBitmap(*Picture(4, 3));
    cad.SetBkBitmapMode(Tiled);
    return TimeFullRepaints(cad, Frames);
}

// 10,000 polygons of three to six corners and lines within 60-pixel boxes, random colours,
// pens of width 1 (mostly) or 2.
Timing RunDrawing(int Frames) {
    TDeDUV cad;
    SetUpControl(cad, 1);
    std::mt19937 rng(20261218);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 10000; ++i) {
        const bool polygon = uni(0, 1) == 0;
        const float cx = static_cast<float>(uni(0, kWidth - 1)), cy = static_cast<float>(uni(0, kHeight - 1));
        std::vector<TMyPoint> points;
        for (int k = 0, n = polygon ? uni(3, 6) : 2; k < n; ++k)
            points.push_back({cx + static_cast<float>(uni(-30, 30)), cy + static_cast<float>(uni(-30, 30))});
        cad.AddShapeByCode(&cad, polygon ? SpPolygon : SpLine, "", points, 0, "");
        TMyShape* s = cad.ShapeAt(cad.ShapeCount() - 1);
        s->Pen().SetColor(static_cast<TColor>(uni(0, 0xFFFFFF)));
        s->Pen().SetWidth(uni(0, 3) == 0 ? 2 : 1);
        s->Brush().SetColor(static_cast<TColor>(uni(0, 0xFFFFFF)));
    }
    cad.ClearSelection();
    return TimeFullRepaints(cad, Frames);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const Timing drawing = RunDrawing(frames);
    Print("full repaint, 10,000 shapes", drawing);
    const Timing straight = RunImage(frames, 0);
    Print("image at zoom 100", straight);
    const Timing turned = RunImage(frames, 0.3f);
    Print("image at zoom 100, turned", turned);
    const Timing text = RunText(frames);
    Print("10 MB text in a 300-pixel box", text);
    const Timing tiles = RunTiles(frames);
    Print("4 x 3 tiled background", tiles);
    const double worst = std::max({straight.Cpu, turned.Cpu, text.Cpu});
    std::printf("tiles ratio %.3f\n", tiles.Cpu / drawing.Cpu);
    std::printf("ratio %.3f\n", worst / drawing.Cpu);
    return 0;
}
