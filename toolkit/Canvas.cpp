// The canvas: one QPainter kept open on the bitmap's image, antialiasing off, with the
// pen, brush, font, pen mode, clip and transform applied only when they differ from what
// the painter already holds (this is the paint path of every shape).
//
// Pixel conventions (Qt's aliased ones). A pixel (x, y) is the unit square right and below
// the point (x, y). Fills take the pixels whose centre lies inside, so a rectangle or
// polygon with corners (10, 10) and (20, 20) covers pixels 10..19; a wide pen is filled the
// same way around its line, and a one-pixel pen runs along the pixels right and below it.
// Lines of the canvas's one-pixel pen are set by the canvas itself, so that the end pixel
// is left out whichever way a line runs.
//
// Paths are kept as the vertex list GDI hands back (move, line, Bezier, close flags) and
// turned into a QPainterPath only to stroke or fill them.
#include "Canvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>

#include "Bitmap.h"
#include "Raster_p.h"
#include "Rounding.h"
#include "SysUtils.h"

namespace dduv {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Pixel size of a font whose height is 0 (the font mapper's default).
constexpr int DefaultFontPixelSize = 12;
// Heights from outside (a stream carries any Int32) are held to this many pixels: a glyph
// taller than the largest bitmap can never be seen whole.
constexpr int MaxFontPixelSize = MaxBitmapSide;
constexpr const char* FallbackFontFamily = "DejaVu Sans";
// Largest distance between a flattened Bezier and its polyline, in pixels.
constexpr double FlattenTolerance = 0.25;

QPainter::CompositionMode RasterOpOf(TPenMode Mode) {
    switch (Mode) {
        case pmBlack: return QPainter::RasterOp_ClearDestination;
        case pmWhite: return QPainter::RasterOp_SetDestination;
        case pmNot: return QPainter::RasterOp_NotDestination;
        case pmNotCopy: return QPainter::RasterOp_NotSource;
        case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
        case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
        case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
        case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
        case pmMerge: return QPainter::RasterOp_SourceOrDestination;
        case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
        case pmMask: return QPainter::RasterOp_SourceAndDestination;
        case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
        case pmXor: return QPainter::RasterOp_SourceXorDestination;
        case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
        case pmNop:
        case pmCopy: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

Qt::PenStyle QtPenStyleOf(TPenStyle Style) {
    switch (Style) {
        case psDash: return Qt::DashLine;
        case psDot: return Qt::DotLine;
        case psDashDot: return Qt::DashDotLine;
        case psDashDotDot: return Qt::DashDotDotLine;
        case psClear: return Qt::NoPen;
        case psSolid:
        case psInsideFrame: break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyleOf(TBrushStyle Style) {
    switch (Style) {
        case bsClear: return Qt::NoBrush;
        case bsHorizontal: return Qt::HorPattern;
        case bsVertical: return Qt::VerPattern;
        case bsFDiagonal: return Qt::FDiagPattern;
        case bsBDiagonal: return Qt::BDiagPattern;
        case bsCross: return Qt::CrossPattern;
        case bsDiagCross: return Qt::DiagCrossPattern;
        case bsSolid: break;
    }
    return Qt::SolidPattern;
}

// Faces this machine lacks are drawn in the fallback face; the answer is remembered per name.
QString FamilyFor(const std::string& Name) {
    static std::map<std::string, QString> known;
    auto it = known.find(Name);
    if (it != known.end()) return it->second;
    const QString wanted = QString::fromStdString(Name);
    const QString family = !wanted.isEmpty() && QFontDatabase::hasFamily(wanted) ? wanted : QString(FallbackFontFamily);
    known.emplace(Name, family);
    return family;
}

// A figure of the canvas's shape operations: the box of Rectangle, Ellipse and the arcs,
// which leaves the right and bottom edges out.
struct Box {
    int Left, Top, Right, Bottom;
    int Width() const { return SaturatedSub(Right, Left); }
    int Height() const { return SaturatedSub(Bottom, Top); }
};

Box NormalBox(int X1, int Y1, int X2, int Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// The outline rectangle of a box for a pen of width W: along the box's outer pixels, or
// W / 2 further in for an inside-frame pen, whose stroke then ends at the box's edges.
QRectF OutlineRect(const Box& B, int W, bool InsideFrame) {
    const int inset = InsideFrame ? W / 2 : 0;
    const int shrink = InsideFrame ? W : 1;
    return QRectF(static_cast<double>(B.Left) + inset, static_cast<double>(B.Top) + inset,
                  std::max(0, B.Width() - shrink), std::max(0, B.Height() - shrink));
}

// The ellipse's parametric angle, in degrees, of the point where the ray from the centre
// towards (X, Y) meets it (Qt's arcs are measured that way, counter-clockwise on screen).
double ArcAngle(const QRectF& R, int X, int Y) {
    const double rx = R.width() / 2, ry = R.height() / 2;
    const double dx = X - R.center().x(), dy = R.center().y() - Y;
    if (rx <= 0 || ry <= 0) return std::atan2(dy, dx) * 180 / Pi;
    return std::atan2(dy / ry, dx / rx) * 180 / Pi;
}

enum class ArcKind { Arc, Chord, Pie };

QPainterPath ArcPath(const QRectF& R, int X3, int Y3, int X4, int Y4, ArcKind Kind) {
    const double start = ArcAngle(R, X3, Y3);
    double sweep = ArcAngle(R, X4, Y4) - start;
    while (sweep <= 0) sweep += 360;   // equal radials give the whole ellipse
    QPainterPath path;
    if (Kind == ArcKind::Pie)
        path.moveTo(R.center());
    else
        path.arcMoveTo(R, start);
    path.arcTo(R, start, sweep);
    if (Kind != ArcKind::Arc) path.closeSubpath();
    return path;
}

QPointF CubicPoint(const QPointF& P0, const QPointF& P1, const QPointF& P2, const QPointF& P3, double T) {
    const double u = 1 - T;
    return u * u * u * P0 + 3 * u * u * T * P1 + 3 * u * T * T * P2 + T * T * T * P3;
}

// Enough segments that the polyline stays within FlattenTolerance of the curve: uniform
// steps keep the error below 3/4 of the largest second difference over the squared count.
int CubicSegments(const QPointF& P0, const QPointF& P1, const QPointF& P2, const QPointF& P3) {
    const QPointF d1 = P0 - 2 * P1 + P2, d2 = P1 - 2 * P2 + P3;
    const double d = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const double n = std::ceil(std::sqrt(0.75 * d / FlattenTolerance));
    return static_cast<int>(std::clamp(n, 1.0, 1000.0));
}

// A 32-bit picture of B in which the pixels of its transparent colour are see-through.
QImage MaskedImage(const TBitmap& B) {
    QImage image = B.Image().convertToFormat(QImage::Format_ARGB32);
    const TColor key = ColorToRGB(B.TransparentColor());
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = (line[x] & 0xFFFFFF) == keyRgb ? 0 : (line[x] | 0xFF000000);
    }
    return image;
}

// Dash patterns of one-pixel lines in pixels, on and off in turn, as Qt's dashed pens use them.
struct DashPattern {
    int Lengths[6];
    int Count;   // 0: solid
    int Period;
    bool On(int Phase) const {
        if (Count == 0) return true;
        int p = Phase % Period;
        for (int i = 0; i < Count; ++i) {
            if (p < Lengths[i]) return (i & 1) == 0;
            p -= Lengths[i];
        }
        return true;
    }
};

const DashPattern& DashPatternOf(TPenStyle Style) {
    static const DashPattern solid{{0}, 0, 1};
    static const DashPattern dash{{4, 2}, 2, 6};
    static const DashPattern dot{{1, 2}, 2, 3};
    static const DashPattern dashDot{{4, 2, 1, 2}, 4, 9};
    static const DashPattern dashDotDot{{4, 2, 1, 2, 1, 2}, 6, 12};
    switch (Style) {
        case psDash: return dash;
        case psDot: return dot;
        case psDashDot: return dashDot;
        case psDashDotDot: return dashDotDot;
        default: return solid;
    }
}

struct PenKey {
    bool Geometric = false;
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1;
    TPenEndCap EndCap = pecFlat;
    TPenJoin Join = pjMiter;
    friend bool operator==(const PenKey&, const PenKey&) = default;
};

struct BrushKey {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
    const TBitmap* Bitmap = nullptr;
    friend bool operator==(const BrushKey&, const BrushKey&) = default;
};

struct FontKey {
    std::string Name;
    int Height = 0;
    TFontStyles Style = 0;
    int Weight = 0;
    TFontQuality Quality = fqDefault;
    TFontPitch Pitch = fpDefault;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};


}  // namespace

struct TCanvas::Impl {
    explicit Impl(TCanvas& C) : Owner(C), Painter(OwnPainter) {}

    TCanvas& Owner;
    QPainter OwnPainter;
    QPainter& Painter;

    // What the open painter holds; forgotten whenever it is opened or handed out.
    bool StateKnown = false;
    bool PenSet = false;            // false: NoPen; true: the pen of AppliedPen
    PenKey AppliedPen;
    bool BrushSet = false;          // false: NoBrush; true: the brush of AppliedBrush
    BrushKey AppliedBrush;
    bool FontApplied = false;
    QPainter::CompositionMode AppliedMode = QPainter::CompositionMode_SourceOver;
    bool TransformIdentity = false;
    bool Antialiased = false;

    // Qt objects made from the canvas settings, rebuilt when the settings change.
    bool PenBuilt = false;
    PenKey BuiltPenKey;
    QPen BuiltPen;
    bool BrushBuilt = false;
    BrushKey BuiltBrushKey;
    QBrush BuiltBrush;
    bool SolidBrushBuilt = false;
    TColor SolidBrushColour = clBlack;
    QBrush SolidBrush;
    bool FontBuilt = false;
    FontKey BuiltFontKey;
    QFont BuiltFont;
    std::optional<QFontMetrics> Metrics;

    std::optional<TGeometricPen> GeometricPen;

    bool HasClipRect = false;
    TRect Clip{};
    bool HasUsedRect = false;
    QRect Used;
    std::optional<TRegion> ClipRegion;
    TPoint ClipRegionOrigin{0, 0};   // the canvas's origin when the region was selected

    // The clip region's pixels within Bounds, on the target.
    QRegion ClipRegionWithin(const QRect& Bounds) const {
        const QPoint o(ClipRegionOrigin.X, ClipRegionOrigin.Y);
        if (o.isNull()) return ClipRegion->RegionWithin(Bounds);
        return ClipRegion->RegionWithin(Bounds.translated(o)).translated(-o);
    }

    // The path as GDI reads it back; FigureStart is the index of the open figure's first
    // vertex, -1 when the next line starts a new figure at the pen position.
    bool Building = false;
    std::vector<QPointF> PathPoints;
    std::vector<unsigned char> PathTypes;
    int FigureStart = -1;

    // Scratch buffers reused between calls.
    std::vector<QPoint> Points;
    QRectF PointsBounds() const {
        if (Points.empty()) return {};
        int l = Points[0].x(), r = l, t = Points[0].y(), b = t;
        for (const QPoint& p : Points) {
            l = std::min(l, p.x()); r = std::max(r, p.x());
            t = std::min(t, p.y()); b = std::max(b, p.y());
        }
        return QRectF(QPointF(l, t), QPointF(r, b));
    }
    std::vector<TPoint> Shifted;   // canvas points moved onto the target
    std::vector<QRect> Runs;
    std::vector<QRect> Rects;      // of a region being filled
    QPainterPath Scratch;

    // ---- painter state ----

    bool Begin() {
        if (!Painter.isActive()) {
            if (Owner.FTarget) {
                QImage& image = *Owner.FTarget->FImage;
                if (image.isNull() || !Painter.begin(&image)) return false;
            } else if (!Painter.begin(Owner.FDevice)) {
                return false;
            }
            StateKnown = false;
        }
        if (!StateKnown) ResetState();
        return true;
    }

    // Puts the painter into a known state and forgets what was applied.
    void ResetState() {
        Painter.setRenderHint(QPainter::Antialiasing, false);
        Antialiased = false;
        Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Hatches are laid in device pixels unless told otherwise: on a bitmap with several
        // pixels to each canvas unit they are scaled with it, to keep their look.
        Painter.setRenderHint(QPainter::NonCosmeticBrushPatterns, DenseBitmap());
        Painter.setRenderHint(QPainter::TextAntialiasing, true);
        Painter.setBackgroundMode(Qt::TransparentMode);
        Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        AppliedMode = QPainter::CompositionMode_SourceOver;
        Painter.setPen(Qt::NoPen);
        PenSet = false;
        Painter.setBrush(Qt::NoBrush);
        BrushSet = false;
        FontApplied = false;
        Painter.setTransform(BaseTransform());
        TransformIdentity = true;
        StateKnown = true;
        ApplyClip();
    }

    void End() {
        if (Painter.isActive()) Painter.end();
        StateKnown = false;
    }

    // Only bitmaps have raster operations and plain source copies; other devices draw over.
    void UseMode(QPainter::CompositionMode Mode) {
        if (!Owner.FTarget) Mode = QPainter::CompositionMode_SourceOver;
        if (Mode == AppliedMode) return;
        Painter.setCompositionMode(Mode);
        AppliedMode = Mode;
    }

    void UseAntialiasing(bool On) {
        if (On == Antialiased) return;
        Painter.setRenderHint(QPainter::Antialiasing, On);
        Antialiased = On;
    }

    // A bitmap at a device pixel ratio other than 1: strokes are placed as on a plain one.
    // An image device with its own ratio counts the same (a layer made to match such a bitmap).
    bool DenseBitmap() const {
        if (Owner.FTarget) return Owner.FTarget->FImage->devicePixelRatio() != 1.0;
        return Owner.FDevice && Owner.FDevice->devType() == QInternal::Image &&
               static_cast<const QImage*>(Owner.FDevice)->devicePixelRatio() != 1.0;
    }

    // Canvas units to device pixels.
    QTransform BaseTransform() const { return QTransform::fromScale(Owner.FScale, Owner.FScale); }

    // Whether canvas units are the target's own pixels: only then are lines set and regions
    // filled pixel by pixel.
    // A bitmap at a device pixel ratio other than 1 has more pixels than canvas units.
    bool PixelExact() const {
        return Owner.FTarget && Owner.FScale == 1.0 && Owner.FTarget->FImage->devicePixelRatio() == 1.0;
    }

    // Everything but text draws in canvas units, unrotated.
    void UseIdentity() {
        if (TransformIdentity) return;
        Painter.setTransform(BaseTransform());
        TransformIdentity = true;
    }

    // ---- pen ----

    PenKey CurrentPenKey() const {
        PenKey k;
        if (GeometricPen) {
            k.Geometric = true;
            k.Color = GeometricPen->Color;
            k.Style = GeometricPen->Style;
            k.Width = std::max(1, GeometricPen->Width);
            k.EndCap = GeometricPen->EndCap;
            k.Join = GeometricPen->Join;
        } else {
            // Wide cosmetic pens have round ends and joins; thin ones leave the end pixel out.
            const TPen& p = Owner.FPen;
            k.Color = p.Color();
            k.Style = p.Style();
            k.Width = std::max(1, p.Width());
            k.EndCap = k.Width > 1 ? pecRound : pecFlat;
            k.Join = k.Width > 1 ? pjRound : pjMiter;
        }
        return k;
    }

    const QPen& PenFor(const PenKey& k) {
        if (PenBuilt && k == BuiltPenKey) return BuiltPen;
        // Made whole in one go: every shape of its own colour builds a pen here.
        BuiltPen = QPen(QBrush(QtColorOf(k.Color)), k.Width, QtPenStyleOf(k.Style),
                        k.EndCap == pecRound ? Qt::RoundCap : k.EndCap == pecSquare ? Qt::SquareCap : Qt::FlatCap,
                        k.Join == pjRound ? Qt::RoundJoin : k.Join == pjBevel ? Qt::BevelJoin : Qt::MiterJoin);
        BuiltPenKey = k;
        PenBuilt = true;
        return BuiltPen;
    }

    void UsePen(const PenKey& k) {
        if (PenSet && AppliedPen == k) return;
        Painter.setPen(PenFor(k));
        AppliedPen = k;
        PenSet = true;
    }

    void UseNoPen() {
        if (!PenSet) return;
        Painter.setPen(Qt::NoPen);
        PenSet = false;
    }

    // ---- brush ----

    BrushKey CurrentBrushKey() const {
        const TBrush& b = Owner.FBrush;
        return {b.Style(), b.Color(), b.Bitmap()};
    }

    bool BrushVisible() const { return Owner.FBrush.Bitmap() || Owner.FBrush.Style() != bsClear; }

    const QBrush& CurrentBrush() {
        const BrushKey k = CurrentBrushKey();
        if (BrushBuilt && k == BuiltBrushKey) return BuiltBrush;
        if (k.Bitmap && !k.Bitmap->Empty())
            BuiltBrush = QBrush(k.Bitmap->Image());
        else
            BuiltBrush = QBrush(QtColorOf(k.Color), QtBrushStyleOf(k.Style));
        BuiltBrushKey = k;
        BrushBuilt = true;
        return BuiltBrush;
    }

    void UseBrush() {
        const QBrush& brush = CurrentBrush();
        if (BrushSet && AppliedBrush == BuiltBrushKey) return;
        Painter.setBrush(brush);
        AppliedBrush = BuiltBrushKey;
        BrushSet = true;
    }

    void UseNoBrush() {
        if (!BrushSet) return;
        Painter.setBrush(Qt::NoBrush);
        BrushSet = false;
    }

    // A solid brush of colour C (one-pixel lines are filled as runs of pixels).
    void UseSolidBrush(TColor C) {
        const BrushKey k{bsSolid, C, nullptr};
        if (BrushSet && AppliedBrush == k) return;
        if (!SolidBrushBuilt || SolidBrushColour != C) {
            SolidBrush = QBrush(QtColorOf(C));
            SolidBrushColour = C;
            SolidBrushBuilt = true;
        }
        Painter.setBrush(SolidBrush);
        AppliedBrush = k;
        BrushSet = true;
    }

    // ---- font ----

    const QFont& CurrentFont() {
        const TFont& f = Owner.FFont;
        FontKey k{f.Name(), f.Height(), f.Style(), f.Weight(), f.Quality(), f.Pitch()};
        if (FontBuilt && k == BuiltFontKey) return BuiltFont;
        QFont font(FamilyFor(k.Name));
        if (k.Height < 0) {
            // Negated in 64 bits: the most negative height has no positive int.
            font.setPixelSize(static_cast<int>(std::min<long long>(-static_cast<long long>(k.Height), MaxFontPixelSize)));
        } else if (k.Height > 0) {
            // A positive height is the cell (ascent plus descent); scale the em to fit it.
            font.setPixelSize(100);
            const QFontMetricsF m(font);
            const double cell = m.ascent() + m.descent();
            font.setPixelSize(std::clamp(RoundToInt(k.Height * 100.0L / (cell > 0 ? cell : 100.0)), 1, MaxFontPixelSize));
        } else {
            font.setPixelSize(DefaultFontPixelSize);
        }
        // Desktop interface faces mostly come in regular and bold only, and a measuring font
        // asks for weight 1: everything light is drawn and measured in the regular face.
        const bool bold = k.Weight != 0 ? k.Weight >= 550 : (k.Style & fsBold) != 0;
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        font.setItalic((k.Style & fsItalic) != 0);
        font.setUnderline((k.Style & fsUnderline) != 0);
        font.setStrikeOut((k.Style & fsStrikeOut) != 0);
        if (k.Pitch == fpFixed) font.setFixedPitch(true);
        font.setStyleStrategy(k.Quality == fqNonAntialiased ? QFont::NoAntialias
                              : k.Quality == fqAntialiased  ? QFont::PreferAntialias
                                                            : QFont::PreferDefault);
        BuiltFont = font;
        BuiltFontKey = std::move(k);
        Metrics.emplace(BuiltFont);
        FontBuilt = true;
        FontApplied = false;
        return BuiltFont;
    }

    const QFontMetrics& CurrentMetrics() {
        CurrentFont();
        return *Metrics;
    }

    // ---- clip ----

    // The target's area in canvas units.
    QRect ImageRect() const {
        // A bitmap's own size: at a device pixel ratio its painters draw in those units.
        const QSize pixels = Owner.FTarget ? (Owner.FTarget->FImage->isNull() ? QSize(0, 0)
                                                                              : QSize(Owner.FTarget->FWidth, Owner.FTarget->FHeight))
                                           : QSize(Owner.FDevice->width(), Owner.FDevice->height());
        if (Owner.FScale == 1.0) return QRect(QPoint(0, 0), pixels);
        return QRect(0, 0, static_cast<int>(std::ceil(pixels.width() / Owner.FScale)),
                     static_cast<int>(std::ceil(pixels.height() / Owner.FScale)));
    }

    QRect ClipRectInImage() const {
        if (!HasClipRect) return ImageRect();
        return QRect(Clip.Left, Clip.Top, std::max(0, Clip.Width()), std::max(0, Clip.Height())) & ImageRect();
    }

    // No clip is set as Qt::NoClip, which drops the painter's clip. Switching clipping off
    // with setClipping(false) instead leaves the raster engine's clip disabled, and a region
    // selected after that is ignored by drawImage: turned pictures and gradients would then
    // cover their uncovered corners.
    void ApplyClip() {
        if (!Painter.isActive()) return;
        UseIdentity();   // clips are given in pixels, before any transform
        if (ClipRegion)
            Painter.setClipRegion(ClipRegionWithin(ClipRectInImage()));
        else if (HasClipRect)
            Painter.setClipRect(ClipRectInImage());
        else
            Painter.setClipRect(QRect(), Qt::NoClip);
    }

    // ---- drawing ----

    bool PenVisible() const {
        return Owner.FPen.Mode() != pmNop && CurrentPenStyle() != psClear;
    }
    TPenStyle CurrentPenStyle() const { return GeometricPen ? GeometricPen->Style : Owner.FPen.Style(); }

    // Ready to draw a figure in the pen mode; false when there is nothing to draw on.
    // A smooth canvas antialiases figures in the copy mode only: a raster operation applied
    // to partly covered pixels would not undo itself when the figure is drawn again.
    bool BeginFigure() {
        if (Owner.FPen.Mode() == pmNop || !Begin()) return false;
        UseMode(RasterOpOf(Owner.FPen.Mode()));
        UseAntialiasing(Owner.FSmooth && Owner.FPen.Mode() == pmCopy);
        return true;
    }

    // Plain fills and pictures cover whole pixels in either mode (their edges lie on pixel
    // edges at scale 1, and pictures drawn side by side must leave no seam at any scale).
    void BeginPlain() {
        UseAntialiasing(false);
    }

    // ---- the area drawn, for a caller that asked to know it ----

    bool Tracking = false;
    QRect Touched;   // device pixels

    // Notes that Area (canvas units, drawn through TextTurn, or none) is about to be drawn on,
    // with the pen when Stroke. Generous by the pen's width and a unit around, so that
    // caps, joins and antialiasing stay inside.
    void Touch(const QRectF& Area, bool Stroke, const QTransform& TextTurn = QTransform()) {
        if (!Tracking) return;
        const qreal reach = (Stroke ? CurrentPenKey().Width : 0) + 1.0;
        const QPaintDevice* device = Owner.FTarget ? static_cast<const QPaintDevice*>(Owner.FTarget->FImage.get())
                                                   : Owner.FDevice;
        const qreal ratio = device ? device->devicePixelRatio() : 1.0;
        const QRectF area = TextTurn.mapRect(Area).adjusted(-reach, -reach, reach, reach);
        const QTransform toDevice = BaseTransform() * QTransform::fromScale(ratio, ratio);
        Touched |= toDevice.mapRect(area).toAlignedRect().adjusted(-1, -1, 1, 1);
    }

    // Draws a figure with the brush when Fill and the pen when Stroke (each if visible).
    template <typename DrawFn>
    void FillAndStroke(bool Fill, bool Stroke, const QRectF& Area, DrawFn&& Draw) {
        Fill = Fill && BrushVisible();
        Stroke = Stroke && PenVisible();
        if (!Fill && !Stroke) return;
        Touch(Area, Stroke);
        if (Fill)
            UseBrush();
        else
            UseNoBrush();
        if (Stroke)
            UsePen(CurrentPenKey());
        else
            UseNoPen();
        UseIdentity();
        if (!Stroke || !(Antialiased || DenseBitmap()) || CurrentPenKey().Width % 2 == 0) {
            Draw();
            return;
        }
        // A stroke of odd width along integer points, antialiased or on a bitmap with several
        // pixels to each canvas unit, would cover half units on either side; half a unit right
        // and down it covers the units the aliased pen covers on a plain bitmap. The fill
        // stays where it is (hatches keep their anchoring).
        if (Fill) {
            UseNoPen();
            Draw();
            UseNoBrush();
            UsePen(CurrentPenKey());
        }
        Painter.setTransform(QTransform::fromTranslate(0.5, 0.5) * BaseTransform());
        TransformIdentity = false;
        Draw();
    }

    void StrokeOnly(const QPainterPath& Path) {
        FillAndStroke(false, true, Path.controlPointRect(), [&] { Painter.drawPath(Path); });
    }

    // ---- separate segments ----

    // The path as separate segments in Segments, when it is nothing else: every figure one
    // open line of some length. An aliased solid pen then strokes them as lines, which sets
    // the same pixels as stroking the path but skips building an outline for each segment.
    std::vector<QLineF> Segments;
    QRectF SegmentsBounds;

    bool PathIsSeparateSegments() {
        if (Antialiased || !PixelExact() || CurrentPenStyle() != psSolid || PathPoints.size() % 2 != 0) return false;
        Segments.clear();
        qreal l = 0, t = 0, r = 0, b = 0;
        for (size_t i = 0; i < PathPoints.size(); i += 2) {
            if (PathTypes[i] != PT_MOVETO || PathTypes[i + 1] != PT_LINETO) return false;
            const QPointF& a = PathPoints[i];
            const QPointF& z = PathPoints[i + 1];
            if (a == z) return false;   // a dot: its cap alone is drawn, as the stroker decides
            if (Segments.empty()) {
                l = r = a.x();
                t = b = a.y();
            }
            l = std::min({l, a.x(), z.x()});
            r = std::max({r, a.x(), z.x()});
            t = std::min({t, a.y(), z.y()});
            b = std::max({b, a.y(), z.y()});
            Segments.emplace_back(a, z);
        }
        SegmentsBounds = QRectF(QPointF(l, t), QPointF(r, b));
        return !Segments.empty();
    }

    void StrokeSegments() {
        FillAndStroke(false, true, SegmentsBounds,
                      [&] { Painter.drawLines(Segments.data(), static_cast<int>(Segments.size())); });
    }

    // ---- one-pixel lines ----

    // The canvas's own pen is one pixel wide and no geometric pen replaces it. Its lines are
    // set pixel by pixel, start included and end left out whichever way they run (Qt's flat
    // caps leave out the end that comes last from left to right instead).
    // Antialiased lines are left to the paint engine.
    bool ThinLines() const { return PixelExact() && !GeometricPen && Owner.FPen.Width() <= 1 && !Antialiased; }

    // Adds the pixels of the line A-B without B to Runs, merging neighbours along a row or a
    // column; Phase walks the dash pattern in pixels and goes on from line to line.
    //
    // Pixel i of the line steps i along the major axis and round-half-up(i x minor / major)
    // along the other; both grow with i, so the pixels within the image are one run of i,
    // found directly. Only that run is walked: a line to a far point costs what it shows.
    void AddLineRuns(const QPoint& A, const QPoint& B, int& Phase) {
        const DashPattern& dashes = DashPatternOf(Owner.FPen.Style());
        const long long dx = std::llabs(static_cast<long long>(B.x()) - A.x());
        const long long dy = std::llabs(static_cast<long long>(B.y()) - A.y());
        const long long steps = std::max(dx, dy), minorLength = std::min(dx, dy);
        const long long phaseStart = Phase;
        Phase = static_cast<int>((phaseStart + steps) % dashes.Period);
        if (steps == 0) return;
        const bool xMajor = dx >= dy;
        const long long majorFrom = xMajor ? A.x() : A.y(), minorFrom = xMajor ? A.y() : A.x();
        const int majorSign = (xMajor ? B.x() < A.x() : B.y() < A.y()) ? -1 : 1;
        const int minorSign = (xMajor ? B.y() < A.y() : B.x() < A.x()) ? -1 : 1;
        // The minor offset of pixel i, rounded half up: i x minor fits 64 unsigned bits.
        const auto minorAt = [=](long long i) {
            const unsigned long long product = static_cast<unsigned long long>(i) * static_cast<unsigned long long>(minorLength);
            const unsigned long long s = static_cast<unsigned long long>(steps);
            return static_cast<long long>(product / s + (2 * (product % s) >= s ? 1 : 0));
        };
        const QRect image = ImageRect();
        const long long majorLo = xMajor ? image.left() : image.top(), majorHi = xMajor ? image.right() : image.bottom();
        const long long minorLo = xMajor ? image.top() : image.left(), minorHi = xMajor ? image.bottom() : image.right();
        // Steps i with majorFrom + majorSign * i within [majorLo, majorHi].
        long long first = 0, last = steps - 1;
        const auto clampSteps = [&](long long lo, long long hi) {   // offsets from the start, in either sign
            if (lo > hi) std::swap(lo, hi);
            first = std::max(first, lo);
            last = std::min(last, hi);
        };
        clampSteps((majorLo - majorFrom) * majorSign, (majorHi - majorFrom) * majorSign);
        // Minor offsets k with minorFrom + minorSign * k within [minorLo, minorHi].
        long long kLo = (minorLo - minorFrom) * minorSign, kHi = (minorHi - minorFrom) * minorSign;
        if (kLo > kHi) std::swap(kLo, kHi);
        if (first > last || kHi < 0 || kLo > minorLength) return;
        // The first step whose minor offset reaches kLo and the last that stays within kHi.
        const auto firstReaching = [&](long long k) {
            long long lo = 0, hi = steps;   // minorAt is non-decreasing
            while (lo < hi) {
                const long long mid = lo + (hi - lo) / 2;
                if (minorAt(mid) >= k) hi = mid;
                else lo = mid + 1;
            }
            return lo;
        };
        first = std::max(first, firstReaching(kLo));
        last = std::min(last, firstReaching(kHi + 1) - 1);
        if (first > last) return;
        if (minorLength == 0 && dashes.Count == 0) {
            // A solid horizontal or vertical line: its pixels are one run.
            const long long m0 = majorFrom + majorSign * first, m1 = majorFrom + majorSign * last;
            const int lo = static_cast<int>(std::min(m0, m1)), len = static_cast<int>(std::llabs(m1 - m0) + 1);
            const int minor = static_cast<int>(minorFrom);
            if (xMajor) Runs.emplace_back(lo, minor, len, 1);
            else Runs.emplace_back(minor, lo, 1, len);
            return;
        }
        // The pattern's phase advances one per pixel; a horizontal or vertical line keeps its
        // minor offset, so neither needs a division per pixel.
        int phase = static_cast<int>((phaseStart + first) % dashes.Period);
        for (long long i = first; i <= last; ++i) {
            const bool on = dashes.On(phase);
            if (++phase == dashes.Period) phase = 0;
            if (!on) continue;
            const long long major = majorFrom + majorSign * i;
            const long long minor = minorLength == 0 ? minorFrom : minorFrom + minorSign * minorAt(i);
            const int x = static_cast<int>(xMajor ? major : minor), y = static_cast<int>(xMajor ? minor : major);
            AddRunPixel(x, y);
        }
    }

    void AddRunPixel(int X, int Y) {
        if (!Runs.empty()) {
            QRect& r = Runs.back();
            if (r.height() == 1 && Y == r.top() && (X == r.right() + 1 || X == r.left() - 1)) {
                r.setLeft(std::min(r.left(), X));
                r.setRight(std::max(r.right(), X));
                return;
            }
            if (r.width() == 1 && X == r.left() && (Y == r.bottom() + 1 || Y == r.top() - 1)) {
                r.setTop(std::min(r.top(), Y));
                r.setBottom(std::max(r.bottom(), Y));
                return;
            }
        }
        Runs.emplace_back(X, Y, 1, 1);
    }

    // Fills the collected runs in the pen's colour and mode.
    void DrawRuns() {
        if (Runs.empty()) return;
        if (Tracking) {
            QRect runs;
            for (const QRect& r : Runs) runs |= r;
            Touch(runs, false);
        }
        UseSolidBrush(Owner.FPen.Color());
        UseNoPen();
        UseIdentity();
        Painter.drawRects(Runs.data(), static_cast<int>(Runs.size()));
    }

    // ---- path building ----

    void PushVertex(const QPointF& P, TPathPointType T) {
        PathPoints.push_back(P);
        PathTypes.push_back(T);
    }

    void StartFigure(const QPointF& P) {
        FigureStart = static_cast<int>(PathPoints.size());
        PushVertex(P, PT_MOVETO);
    }

    void LineToVertex(const QPointF& P) {
        if (FigureStart < 0) StartFigure(QPointF(Owner.FPenPos.X, Owner.FPenPos.Y));
        PushVertex(P, PT_LINETO);
    }

    void CloseOpenFigure() {
        if (FigureStart >= 0 && PathTypes.size() > static_cast<size_t>(FigureStart) + 1)
            PathTypes.back() |= PT_CLOSEFIGURE;
        FigureStart = -1;
    }

    // Appends the figures of a Qt path; closed ones (glyphs, ellipses, chords) lose the
    // closing line Qt adds and carry the close flag instead.
    void AppendQtPath(const QPainterPath& Path, bool Closed) {
        auto finish = [&] {
            if (FigureStart < 0) return;
            const size_t first = static_cast<size_t>(FigureStart);
            if (Closed) {
                if (PathPoints.size() > first + 2 && PathTypes.back() == PT_LINETO &&
                    PathPoints.back() == PathPoints[first]) {
                    PathPoints.pop_back();
                    PathTypes.pop_back();
                }
                CloseOpenFigure();
            }
            FigureStart = -1;
        };
        for (int i = 0; i < Path.elementCount(); ++i) {
            const QPainterPath::Element& e = Path.elementAt(i);
            switch (e.type) {
                case QPainterPath::MoveToElement:
                    finish();
                    StartFigure(e);
                    break;
                case QPainterPath::LineToElement:
                    PushVertex(e, PT_LINETO);
                    break;
                case QPainterPath::CurveToElement:
                    PushVertex(e, PT_BEZIERTO);
                    if (i + 2 < Path.elementCount()) {
                        PushVertex(Path.elementAt(i + 1), PT_BEZIERTO);
                        PushVertex(Path.elementAt(i + 2), PT_BEZIERTO);
                    }
                    i += 2;
                    break;
                case QPainterPath::CurveToDataElement:
                    break;
            }
        }
        finish();
    }

    void ClearPath() {
        Building = false;
        PathPoints.clear();
        PathTypes.clear();
        FigureStart = -1;
    }

    // The path as a Qt path in Scratch; false when it has no figure that could enclose an area.
    bool BuildScratch(Qt::FillRule Rule) {
        Scratch.clear();
        Scratch.setFillRule(Rule);
        bool area = false;
        size_t figureSize = 0;
        for (size_t i = 0; i < PathPoints.size(); ++i) {
            const unsigned char t = PathTypes[i];
            const QPointF& p = PathPoints[i];
            if (t == PT_MOVETO) {
                Scratch.moveTo(p);
                figureSize = 1;
            } else if ((t & ~PT_CLOSEFIGURE) == PT_BEZIERTO && i + 2 < PathPoints.size()) {
                Scratch.cubicTo(p, PathPoints[i + 1], PathPoints[i + 2]);
                i += 2;
                figureSize += 3;
            } else {
                Scratch.lineTo(p);
                ++figureSize;
            }
            if (figureSize >= 3) area = true;
            if (PathTypes[i] & PT_CLOSEFIGURE) Scratch.closeSubpath();
        }
        return area;
    }

    void Flatten() {
        std::vector<QPointF> points;
        std::vector<unsigned char> types;
        points.reserve(PathPoints.size());
        types.reserve(PathTypes.size());
        for (size_t i = 0; i < PathPoints.size(); ++i) {
            const unsigned char t = PathTypes[i];
            if ((t & ~PT_CLOSEFIGURE) != PT_BEZIERTO || i + 2 >= PathPoints.size() || points.empty()) {
                points.push_back(PathPoints[i]);
                types.push_back((t & ~PT_CLOSEFIGURE) == PT_BEZIERTO ? static_cast<unsigned char>(PT_LINETO | (t & PT_CLOSEFIGURE)) : t);
                continue;
            }
            const QPointF p0 = points.back(), p1 = PathPoints[i], p2 = PathPoints[i + 1], p3 = PathPoints[i + 2];
            const unsigned char close = PathTypes[i + 2] & PT_CLOSEFIGURE;
            const int n = CubicSegments(p0, p1, p2, p3);
            for (int k = 1; k <= n; ++k) {
                points.push_back(k == n ? p3 : CubicPoint(p0, p1, p2, p3, static_cast<double>(k) / n));
                types.push_back(PT_LINETO);
            }
            types.back() |= close;
            i += 2;
        }
        PathPoints = std::move(points);
        PathTypes = std::move(types);
    }
};

// ---- construction ----

TCanvas::TCanvas(TBitmap& Target, double Scale)
    : FTarget(&Target), FDevice(nullptr), FScale(Scale > 0 ? Scale : 1.0), FImpl(std::make_unique<Impl>(*this)) {}

TCanvas::TCanvas(QPaintDevice& Device, double Scale)
    : FTarget(nullptr), FDevice(&Device), FScale(Scale > 0 ? Scale : 1.0), FImpl(std::make_unique<Impl>(*this)) {}

TBitmap& TCanvas::Target() {
    if (!FTarget) throw EInvalidOperation("The canvas does not draw on a bitmap");
    return *FTarget;
}

TCanvas::~TCanvas() = default;

// ---- origin ----

TPoint TCanvas::OnTarget(int X, int Y) const { return TPoint{SaturatedSub(X, FOrigin.X), SaturatedSub(Y, FOrigin.Y)}; }

TRect TCanvas::OnTarget(const TRect& R) const {
    const TPoint a = OnTarget(R.Left, R.Top), b = OnTarget(R.Right, R.Bottom);
    return TRect{a.X, a.Y, b.X, b.Y};
}

const TPoint* TCanvas::OnTarget(const TPoint* Points, int Count) {
    if (FOrigin == TPoint{0, 0} || !Points || Count <= 0) return Points;
    std::vector<TPoint>& shifted = FImpl->Shifted;
    shifted.resize(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) shifted[static_cast<size_t>(i)] = OnTarget(Points[i].X, Points[i].Y);
    return shifted.data();
}

TPoint TCanvas::PenPos() const { return TPoint{SaturatedAdd(FPenPos.X, FOrigin.X), SaturatedAdd(FPenPos.Y, FOrigin.Y)}; }
void TCanvas::SetPenPos(const TPoint& P) { FPenPos = OnTarget(P.X, P.Y); }

void TCanvas::EndPainting() { FImpl->End(); }

void TCanvas::TrackDrawnArea(bool On) {
    FImpl->Tracking = On;
    FImpl->Touched = QRect();
}

TRect TCanvas::DrawnArea() const {
    const QRect& r = FImpl->Touched;
    if (r.isEmpty()) return TRect{};
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QPainter& TCanvas::Painter() {
    FImpl->Begin();
    FImpl->UseIdentity();
    // The caller may change anything; the next operation sets everything again.
    FImpl->StateKnown = false;
    return FImpl->Painter;
}

bool TCanvas::Ready() { return FImpl->Begin(); }

// QPainter on a QImage writes straight into its pixels, so nothing is ever pending.
void TCanvas::Flush() {}

// ---- clip ----

TRect TCanvas::ClipRect() const {
    QRect r = FImpl->ClipRectInImage();
    if (FImpl->ClipRegion) r &= FImpl->ClipRegionWithin(r).boundingRect();
    if (r.isEmpty()) return TRect{};
    r.translate(FOrigin.X, FOrigin.Y);
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TCanvas::SetClipRect(const TRect& R) {
    FImpl->HasClipRect = true;
    FImpl->Clip = OnTarget(R);
    FImpl->ApplyClip();
}

void TCanvas::SetUsedRect(const TRect& R) {
    FImpl->HasUsedRect = true;
    const TRect r = OnTarget(R);
    FImpl->Used = QRect(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

void TCanvas::ResetUsedRect() { FImpl->HasUsedRect = false; }

void TCanvas::ResetClipRect() {
    FImpl->HasClipRect = false;
    FImpl->ApplyClip();
}

void TCanvas::SelectClipRgn(const TRegion* Region) {
    if (Region) {
        FImpl->ClipRegion = *Region;
        FImpl->ClipRegionOrigin = FOrigin;
    } else
        FImpl->ClipRegion.reset();
    FImpl->ApplyClip();
}

// ---- lines ----

void TCanvas::MoveTo(int X, int Y) {
    FPenPos = OnTarget(X, Y);
    if (FImpl->Building) FImpl->FigureStart = -1;
}

void TCanvas::LineTo(int AX, int AY) {
    Impl& d = *FImpl;
    const auto [X, Y] = OnTarget(AX, AY);
    if (d.Building) {
        d.LineToVertex(QPointF(X, Y));
    } else if (d.PenVisible() && d.BeginFigure()) {
        const QPoint from(FPenPos.X, FPenPos.Y), to(X, Y);
        if (d.ThinLines()) {
            d.Runs.clear();
            int phase = 0;
            d.AddLineRuns(from, to, phase);
            d.DrawRuns();
        } else {
            d.FillAndStroke(false, true, QRectF(from, to).normalized(), [&] { d.Painter.drawLine(from, to); });
        }
    }
    FPenPos = {X, Y};
}

void TCanvas::Polyline(const TPoint* APoints, int Count) {
    Impl& d = *FImpl;
    if (!APoints || Count < 2) return;
    const TPoint* Points = OnTarget(APoints, Count);
    if (d.Building) {
        d.StartFigure(QPointF(Points[0].X, Points[0].Y));
        for (int i = 1; i < Count; ++i) d.PushVertex(QPointF(Points[i].X, Points[i].Y), PT_LINETO);
        d.FigureStart = -1;
        return;
    }
    if (!d.PenVisible() || !d.BeginFigure()) return;
    if (d.ThinLines()) {
        d.Runs.clear();
        int phase = 0;
        for (int i = 0; i + 1 < Count; ++i)
            d.AddLineRuns(QPoint(Points[i].X, Points[i].Y), QPoint(Points[i + 1].X, Points[i + 1].Y), phase);
        d.DrawRuns();
        return;
    }
    d.Points.assign(static_cast<size_t>(Count), QPoint());
    for (int i = 0; i < Count; ++i) d.Points[static_cast<size_t>(i)] = QPoint(Points[i].X, Points[i].Y);
    d.FillAndStroke(false, true, d.PointsBounds(), [&] { d.Painter.drawPolyline(d.Points.data(), Count); });
}

void TCanvas::Polygon(const TPoint* APoints, int Count) {
    Impl& d = *FImpl;
    if (!APoints || Count < 2) return;
    const TPoint* Points = OnTarget(APoints, Count);
    if (d.Building) {
        d.StartFigure(QPointF(Points[0].X, Points[0].Y));
        for (int i = 1; i < Count; ++i) d.PushVertex(QPointF(Points[i].X, Points[i].Y), PT_LINETO);
        d.CloseOpenFigure();
        return;
    }
    if (!d.BeginFigure()) return;
    d.Points.assign(static_cast<size_t>(Count), QPoint());
    for (int i = 0; i < Count; ++i) d.Points[static_cast<size_t>(i)] = QPoint(Points[i].X, Points[i].Y);
    d.FillAndStroke(Count >= 3, true, d.PointsBounds(),
                    [&] { d.Painter.drawPolygon(d.Points.data(), Count, Qt::OddEvenFill); });
}

void TCanvas::PolyBezier(const TPoint* APoints, int Count) {
    Impl& d = *FImpl;
    if (!APoints || Count < 4) return;
    const TPoint* Points = OnTarget(APoints, Count);
    const int segments = (Count - 1) / 3;
    auto at = [&](int i) { return QPointF(Points[i].X, Points[i].Y); };
    if (d.Building) {
        d.StartFigure(at(0));
        for (int i = 1; i <= 3 * segments; ++i) d.PushVertex(at(i), PT_BEZIERTO);
        d.FigureStart = -1;
        return;
    }
    if (!d.PenVisible() || !d.BeginFigure()) return;
    d.Scratch.clear();
    d.Scratch.moveTo(at(0));
    for (int s = 0; s < segments; ++s) d.Scratch.cubicTo(at(3 * s + 1), at(3 * s + 2), at(3 * s + 3));
    d.StrokeOnly(d.Scratch);
}

// ---- figures ----

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Impl& d = *FImpl;
    const TPoint p1 = OnTarget(X1, Y1), p2 = OnTarget(X2, Y2);
    const Box b = NormalBox(p1.X, p1.Y, p2.X, p2.Y);
    if (d.Building) {
        d.StartFigure(QPointF(b.Left, b.Top));
        d.PushVertex(QPointF(b.Right - 1.0, b.Top), PT_LINETO);
        d.PushVertex(QPointF(b.Right - 1.0, b.Bottom - 1.0), PT_LINETO);
        d.PushVertex(QPointF(b.Left, b.Bottom - 1.0), PT_LINETO);
        d.CloseOpenFigure();
        return;
    }
    if (b.Width() <= 0 || b.Height() <= 0 || !d.BeginFigure()) return;
    const bool stroke = d.PenVisible();
    const PenKey pen = d.CurrentPenKey();
    if (d.BrushVisible()) {
        // The pen covers the box's outer pixels; the brush fills what lies within.
        const QRect inner = stroke ? QRect(b.Left + 1, b.Top + 1, b.Width() - 2, b.Height() - 2)
                                   : QRect(b.Left, b.Top, b.Width(), b.Height());
        if (!inner.isEmpty()) {
            d.Touch(inner, false);
            d.UseIdentity();
            d.Painter.fillRect(inner, d.CurrentBrush());
        }
    }
    if (!stroke) return;
    const QRectF outline = OutlineRect(b, pen.Width, d.CurrentPenStyle() == psInsideFrame);
    d.FillAndStroke(false, true, outline, [&] { d.Painter.drawRect(outline); });
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Impl& d = *FImpl;
    const TPoint p1 = OnTarget(X1, Y1), p2 = OnTarget(X2, Y2);
    const Box b = NormalBox(p1.X, p1.Y, p2.X, p2.Y);
    if (d.Building) {
        QPainterPath p;
        p.addEllipse(OutlineRect(b, 1, false));
        d.AppendQtPath(p, true);
        return;
    }
    if (b.Width() <= 0 || b.Height() <= 0 || !d.BeginFigure()) return;
    const bool stroke = d.PenVisible();
    const PenKey pen = d.CurrentPenKey();
    const QRectF outline = OutlineRect(b, pen.Width, d.CurrentPenStyle() == psInsideFrame);
    if (!stroke) {
        const QRectF area(b.Left, b.Top, b.Width(), b.Height());
        d.FillAndStroke(true, false, area, [&] { d.Painter.drawEllipse(area); });
        return;
    }
    d.FillAndStroke(true, true, outline, [&] { d.Painter.drawEllipse(outline); });
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Impl& d = *FImpl;
    const TPoint p1 = OnTarget(X1, Y1), p2 = OnTarget(X2, Y2), p3 = OnTarget(X3, Y3), p4 = OnTarget(X4, Y4);
    const Box b = NormalBox(p1.X, p1.Y, p2.X, p2.Y);
    const QPainterPath path = ArcPath(OutlineRect(b, 1, false), p3.X, p3.Y, p4.X, p4.Y, ArcKind::Arc);
    if (d.Building) {
        d.AppendQtPath(path, false);
        return;
    }
    if (!d.PenVisible() || !d.BeginFigure()) return;
    d.StrokeOnly(path);
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Impl& d = *FImpl;
    const TPoint p1 = OnTarget(X1, Y1), p2 = OnTarget(X2, Y2), p3 = OnTarget(X3, Y3), p4 = OnTarget(X4, Y4);
    const Box b = NormalBox(p1.X, p1.Y, p2.X, p2.Y);
    const QPainterPath path = ArcPath(OutlineRect(b, 1, false), p3.X, p3.Y, p4.X, p4.Y, ArcKind::Chord);
    if (d.Building) {
        d.AppendQtPath(path, true);
        return;
    }
    if (!d.BeginFigure()) return;
    d.FillAndStroke(true, true, path.controlPointRect(), [&] { d.Painter.drawPath(path); });
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Impl& d = *FImpl;
    const TPoint p1 = OnTarget(X1, Y1), p2 = OnTarget(X2, Y2), p3 = OnTarget(X3, Y3), p4 = OnTarget(X4, Y4);
    const Box b = NormalBox(p1.X, p1.Y, p2.X, p2.Y);
    const QPainterPath path = ArcPath(OutlineRect(b, 1, false), p3.X, p3.Y, p4.X, p4.Y, ArcKind::Pie);
    if (d.Building) {
        d.AppendQtPath(path, true);
        return;
    }
    if (!d.BeginFigure()) return;
    d.FillAndStroke(true, true, path.controlPointRect(), [&] { d.Painter.drawPath(path); });
}

// ---- brush-only fills and pictures (copy mode, as the toolkit fills and copies) ----

void TCanvas::FillRect(const TRect& AR) {
    Impl& d = *FImpl;
    const TRect R = OnTarget(AR);
    if (R.IsEmpty() || !d.BrushVisible() || !d.Begin()) return;
    d.UseMode(QPainter::CompositionMode_SourceOver);
    d.BeginPlain();
    d.UseIdentity();
    d.Touch(QRect(R.Left, R.Top, R.Width(), R.Height()), false);
    d.Painter.fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), d.CurrentBrush());
}

void TCanvas::FrameRect(const TRect& AR) {
    Impl& d = *FImpl;
    const TRect R = OnTarget(AR);
    if (R.IsEmpty() || !d.BrushVisible() || !d.Begin()) return;
    d.UseMode(QPainter::CompositionMode_SourceOver);
    d.BeginPlain();
    d.UseIdentity();
    d.Touch(QRect(R.Left, R.Top, R.Width(), R.Height()), false);
    const QBrush& brush = d.CurrentBrush();
    const int w = R.Width(), h = R.Height();
    d.Painter.fillRect(QRect(R.Left, R.Top, w, 1), brush);
    if (h > 1) d.Painter.fillRect(QRect(R.Left, R.Bottom - 1, w, 1), brush);
    if (h > 2) {
        d.Painter.fillRect(QRect(R.Left, R.Top + 1, 1, h - 2), brush);
        if (w > 1) d.Painter.fillRect(QRect(R.Right - 1, R.Top + 1, 1, h - 2), brush);
    }
}

namespace {

QRect NormalQRect(const TRect& R) {
    const Box b = NormalBox(R.Left, R.Top, R.Right, R.Bottom);
    return QRect(b.Left, b.Top, b.Width(), b.Height());
}

// Draws Source's area SourceRect into Dest, stretched; a rectangle given right to left or
// bottom to top mirrors the picture.
void StretchImage(QPainter& P, const TRect& Dest, const QImage& Source, const TRect& SourceRect) {
    const bool mirrorH = (Dest.Width() < 0) != (SourceRect.Width() < 0);
    const bool mirrorV = (Dest.Height() < 0) != (SourceRect.Height() < 0);
    const QRect dst = NormalQRect(Dest);
    QRect src = NormalQRect(SourceRect);
    // The source area is given in the bitmap's pixels; a picture at a device pixel ratio
    // has that many device pixels to each.
    if (const double r = Source.devicePixelRatio(); r != 1.0)
        src = QRect(QPoint(static_cast<int>(std::floor(src.left() * r)), static_cast<int>(std::floor(src.top() * r))),
                    QPoint(static_cast<int>(std::ceil((src.right() + 1) * r)) - 1,
                           static_cast<int>(std::ceil((src.bottom() + 1) * r)) - 1));
    if (dst.isEmpty() || src.isEmpty()) return;
    if (!mirrorH && !mirrorV) {
        P.drawImage(dst, Source, src);
        return;
    }
    P.drawImage(dst, Source.copy(src).mirrored(mirrorH, mirrorV));
}

}  // namespace

void TCanvas::CopyRect(const TRect& Dest, TBitmap& Source, const TRect& SourceRect) {
    Impl& d = *FImpl;
    if (Source.Empty() || !d.Begin()) return;
    d.UseMode(QPainter::CompositionMode_Source);
    d.BeginPlain();
    d.UseIdentity();
    d.Touch(NormalQRect(OnTarget(Dest)), false);
    // Copying within the target reads from a snapshot, so the copy never sees its own output.
    const QImage& image = *Source.FImage;
    if (&Source == FTarget)
        StretchImage(d.Painter, OnTarget(Dest), image.copy(), SourceRect);
    else
        StretchImage(d.Painter, OnTarget(Dest), image, SourceRect);
}

void TCanvas::Draw(int X, int Y, const TBitmap& Graphic) {
    StretchDraw(TRect{X, Y, X + Graphic.Width(), Y + Graphic.Height()}, Graphic);
}

void TCanvas::StretchDraw(const TRect& AR, const TBitmap& Graphic) {
    Impl& d = *FImpl;
    const TRect R = OnTarget(AR);
    if (Graphic.Empty() || !d.Begin()) return;
    d.UseIdentity();
    d.Touch(NormalQRect(R), false);
    const TRect all{0, 0, Graphic.Width(), Graphic.Height()};
    if (Graphic.Transparent()) {
        d.UseMode(QPainter::CompositionMode_SourceOver);
        d.BeginPlain();
        StretchImage(d.Painter, R, MaskedImage(Graphic), all);
        return;
    }
    d.UseMode(QPainter::CompositionMode_Source);
    d.BeginPlain();
    const QImage& image = *Graphic.FImage;
    StretchImage(d.Painter, R, &Graphic == FTarget ? image.copy() : image, all);
}

// ---- pixels ----

TColor TCanvas::Pixel(int AX, int AY) const {
    if (!FImpl->PixelExact()) return -1;   // no pixels to read, or not in canvas units
    const auto [X, Y] = OnTarget(AX, AY);
    const QImage& image = *FTarget->FImage;
    if (image.isNull() || X < 0 || Y < 0 || X >= image.width() || Y >= image.height()) return -1;
    return PixelOf(image, X, Y);
}

void TCanvas::SetPixel(int AX, int AY, TColor C) {
    const auto [X, Y] = OnTarget(AX, AY);
    if (!FImpl->PixelExact()) {
        // A unit square in the colour, through the painter.
        Impl& d = *FImpl;
        if (!d.Begin()) return;
        d.UseMode(QPainter::CompositionMode_SourceOver);
        d.BeginPlain();
        d.UseIdentity();
        d.Touch(QRectF(X, Y, 1, 1), false);
        d.Painter.fillRect(QRectF(X, Y, 1, 1), QtColorOf(C));
        return;
    }
    QImage& image = *FTarget->FImage;
    if (image.isNull() || X < 0 || Y < 0 || X >= image.width() || Y >= image.height()) return;
    const TColor rgb = ColorToRGB(C);
    uchar* p = image.scanLine(Y) + static_cast<qsizetype>(X) * (image.depth() / 8);
    p[0] = static_cast<uchar>(GetBValue(rgb));
    p[1] = static_cast<uchar>(GetGValue(rgb));
    p[2] = static_cast<uchar>(GetRValue(rgb));
    if (image.depth() == 32) p[3] = 0xFF;
}

// ---- text ----

void TCanvas::TextOut(int AX, int AY, const std::string& Text) {
    Impl& d = *FImpl;
    if (Text.empty()) return;
    const auto [X, Y] = OnTarget(AX, AY);
    const QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    const QFont& font = d.CurrentFont();
    const QFontMetrics& metrics = *d.Metrics;
    // Turned about the top-left anchor; Qt turns clockwise on screen, the escapement the other way.
    QTransform turn = QTransform::fromTranslate(X, Y);
    if (FFont.Escapement() != 0) turn.rotate(-FFont.Escapement() / 10.0);
    if (d.Building) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(0, metrics.ascent()), font, text);
        d.AppendQtPath(turn.map(glyphs), true);
        return;
    }
    if (!d.Begin()) return;
    d.UseMode(QPainter::CompositionMode_SourceOver);
    d.UseAntialiasing(FSmooth);
    d.Touch(QRectF(0, 0, metrics.horizontalAdvance(text), metrics.height())
                .united(QRectF(metrics.boundingRect(text)).translated(0, metrics.ascent())),
            false, turn);
    d.Painter.setTransform(turn * d.BaseTransform());
    d.TransformIdentity = false;
    if (FBkMode == bkOpaque && FBrush.Style() == bsSolid)
        d.Painter.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), QtColorOf(FBrush.Color()));
    if (!d.FontApplied) {
        d.Painter.setFont(font);
        d.FontApplied = true;
    }
    d.Painter.setPen(QtColorOf(FFont.Color()));
    d.PenSet = true;
    d.AppliedPen = PenKey{};
    d.AppliedPen.Width = 0;   // a text pen: equal to no pen the figures use
    d.Painter.drawText(QPoint(0, metrics.ascent()), text);
}

TSize TCanvas::TextExtent(const std::string& Text) {
    const QFontMetrics& metrics = FImpl->CurrentMetrics();
    const QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    return TSize{metrics.horizontalAdvance(text), metrics.height()};
}

// ---- paths ----

void TCanvas::BeginPath() {
    FImpl->ClearPath();
    FImpl->Building = true;
}

void TCanvas::EndPath() {
    FImpl->Building = false;
    FImpl->FigureStart = -1;
}

void TCanvas::AbortPath() { FImpl->ClearPath(); }

void TCanvas::CloseFigure() {
    if (FImpl->Building) FImpl->CloseOpenFigure();
}

void TCanvas::StrokePath() {
    Impl& d = *FImpl;
    d.Building = false;
    if (!d.PathPoints.empty() && d.PenVisible() && d.BeginFigure()) {
        if (d.PathIsSeparateSegments()) {
            d.StrokeSegments();
        } else {
            d.BuildScratch(Qt::WindingFill);
            d.StrokeOnly(d.Scratch);
        }
    }
    d.ClearPath();
}

void TCanvas::FillPath() {
    Impl& d = *FImpl;
    d.Building = false;
    if (!d.PathPoints.empty() && d.BuildScratch(Qt::WindingFill) && d.BeginFigure())
        d.FillAndStroke(true, false, d.Scratch.controlPointRect(), [&] { d.Painter.drawPath(d.Scratch); });
    d.ClearPath();
}

void TCanvas::StrokeAndFillPath() {
    Impl& d = *FImpl;
    d.Building = false;
    if (!d.PathPoints.empty() && d.BeginFigure()) {
        if (d.PathIsSeparateSegments()) {
            d.StrokeSegments();   // two-point figures enclose no area
        } else {
            const bool area = d.BuildScratch(Qt::WindingFill);
            d.FillAndStroke(area, true, d.Scratch.controlPointRect(), [&] { d.Painter.drawPath(d.Scratch); });
        }
    }
    d.ClearPath();
}

void TCanvas::FlattenPath() { FImpl->Flatten(); }

int TCanvas::GetPath(std::vector<TPoint>& Points, std::vector<TPathPointType>* Types) const {
    const Impl& d = *FImpl;
    Points.clear();
    Points.reserve(d.PathPoints.size());
    for (const QPointF& p : d.PathPoints)
        Points.push_back(TPoint{SaturatedAdd(RoundToInt(p.x()), FOrigin.X), SaturatedAdd(RoundToInt(p.y()), FOrigin.Y)});
    if (Types) {
        Types->clear();
        for (unsigned char t : d.PathTypes) Types->push_back(static_cast<TPathPointType>(t));
    }
    return static_cast<int>(Points.size());
}

// Every figure, flattened and rounded, goes into one outline: figure after figure, each
// closed back to its first vertex, with bridges between the first vertices walked there
// and back again so that they add nothing under either fill rule.
TRegion TCanvas::PathToRegion(TPolyFillMode Mode) {
    Impl& d = *FImpl;
    d.Building = false;
    d.Flatten();
    std::vector<TPoint> outline;
    std::vector<TPoint> starts;
    for (size_t i = 0; i < d.PathPoints.size(); ++i) {
        const TPoint p{SaturatedAdd(RoundToInt(d.PathPoints[i].x()), FOrigin.X),
                       SaturatedAdd(RoundToInt(d.PathPoints[i].y()), FOrigin.Y)};
        if (d.PathTypes[i] == PT_MOVETO) {
            if (!starts.empty()) outline.push_back(starts.back());
            starts.push_back(p);
        }
        outline.push_back(p);
    }
    if (!starts.empty()) outline.push_back(starts.back());
    for (size_t i = starts.size(); i-- > 1;) outline.push_back(starts[i - 1]);
    d.ClearPath();
    return TRegion(outline.data(), static_cast<int>(outline.size()), Mode);
}

// ---- regions ----

namespace {

// Whether solid fills may be written into Image's pixels directly: a 32-bit or 24-bit
// image that owns its pixels (writing into shared ones would detach the image from the
// painter that is drawing into it).
bool DirectlyWritable(const QImage& Image) {
    return Image.isDetached() && (Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_BGR888);
}

// Fills Rects, cut to Clip (which lies inside the image), with an opaque colour written
// straight into the pixels of a directly writable image: the pixels a solid brush paints,
// without the paint engine's cost per rectangle, which dominates region fills of small
// shapes (a rectangle per pixel row).
void FillRectsDirect(QImage& Image, const QRect* Rects, size_t Count, const QRect& Clip, TColor Colour) {
    const TColor rgb = ColorToRGB(Colour);
    const uchar r = static_cast<uchar>(GetRValue(rgb)), g = static_cast<uchar>(GetGValue(rgb)),
                b = static_cast<uchar>(GetBValue(rgb));
    const bool rgb32 = Image.format() == QImage::Format_RGB32;
    const quint32 pixel = 0xFF000000u | (quint32(r) << 16) | (quint32(g) << 8) | b;
    uchar* const bits = Image.bits();
    const qsizetype stride = Image.bytesPerLine();
    for (size_t k = 0; k < Count; ++k) {
        // Cut to Clip in place (this runs once for every pixel row of every filled shape).
        const QRect& box = Rects[k];
        const int left = std::max(box.left(), Clip.left()), right = std::min(box.right(), Clip.right());
        const int top = std::max(box.top(), Clip.top()), bottom = std::min(box.bottom(), Clip.bottom());
        if (left > right) continue;
        const int width = right - left + 1;
        for (int y = top; y <= bottom; ++y) {
            uchar* line = bits + y * stride;
            if (rgb32) {
                std::fill_n(reinterpret_cast<quint32*>(line) + left, width, pixel);
            } else {
                for (uchar* p = line + 3 * left, *end = p + 3 * width; p != end; p += 3) {
                    p[0] = b;
                    p[1] = g;
                    p[2] = r;
                }
            }
        }
    }
}

}  // namespace

void TCanvas::FillRgn(const TRegion& Region) {
    Impl& d = *FImpl;
    if (!d.BrushVisible() || !d.Begin()) return;
    // Only the part over the target (and its clip, and what of it will be used) is ever
    // built: an outline may span millions of rows off the bitmap. Every pixel of a region
    // is decided on its own, so leaving some out changes none of the others.
    QRect bounds = d.ClipRectInImage();
    if (d.HasUsedRect) bounds &= d.Used;
    if (bounds.isEmpty()) return;
    // A plain solid brush under no clip region is written into the pixels directly, from
    // rectangles scanned straight from the outline.
    if (d.PixelExact() && !d.ClipRegion && !FBrush.Bitmap() && FBrush.Style() == bsSolid &&
        DirectlyWritable(*FTarget->FImage)) {
        d.Rects.clear();
        Region.RectsWithin(bounds.translated(FOrigin.X, FOrigin.Y), d.Rects);
        if (FOrigin.X != 0 || FOrigin.Y != 0)
            for (QRect& r : d.Rects) r.translate(-FOrigin.X, -FOrigin.Y);
        FillRectsDirect(*FTarget->FImage, d.Rects.data(), d.Rects.size(), bounds, FBrush.Color());
        return;
    }
    const QRegion region = Region.RegionWithin(bounds.translated(FOrigin.X, FOrigin.Y)).translated(-FOrigin.X, -FOrigin.Y);
    if (region.isEmpty()) return;
    d.UseMode(QPainter::CompositionMode_SourceOver);
    d.BeginPlain();
    d.UseBrush();
    d.UseNoPen();
    d.UseIdentity();
    d.Touch(region.boundingRect(), false);
    d.Painter.drawRects(region.begin(), region.rectCount());
}

void TCanvas::FrameRgn(const TRegion& Region, int W, int H) {
    Impl& d = *FImpl;
    if (W <= 0 || H <= 0 || !d.BrushVisible() || !d.Begin()) return;
    // The frame reaches W and H beyond the part that shows; the band around it is enough.
    const QRegion all = Region.RegionWithin(d.ClipRectInImage().adjusted(-W, -H, W, H).translated(FOrigin.X, FOrigin.Y))
                            .translated(-FOrigin.X, -FOrigin.Y);
    const QRegion inner = all.translated(W, 0) & all.translated(-W, 0) & all.translated(0, H) & all.translated(0, -H) & all;
    d.UseMode(QPainter::CompositionMode_SourceOver);
    d.BeginPlain();
    d.UseIdentity();
    const QBrush& brush = d.CurrentBrush();
    d.Touch(all.boundingRect(), false);
    for (const QRect& r : all.subtracted(inner)) d.Painter.fillRect(r, brush);
}

// ---- geometric pen ----

std::optional<TGeometricPen> TCanvas::SelectGeometricPen(const std::optional<TGeometricPen>& Pen) {
    std::optional<TGeometricPen> previous = FImpl->GeometricPen;
    FImpl->GeometricPen = Pen;
    return previous;
}

}  // namespace dduv
