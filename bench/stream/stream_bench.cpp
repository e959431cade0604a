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
#include "tests/TestAccess.h"
#include "toolkit/Stream.h"

namespace {

using namespace dduv;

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

// ---------------------------------------------------------------- the peer

// Strings go out as QDataStream writes a byte array (a 32-bit length, then the bytes),
// straight from the std::string and back into one, with no QByteArray in between.
void PeerWriteString(QDataStream& out, const std::string& s) { out.writeBytes(s.data(), static_cast<uint>(s.size())); }

// Reads a string written by PeerWriteString into s, reusing its storage; a length beyond the
// bytes left (or a null array) reads as empty and fails the stream.
void PeerReadString(QDataStream& in, std::string& s) {
    quint32 n = 0;
    in >> n;
    if (n == 0xFFFFFFFFu || n > static_cast<quint64>(in.device()->bytesAvailable())) {
        s.clear();
        if (n != 0xFFFFFFFFu) in.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    s.resize(n);
    in.readRawData(s.data(), static_cast<int>(n));
}

// Arrays of points and of list positions are plain 32-bit values, which QDataStream writes
// little-endian one by one; on a little-endian machine their memory is those very bytes,
// so the whole array goes out and comes back in one piece.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "arrays are copied as the stream's little-endian bytes");
static_assert(sizeof(TMyPoint) == 2 * sizeof(float));

template <typename T>
void PeerWriteArray(QDataStream& out, const std::vector<T>& v) {
    out << static_cast<qint32>(v.size());
    out.writeRawData(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size() * sizeof(T)));
}

template <typename T>
void PeerReadArray(QDataStream& in, std::vector<T>& v) {
    qint32 n = 0;
    in >> n;
    const qint64 bytes = static_cast<qint64>(std::max(n, 0)) * static_cast<qint64>(sizeof(T));
    if (bytes > in.device()->bytesAvailable()) {
        v.clear();
        in.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    v.resize(static_cast<size_t>(std::max(n, 0)));
    in.readRawData(reinterpret_cast<char*>(v.data()), static_cast<int>(bytes));
}

void PeerSave(QDataStream& out, TMyShape& s) {
    PeerWriteString(out, s.ClassName());
    PeerWriteString(out, s.Name());
    out << qint32(s.ShapeNo()) << qint32(s.Index()) << qint32(s.LayerId()) << qint32(s.Parent());
    PeerWriteArray(out, s.Children());
    PeerWriteArray(out, s.LinkLines());
    PeerWriteArray(out, s.Points());
    PeerWriteArray(out, s.LinkPoints());
    out << s.InfoPos().x << s.InfoPos().y << qint32(s.Tag()) << s.Angle();
    out << qint32(s.Brush().Color()) << quint8(s.Brush().Style());
    PeerWriteString(out, s.Caption());
    out << qint32(s.ColorBegin()) << qint32(s.ColorEnd());
    const TFont& f = s.Font();
    PeerWriteString(out, f.Name());
    out << quint8(f.Charset()) << qint32(f.Color()) << qint32(f.Height()) << qint32(f.Size()) << quint8(f.Pitch())
        << qint32(f.PixelsPerInch()) << quint8(f.Style());
    out << quint8(s.GradientStyle());
    PeerWriteString(out, s.Info());
    out << qint32(s.Pen().Color()) << quint8(s.Pen().Mode()) << quint8(s.Pen().Style()) << qint32(s.Pen().Width());
    out << qint32(s.UserData().Count());
    for (const TUserDataRecord& r : s.UserData().Data()) {
        PeerWriteString(out, r.Name);
        PeerWriteString(out, r.Value);
    }
    out << s.IsFlipHorz() << s.IsFlipVert() << s.Visible();
    if (auto* l = dynamic_cast<TMyLine*>(&s))
        out << qint32(l->ArrowAngle()) << quint8(l->ArrowLength()) << quint8(l->ArrowOffset())
            << quint8(l->ArrowStyle());
}

// Text is the one string buffer the whole load reads through.
std::unique_ptr<TMyShape> PeerLoad(QDataStream& in, TDeDUV& cad, std::string& Text) {
    PeerReadString(in, Text);
    std::unique_ptr<TMyShape> s = cad.CreateShapeByClassName(Text, &cad);
    if (!s) return nullptr;
    qint32 i32;
    quint8 u8;
    float f;
    PeerReadString(in, Text);
    s->SetName(Text);
    in >> TTestAccess::ShapeNo(*s) >> TTestAccess::Index(*s) >> TTestAccess::LayerId(*s) >> TTestAccess::Parent(*s);
    PeerReadArray(in, TTestAccess::Children(*s));
    PeerReadArray(in, TTestAccess::LinkLines(*s));
    PeerReadArray(in, *s->EditPoints());
    PeerReadArray(in, *s->EditLinkPoints());
    TMyPoint infoPos;
    in >> infoPos.x >> infoPos.y >> i32 >> f;
    s->SetInfoPos(infoPos);
    s->SetTag(i32);
    TTestAccess::Angle(*s) = f;
    in >> i32 >> u8;
    s->Brush().SetColor(i32);
    s->Brush().SetStyle(static_cast<TBrushStyle>(u8));
    PeerReadString(in, Text);
    s->SetCaption(Text);
    qint32 colorBegin, colorEnd;
    in >> colorBegin >> colorEnd;
    TTestAccess::ColorBegin(*s) = colorBegin;
    TTestAccess::ColorEnd(*s) = colorEnd;
    TFont& font = s->Font();
    PeerReadString(in, Text);
    font.SetName(Text);
    in >> u8;
    font.SetCharset(u8);
    in >> i32;
    font.SetColor(i32);
    in >> i32;
    font.SetHeight(i32);
    in >> i32;
    font.SetSize(i32);
    in >> u8;
    font.SetPitch(static_cast<TFontPitch>(u8));
    in >> i32;
    font.SetPixelsPerInch(i32);
    in >> u8;
    font.SetStyle(u8);
    in >> u8;
    TTestAccess::GradientStyle(*s) = static_cast<TGradientStyle>(u8);
    s->UpdateGradientBitmap();
    PeerReadString(in, Text);
    s->SetInfo(Text);
    in >> i32;
    s->Pen().SetColor(i32);
    in >> u8;
    s->Pen().SetMode(static_cast<TPenMode>(u8));
    in >> u8;
    s->Pen().SetStyle(static_cast<TPenStyle>(u8));
    in >> i32;
    s->Pen().SetWidth(i32);
    qint32 n;
    in >> n;
    std::string value;
    for (qint32 k = 0; k < n; ++k) {
        PeerReadString(in, Text);
        PeerReadString(in, value);
        s->UserData().Add(Text, value);
    }
    bool flipHorz, flipVert, visible;
    in >> flipHorz >> flipVert >> visible;
    TTestAccess::IsFlipHorz(*s) = flipHorz;
    TTestAccess::IsFlipVert(*s) = flipVert;
    s->SetVisible(visible);
    if (auto* l = dynamic_cast<TMyLine*>(s.get())) {
        quint8 length, offset;
        in >> i32 >> length >> offset >> u8;
        l->SetArrowAngle(i32);
        l->SetArrowLength(length);
        l->SetArrowOffset(offset);
        l->SetArrowStyle(static_cast<TArrowStyle>(u8));
    }
    return s;
}

void PeerSaveDrawing(TDeDUV& cad, QByteArray& data) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(cad.LayerCount());
    for (const LayerRec& r : cad.Layers()) {
        out << qint32(r.Id);
        PeerWriteString(out, r.Name);
        out << r.Visible;
    }
    out << qint32(cad.NextShapeNo()) << qint32(cad.ShapeCount());
    for (int i = 0; i < cad.ShapeCount(); ++i) PeerSave(out, *cad.ShapeAt(i));
}

// Into a new control (made outside the timing): its own layer makes way for the drawing's,
// which come back with the same ids because they were made in order from 0, and each shape
// is appended on its own layer, using up the next number as the drawing did.
bool PeerLoadDrawing(const QByteArray& data, TDeDUV& cad) {
    QDataStream in(data);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    qint32 layers, next, count;
    in >> layers;
    cad.DeleteAllLayers();
    bool same = true;
    std::string text;
    for (qint32 i = 0; i < layers; ++i) {
        qint32 id;
        bool visible;
        in >> id;
        PeerReadString(in, text);
        in >> visible;
        same = cad.AddLayer(text, visible) == id && same;
    }
    in >> next >> count;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        std::unique_ptr<TMyShape> s = PeerLoad(in, cad, text);
        if (!s || !cad.AppendShape(s.get(), true, false)) return false;
        s.release();
    }
    return same && in.status() == QDataStream::Ok && cad.NextShapeNo() == next;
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
