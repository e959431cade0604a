// What several benchmarks share: the seeded drawing of polygons and lines they measure, and
// the process's resident memory.
#pragma once

#include <QCoreApplication>
#include <unistd.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cad/MyTypes.h"
#include "toolkit/Types.h"

namespace dduv::bench {

struct DrawnShape {
    bool Polygon = false;
    std::vector<TMyPoint> Points;   // a polygon's corners, without the closing copy
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor BrushColor = clWhite;
};

// Half polygons of three to six corners, half lines, each within a box of at most 60 pixels
// around a centre between (Left, Top) and (Right, Bottom), with random colours and pens of
// width 1 (mostly) or 2. The same Count and area give the same drawing.
inline std::vector<DrawnShape> MakeDrawing(int Count, int Left, int Top, int Right, int Bottom) {
    std::mt19937 rng(20261215);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colour = [&] { return static_cast<TColor>(uni(0, 0xFFFFFF)); };
    std::vector<DrawnShape> shapes(static_cast<size_t>(Count));
    for (DrawnShape& s : shapes) {
        s.Polygon = uni(0, 1) == 0;
        const float cx = static_cast<float>(uni(Left, Right)), cy = static_cast<float>(uni(Top, Bottom));
        const int corners = s.Polygon ? uni(3, 6) : 2;
        for (int i = 0; i < corners; ++i)
            s.Points.push_back({cx + static_cast<float>(uni(-30, 30)), cy + static_cast<float>(uni(-30, 30))});
        s.PenColor = colour();
        s.PenWidth = uni(0, 3) == 0 ? 2 : 1;
        s.BrushColor = colour();
    }
    return shapes;
}

// Resident size of the process in bytes.
inline long long ResidentBytes() {
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Runs this program again as "--memory Side Count" and reads the one figure it prints, so
// that each side's memory is measured in a process of its own; -1 when that fails. Its own
// start-up notes go nowhere.
inline double MeasureMemory(const std::string& Side, int Count) {
    const std::string command = "'" + QCoreApplication::applicationFilePath().toStdString() + "' --memory " + Side +
                                " " + std::to_string(Count) + " 2>/dev/null";
    double bytes = -1;
    if (FILE* f = popen(command.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &bytes) != 1) bytes = -1;
        pclose(f);
    }
    return bytes;
}

}  // namespace dduv::bench
