// Saving and loading a whole drawing: 100,000 shapes of mixed kinds (rectangles, ellipses,
// lines, polylines, polygons), on two layers, with names, labels and some user data.
// Ours: TDeDUV::SaveToStream into memory, and TDeDUV::LoadFromStream of those bytes into a
// second control. The peer writes the same fields of the same shapes with QDataStream into
// a QByteArray (little-endian, single-precision floats, strings as byte arrays) and reads
// them back into new shapes of the same classes through the same setters, appended to a
// second control. Each figure is the median processor time of the rounds (the two sides' rounds
// alternate) after a warm-up round.
//
// Usage: stream_bench [shapes] [rounds]. The last line printed is "ratio R" with
// R = (our save + load) / (peer save + load).
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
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

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string Text(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

void PeerWritePoints(QDataStream& out, const TArrMyPoint& pts) {
    out << static_cast<qint32>(pts.size());
    for (const TMyPoint& p : pts) out << p.x << p.y;
}

void PeerReadPoints(QDataStream& in, TArrMyPoint& pts) {
    qint32 n;
    in >> n;
    pts.resize(static_cast<size_t>(std::max(n, 0)));
    for (TMyPoint& p : pts) in >> p.x >> p.y;
}

void PeerWriteList(QDataStream& out, const TMyShapeNo& l) {
    out << static_cast<qint32>(l.size());
    for (int i : l) out << static_cast<qint32>(i);
}

void PeerReadList(QDataStream& in, TMyShapeNo& l) {
    qint32 n;
    in >> n;
    l.resize(static_cast<size_t>(std::max(n, 0)));
    for (auto& i : l) in >> i;
}

void PeerSave(QDataStream& out, TMyShape& s) {
    out << Bytes(s.ClassName()) << Bytes(s.Name()) << qint32(s.ShapeNo()) << qint32(s.Index()) << qint32(s.LayerId())
        << qint32(s.Parent());
    PeerWriteList(out, s.Children());
    PeerWriteList(out, s.LinkLines());
    PeerWritePoints(out, s.Points());
    PeerWritePoints(out, s.LinkPoints());
    out << s.InfoPos().x << s.InfoPos().y << qint32(s.Tag()) << s.Angle();
    out << qint32(s.Brush().Color()) << quint8(s.Brush().Style()) << Bytes(s.Caption()) << qint32(s.ColorBegin())
        << qint32(s.ColorEnd());
    const TFont& f = s.Font();
    out << Bytes(f.Name()) << quint8(f.Charset()) << qint32(f.Color()) << qint32(f.Height()) << qint32(f.Size())
        << quint8(f.Pitch()) << qint32(f.PixelsPerInch()) << quint8(f.Style());
    out << quint8(s.GradientStyle()) << Bytes(s.Info());
    out << qint32(s.Pen().Color()) << quint8(s.Pen().Mode()) << quint8(s.Pen().Style()) << qint32(s.Pen().Width());
    out << qint32(s.UserData().Count());
    for (const TUserDataRecord& r : s.UserData().Data()) out << Bytes(r.Name) << Bytes(r.Value);
    out << s.IsFlipHorz() << s.IsFlipVert() << s.Visible();
    if (auto* l = dynamic_cast<TMyLine*>(&s))
        out << qint32(l->ArrowAngle()) << quint8(l->ArrowLength()) << quint8(l->ArrowOffset()) << quint8(l->ArrowStyle());
}

std::unique_ptr<TMyShape> PeerLoad(QDataStream& in, TDeDUV& cad) {
    QByteArray kind, b;
    in >> kind;
    std::unique_ptr<TMyShape> s = cad.CreateShapeByClassName(Text(kind), &cad);
    qint32 i32;
    quint8 u8;
    float f;
    in >> b;
    s->SetName(Text(b));
    in >> TTestAccess::ShapeNo(*s) >> TTestAccess::Index(*s) >> TTestAccess::LayerId(*s) >> TTestAccess::Parent(*s);
    PeerReadList(in, TTestAccess::Children(*s));
    PeerReadList(in, TTestAccess::LinkLines(*s));
    PeerReadPoints(in, *s->EditPoints());
    PeerReadPoints(in, *s->EditLinkPoints());
    TMyPoint infoPos;
    in >> infoPos.x >> infoPos.y >> i32 >> f;
    s->SetInfoPos(infoPos);
    s->SetTag(i32);
    TTestAccess::Angle(*s) = f;
    in >> i32 >> u8;
    s->Brush().SetColor(i32);
    s->Brush().SetStyle(static_cast<TBrushStyle>(u8));
    in >> b;
    s->SetCaption(Text(b));
    qint32 colorBegin, colorEnd;
    in >> colorBegin >> colorEnd;
    TTestAccess::ColorBegin(*s) = colorBegin;
    TTestAccess::ColorEnd(*s) = colorEnd;
    TFont& font = s->Font();
    in >> b;
    font.SetName(Text(b));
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
    in >> b;
    s->SetInfo(Text(b));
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
    for (qint32 k = 0; k < n; ++k) {
        QByteArray name, value;
        in >> name >> value;
        s->UserData().Add(Text(name), Text(value));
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
    for (const LayerRec& r : cad.Layers()) out << qint32(r.Id) << Bytes(r.Name) << r.Visible;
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
    for (qint32 i = 0; i < layers; ++i) {
        qint32 id;
        QByteArray name;
        bool visible;
        in >> id >> name >> visible;
        same = cad.AddLayer(Text(name), visible) == id && same;
    }
    in >> next >> count;
    for (qint32 i = 0; i < count; ++i) cad.AppendShape(PeerLoad(in, cad).release(), true, false);
    return same && cad.NextShapeNo() == next;
}

// Processor time of the calling process: the machine may be shared with other work.
double Millis(const std::function<void()>& f) {
    auto now = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double t0 = now();
    f();
    return now() - t0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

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
    std::vector<double> oursSave, oursLoad, peerSave, peerLoad;
    std::int64_t ourBytes = 0, peerBytes = 0;
    for (int r = 0; r <= rounds; ++r) {
        TMemoryStream s;
        const double save = Millis([&] { source.SaveToStream(s); });
        s.SetPosition(0);
        const double load = Millis([&] { ours.LoadFromStream(s); });
        QByteArray data;
        const double psave = Millis([&] { PeerSaveDrawing(source, data); });
        // As our load replaces the drawing it holds, the peer's frees the previous one (the old
        // control with its shapes); only making the empty control is left out of the timing.
        auto fresh = std::make_unique<TDeDUV>();
        const double pload = Millis([&] {
            peer = std::move(fresh);
            peerSame = PeerLoadDrawing(data, *peer) && peerSame;
        });
        ourBytes = s.Size();
        peerBytes = data.size();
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
    // What both loads share: making the shape objects of the drawing's classes and freeing them.
    std::vector<double> making;
    for (int r = 0; r < rounds; ++r)
        making.push_back(Millis([&] {
            std::vector<std::unique_ptr<TMyShape>> shapes;
            shapes.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) shapes.push_back(ours.CreateShapeByClassName(kKinds[i % 5], &ours));
        }));
    const double os = Median(oursSave), ol = Median(oursLoad), ps = Median(peerSave), pl = Median(peerLoad);
    std::printf("shapes %d, rounds %d (median processor time)\n", count, rounds);
    std::printf("ours:       save %8.1f ms  load %8.1f ms  (%lld bytes)\n", os, ol, static_cast<long long>(ourBytes));
    std::printf("QDataStream: save %8.1f ms  load %8.1f ms  (%lld bytes)\n", ps, pl, static_cast<long long>(peerBytes));
    std::printf("making and freeing the shapes alone: %.1f ms\n", Median(making));
    std::printf("ratio %.2f\n", (os + ol) / (ps + pl));
    return 0;
}
