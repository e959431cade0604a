// Saving and loading a whole drawing: 100,000 shapes of mixed kinds (rectangles, ellipses,
// lines, polylines, polygons), on two layers, with names, labels and some user data.
// Ours: TDeDUV::SaveToStream into memory, and TDeDUV::LoadFromStream of those bytes into a
// second control. The peer writes the same fields of the same shapes with QDataStream into
// a QByteArray (little-endian, single-precision floats, strings as byte arrays) and reads
// them back into new shapes of the same classes through the same setters, appended to a
// second control. The peer is written as a Qt program would write it for speed: strings go
// straight between std::string and the stream, arrays of points and list positions in one
// piece (both byte for byte what QDataStream writes for them). Each side's loaded drawing,
// saved again, gives the bytes it loaded. Each figure is the median processor time of the
// rounds (the two sides' rounds alternate) after a warm-up round; wall times are printed too.
//
// Usage: stream_bench [shapes] [rounds]. The last line printed is "ratio R" with
// R = (our save + load) / (peer save + load).
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyLine.h"
#include "bench/stream/StreamPeer.h"
#include "tests/TestAccess.h"
#include "toolkit/Stream.h"

namespace {

using namespace dduv;
using namespace dduv::bench;

const char* const kKinds[] = {"TMyRectangle", "TMyEllipse", "TMyLine", "TMyPolyLine", "TMyPolygon"};

void BuildDrawing(TDeDUV& cad, int Count) {
    std::mt19937 rng(20261215);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    cad.AddLayer("Second", true);
    for (int i = 0; i < Count; ++i) {
        const char* kind = kKinds[i % 5];
        std::unique_ptr<TMyShape> s = cad.CreateShapeByClassName(kind, &cad);
        const float x = static_cast<float>(uni(0, 1800)), y = static_cast<float>(uni(0, 1000));
        const int corners = i % 5 < 2 ? 4 : i % 5 == 2 ? 2 : uni(3, 6);
        for (int k = 0; k < corners; ++k)
            s->EditPoints()->push_back({x + static_cast<float>(uni(0, 80)), y + static_cast<float>(uni(0, 80))});
        if (i % 5 == 4) s->EditPoints()->push_back(s->EditPoints()[0]);
        s->SetName("Shape" + std::to_string(i));
        if (i % 4 == 0) s->SetInfo("label " + std::to_string(i));
        if (i % 10 == 0) s->UserData().Add("owner", "bench");
        s->Pen().SetColor(static_cast<TColor>(uni(0, 0xFFFFFF)));
        s->Brush().SetColor(static_cast<TColor>(uni(0, 0xFFFFFF)));
        s->SetInfoPos({x, y + 90});
        cad.AppendShape(s.release(), false, false);
        if (i == Count / 2) cad.AddLayer("Third", true);
    }
}

// Processor time of the calling process and wall time of f, in milliseconds: the machine
// may be shared with other work, which the processor time leaves out.
struct Times {
    double Cpu = 0, Wall = 0;
};

Times Millis(const std::function<void()>& f) {
    auto now = [](clockid_t clock) {
        timespec t;
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double c0 = now(CLOCK_PROCESS_CPUTIME_ID), w0 = now(CLOCK_MONOTONIC);
    f();
    return {now(CLOCK_PROCESS_CPUTIME_ID) - c0, now(CLOCK_MONOTONIC) - w0};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Medians of the processor and of the wall times.
Times Median(const std::vector<Times>& v) {
    std::vector<double> cpu, wall;
    for (const Times& t : v) {
        cpu.push_back(t.Cpu);
        wall.push_back(t.Wall);
    }
    return {Median(cpu), Median(wall)};
}

}   // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    TDeDUV source;
    BuildDrawing(source, count);
    TDeDUV ours;
    std::unique_ptr<TDeDUV> peer;
    bool peerSame = true;
    std::vector<Times> oursSave, oursLoad, peerSave, peerLoad;
    std::int64_t ourBytes = 0, peerBytes = 0;
    QByteArray peerBytesSaved;
    for (int r = 0; r <= rounds; ++r) {
        TMemoryStream s;
        const Times save = Millis([&] { source.SaveToStream(s); });
        s.SetPosition(0);
        const Times load = Millis([&] { ours.LoadFromStream(s); });
        QByteArray data;
        const Times psave = Millis([&] { PeerSaveDrawing(source, data); });
        // As our load replaces the drawing it holds, the peer's frees the previous one (the old
        // control with its shapes); only making the empty control is left out of the timing.
        auto fresh = std::make_unique<TDeDUV>();
        const Times pload = Millis([&] {
            peer = std::move(fresh);
            peerSame = PeerLoadDrawing(data, *peer) && peerSame;
        });
        ourBytes = s.Size();
        peerBytes = data.size();
        peerBytesSaved = data;
        if (r == 0) continue;   // warm-up
        oursSave.push_back(save);
        oursLoad.push_back(load);
        peerSave.push_back(psave);
        peerLoad.push_back(pload);
    }
    if (!peerSame) {
        std::fprintf(stderr, "the peer's layers or next shape number differ after loading\n");
        return 1;
    }
    if (ours.ShapeCount() != count || peer->ShapeCount() != count) {
        std::fprintf(stderr, "shape counts differ after loading\n");
        return 1;
    }
    // Each side loads what it saved: saving the loaded drawing again gives the same bytes.
    {
        TMemoryStream first, again;
        source.SaveToStream(first);
        ours.SaveToStream(again);
        QByteArray peerAgain;
        PeerSaveDrawing(*peer, peerAgain);
        const bool oursSame =
            first.Size() == again.Size() && std::equal(first.Memory(), first.Memory() + first.Size(), again.Memory());
        const bool peerSameBytes = peerAgain == peerBytesSaved;
        std::printf("saved again after loading: ours %s, peer %s\n", oursSame ? "the same bytes" : "DIFFERENT bytes",
                    peerSameBytes ? "the same bytes" : "DIFFERENT bytes");
        if (!peerSameBytes) return 1;
    }
    // What both loads share: making the shape objects of the drawing's classes and freeing them.
    std::vector<double> making;
    for (int r = 0; r < rounds; ++r)
        making.push_back(Millis([&] {
                             std::vector<std::unique_ptr<TMyShape>> shapes;
                             shapes.reserve(static_cast<size_t>(count));
                             for (int i = 0; i < count; ++i)
                                 shapes.push_back(ours.CreateShapeByClassName(kKinds[i % 5], &ours));
                         }).Cpu);
    const Times os = Median(oursSave), ol = Median(oursLoad), ps = Median(peerSave), pl = Median(peerLoad);
    std::printf("shapes %d, rounds %d (median processor time, wall time in brackets)\n", count, rounds);
    std::printf("ours:        save %8.1f (%8.1f) ms  load %8.1f (%8.1f) ms  (%lld bytes)\n", os.Cpu, os.Wall, ol.Cpu,
                ol.Wall, static_cast<long long>(ourBytes));
    std::printf("QDataStream: save %8.1f (%8.1f) ms  load %8.1f (%8.1f) ms  (%lld bytes)\n", ps.Cpu, ps.Wall, pl.Cpu,
                pl.Wall, static_cast<long long>(peerBytes));
    std::printf("making and freeing the shapes alone: %.1f ms\n", Median(making));
    std::printf("wall-time ratio %.2f\n", (os.Wall + ol.Wall) / (ps.Wall + pl.Wall));
    std::printf("ratio %.2f\n", (os.Cpu + ol.Cpu) / (ps.Cpu + pl.Cpu));
    return 0;
}
