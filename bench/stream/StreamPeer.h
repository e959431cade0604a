// The fair QDataStream peer of the stream benchmarks: the same fields of the same shapes written
// with QDataStream into a QByteArray (little-endian, single-precision floats, strings as byte
// arrays) and read back into new shapes of the same classes through the same setters, appended
// to a control. It is written as a Qt program would write it for speed: strings go straight
// between std::string and the stream, arrays of points and list positions in one piece (both
// byte for byte what QDataStream writes for them).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyLine.h"
#include "tests/TestAccess.h"

namespace dduv::bench {

// Strings go out as QDataStream writes a byte array (a 32-bit length, then the bytes),
// straight from the std::string and back into one, with no QByteArray in between.
inline void PeerWriteString(QDataStream& out, const std::string& s) { out.writeBytes(s.data(), static_cast<uint>(s.size())); }

// Reads a string written by PeerWriteString into s, reusing its storage; a length beyond the
// bytes left (or a null array) reads as empty and fails the stream.
inline void PeerReadString(QDataStream& in, std::string& s) {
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
inline void PeerWriteArray(QDataStream& out, const std::vector<T>& v) {
    out << static_cast<qint32>(v.size());
    out.writeRawData(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size() * sizeof(T)));
}

template <typename T>
inline void PeerReadArray(QDataStream& in, std::vector<T>& v) {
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

inline void PeerSave(QDataStream& out, TMyShape& s) {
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
inline std::unique_ptr<TMyShape> PeerLoad(QDataStream& in, TDeDUV& cad, std::string& Text) {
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

inline void PeerSaveDrawing(TDeDUV& cad, QByteArray& data) {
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
inline bool PeerLoadDrawing(const QByteArray& data, TDeDUV& cad) {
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

}  // namespace dduv::bench
