// Geometry helpers shared by the shapes and the control. Every routine takes
// float inputs, works in long double and stores its results back as float, so
// that the same inputs give the same stored geometry on every path through the
// component (drawing, hit tests, streaming and the undo journal).
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

Extended Ext(float v) { return static_cast<Extended>(v); }

// Sign of v as -1, 0 or +1.
int SignOf(Extended v) { return (v > 0) - (v < 0); }

// Folds A below +Step and then above -Step by whole steps of Step. Each step is
// stored back into the float before the next comparison, so the result is the
// one a float variable reaches step by step. A magnitude so large that a step no
// longer changes the float would never terminate; such an angle is reduced with
// a remainder instead and the stepping continues from there.
void FoldAngle(float& A, Extended Step) {
    if (!std::isfinite(A))
        return;   // NaN never compares, infinity never shrinks: left as is
    if (A > Step) {
        while (!(A < Step)) {
            float next = static_cast<float>(Ext(A) - Step);
            if (next == A)
                next = static_cast<float>(std::fmod(Ext(A), Step));
            A = next;
        }
    }
    if (A < -Step) {
        while (!(A > -Step)) {
            float next = static_cast<float>(Ext(A) + Step);
            if (next == A)
                next = static_cast<float>(std::fmod(Ext(A), Step));
            A = next;
        }
    }
}

// Maps a raw arctangent t of the vector P - Origin onto a direction in (0, 2pi]
// measured clockwise on screen, by the quadrant P lies in as seen from Origin.
Extended AdjustByQuadrant(Extended t, const TMyPoint& P, const TMyPoint& Origin) {
    const int sx = CompareX(P, Origin);
    const int sy = CompareY(P, Origin);
    if (sx < 0 && sy < 0)
        return t;
    if (sx > 0 && sy < 0)
        return kPi + t;
    if (sx > 0 && sy > 0)
        return std::fabs(t) + kPi;
    return kTwoPi - std::fabs(t);
}

// Raw angle of P about Centre for the mouse rotation. A point on the centre has
// no direction; its raw angle is taken as 0 (sign of a zero offset), which the
// quadrant mapping turns into pi, so the caller still gets a finite angle.
Extended RawRotationAngle(const TMyPoint& P, const TMyPoint& Centre) {
    const Extended dx = Ext(P.x) - Ext(Centre.x);
    const Extended dy = Ext(P.y) - Ext(Centre.y);
    const Extended raw = dx == 0 ? SignOf(dy) * kHalfPi : std::atan(dy / dx);
    return std::fabs(AdjustByQuadrant(raw, P, Centre));
}

// The two ends at distance L from Tip, turned HalfAngle to either side of the
// direction from Tip back towards From. With HalfAngle 0 both ends coincide at
// Tip moved by L towards From.
void BarbsAt(const TMyPoint& Tip, const TMyPoint& From, Extended L, float HalfAngle, TMyPoint (&R)[2]) {
    const TMyPoint tip = Tip;
    const TMyPoint from = From;
    Extended theta = kHalfPi - HalfAngle;
    if (tip.y != from.y) {
        const Extended q = (Ext(tip.x) - Ext(from.x)) / (Ext(tip.y) - Ext(from.y));
        const Extended t = std::fabs(std::atan(q)) - HalfAngle;
        if (std::isfinite(t))
            theta = t;
    }
    const float a = static_cast<float>(theta);
    const Extended a2 = Ext(a) + 2 * Ext(HalfAngle);
    const Extended sx = tip.x > from.x ? -1 : 1;
    const Extended sy = tip.y > from.y ? -1 : 1;
    R[0].x = static_cast<float>(Ext(tip.x) + sx * L * std::sin(Ext(a)));
    R[1].x = static_cast<float>(Ext(tip.x) + sx * L * std::sin(a2));
    R[0].y = static_cast<float>(Ext(tip.y) + sy * L * std::cos(Ext(a)));
    R[1].y = static_cast<float>(Ext(tip.y) + sy * L * std::cos(a2));
}

// Tenths of a degree counter-clockwise, as the font escapement wants them, for
// an angle in radians that turns clockwise on screen.
int EscapementOf(double AAngle) {
    return RoundToInt(static_cast<Extended>(AAngle) * 180 / kPi * 10 * -1);
}

// The canvas font's point size for text drawn at Scale. The printer canvas
// works in its own resolution, so the zoom of the screen does not apply there.
int ScaledFontSize(const TCanvas& Canvas, const TFont& Font, double Scale) {
    if (IsPrinterCanvas(Canvas))
        return Font.Size();
    return RoundToInt(static_cast<Extended>(Font.Size()) * Scale);
}

}  // namespace

// ---- Points ----

TPoint MyPointToPoint(const TMyPoint& P) { return {RoundToInt(P.x), RoundToInt(P.y)}; }

TMyPoint PointToMyPoint(const TPoint& Pt) { return {static_cast<float>(Pt.X), static_cast<float>(Pt.Y)}; }

TMyPoint MyPoint(float X, float Y) { return {X, Y}; }

void MyPointDelta(const TMyPoint& A, const TMyPoint& B, float& dx, float& dy) {
    const Extended x = Ext(B.x) - Ext(A.x);
    const Extended y = Ext(B.y) - Ext(A.y);
    dx = static_cast<float>(x);
    dy = static_cast<float>(y);
}

// Differences wrap like the toolkit's 32-bit integers instead of overflowing.
void PointDelta(const TPoint& A, const TPoint& B, int& dx, int& dy) {
    const long long x = static_cast<long long>(B.X) - A.X;
    const long long y = static_cast<long long>(B.Y) - A.Y;
    dx = static_cast<int>(x);
    dy = static_cast<int>(y);
}

void PointDeltaF(const TPoint& A, const TPoint& B, float& dx, float& dy) {
    const long long x = static_cast<long long>(B.X) - A.X;
    const long long y = static_cast<long long>(B.Y) - A.Y;
    dx = static_cast<float>(x);
    dy = static_cast<float>(y);
}

int MyPointDistance(const TMyPoint& A, const TMyPoint& B) {
    const Extended dx = Ext(A.x) - Ext(B.x);
    const Extended dy = Ext(A.y) - Ext(B.y);
    return RoundToInt(std::sqrt(dx * dx + dy * dy));
}

TMyPoint SegmentMiddle(const TMyPoint& A, const TMyPoint& B) {
    return {static_cast<float>((Ext(A.x) + Ext(B.x)) / 2), static_cast<float>((Ext(A.y) + Ext(B.y)) / 2)};
}

bool StrictlyBetween(float V, float A, float B) { return (A < V && V < B) || (B < V && V < A); }

int CompareX(const TMyPoint& A, const TMyPoint& B) { return B.x >= A.x ? 1 : -1; }

int CompareY(const TMyPoint& A, const TMyPoint& B) { return B.y >= A.y ? 1 : -1; }

bool IsBottomLeftOf(const TMyPoint& A, const TMyPoint& B) { return B.x <= A.x && B.y >= A.y; }
bool IsTopLeftOf(const TMyPoint& A, const TMyPoint& B) { return B.x <= A.x && B.y <= A.y; }
bool IsTopRightOf(const TMyPoint& A, const TMyPoint& B) { return B.x >= A.x && B.y <= A.y; }
bool IsBottomRightOf(const TMyPoint& A, const TMyPoint& B) { return B.x >= A.x && B.y >= A.y; }

// ---- Rectangles ----

void RectFromPoints(const TPoint& A, const TPoint& B, TRect& R) {
    R = {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

// A rectangle that cannot grow within the integer range is handed back unchanged.
void InflateRectBy(const TRect& Src, int D, TRect& Dst) {
    TRect r;
    if (__builtin_sub_overflow(Src.Left, D, &r.Left) || __builtin_sub_overflow(Src.Top, D, &r.Top) ||
        __builtin_add_overflow(Src.Right, D, &r.Right) || __builtin_add_overflow(Src.Bottom, D, &r.Bottom)) {
        Dst = Src;
        return;
    }
    Dst = r;
}

void RoundMyRect(const TMyRect& R, TRect& Dst) {
    Dst = {RoundToInt(R.Left), RoundToInt(R.Top), RoundToInt(R.Right), RoundToInt(R.Bottom)};
}

void OffsetMyRect(TMyRect& R, Extended dx, Extended dy) {
    R.Left = static_cast<float>(Ext(R.Left) + dx);
    R.Right = static_cast<float>(Ext(R.Right) + dx);
    R.Top = static_cast<float>(Ext(R.Top) + dy);
    R.Bottom = static_cast<float>(Ext(R.Bottom) + dy);
}

// An empty array has no bounds; R is then left as it was.
void MyPointsBounds(const TArrMyPoint& A, TMyRect& R) {
    if (A.empty())
        return;
    TMyRect b{A[0].x, A[0].y, A[0].x, A[0].y};
    for (const TMyPoint& p : A) {
        b.Left = std::min(b.Left, p.x);
        b.Top = std::min(b.Top, p.y);
        b.Right = std::max(b.Right, p.x);
        b.Bottom = std::max(b.Bottom, p.y);
    }
    R = b;
}

// ---- Angles and directions ----

void RotateMyPoint(const TMyPoint& P, const TMyPoint& Centre, TMyPoint& R, float AAngle) {
    const Extended c = std::cos(Ext(AAngle));
    const Extended s = std::sin(Ext(AAngle));
    const Extended u = 2 * (Ext(P.x) - Ext(Centre.x));
    const Extended v = 2 * (Ext(P.y) - Ext(Centre.y));
    const Extended x = (u * c - v * s) / 2 + Ext(Centre.x);
    const Extended y = (u * s + v * c) / 2 + Ext(Centre.y);
    R.x = static_cast<float>(x);
    R.y = static_cast<float>(y);
}

void NormalizeAngle(float& A) { FoldAngle(A, kTwoPi); }

void ReduceQuarterTurn(float& A) { FoldAngle(A, kHalfPi); }

// The slopes are only formed for lines that are not vertical, so no case divides
// by zero. Parallel lines have no intersection: the midpoint of A and C (a point on
// the first line) is returned, so callers still get a finite point near the figure.
bool LinesMeet(const TMyPoint& A, const TMyPoint& B, const TMyPoint& C, const TMyPoint& D, TMyPoint& R) {
    const bool vertical1 = C.x == A.x;
    const bool vertical2 = D.x == B.x;
    const Extended m1 = vertical1 ? 0 : (Ext(C.y) - Ext(A.y)) / (Ext(C.x) - Ext(A.x));
    const Extended m2 = vertical2 ? 0 : (Ext(D.y) - Ext(B.y)) / (Ext(D.x) - Ext(B.x));
    Extended x;
    Extended y;
    bool meet = true;
    if (vertical1 && vertical2) {
        x = Ext(A.x);
        y = (Ext(A.y) + Ext(C.y)) / 2;
    } else if (vertical1) {
        x = Ext(A.x);
        y = Ext(B.y) + m2 * (Ext(A.x) - Ext(B.x));
    } else if (vertical2) {
        x = Ext(B.x);
        y = Ext(A.y) + m1 * (Ext(B.x) - Ext(A.x));
    } else if (C.y == A.y && D.y == B.y) {
        x = (Ext(A.x) + Ext(C.x)) / 2;
        y = Ext(A.y);
    } else if (m1 == m2) {
        x = (Ext(A.x) + Ext(C.x)) / 2;
        y = (Ext(A.y) + Ext(C.y)) / 2;
        meet = false;
    } else {
        x = (m2 * Ext(B.x) - Ext(B.y) - m1 * Ext(A.x) + Ext(A.y)) / (m2 - m1);
        y = Ext(A.y) + m1 * (x - Ext(A.x));
    }
    R.x = static_cast<float>(x);
    R.y = static_cast<float>(y);
    return meet;
}

void LineIntersection(const TMyPoint& A, const TMyPoint& B, const TMyPoint& C, const TMyPoint& D, TMyPoint& R) {
    if (!LinesMeet(A, B, C, D, R)) ShowMessage("error");
}

Extended PointDirection(const TMyPoint& A, const TMyPoint& B) {
    const Extended dx = Ext(A.x) - Ext(B.x);
    const Extended t = dx == 0 ? kHalfPi : std::atan((Ext(A.y) - Ext(B.y)) / dx);
    return AdjustByQuadrant(t, A, B);
}

Extended RotationAngle(const TMyShape* /*Shape*/, const TMyPoint& FromPt, const TMyPoint& ToPt,
                       const TMyPoint& Centre) {
    const Extended g = RawRotationAngle(FromPt, Centre);
    const Extended h = RawRotationAngle(ToPt, Centre);
    return h - g;
}

// ---- Arrow heads ----

void ArrowBarbs(const TMyPoint& Tip, const TMyPoint& From, Extended L, TMyPoint (&R)[2], float HalfAngle) {
    BarbsAt(Tip, From, L, HalfAngle, R);
}

void MoveAlongLine(const TMyPoint& P1, const TMyPoint& P2, int D, TMyPoint (&R)[2]) {
    BarbsAt(P1, P2, D, 0.0f, R);
}

// ---- Distances ----

namespace {

// Distance from P to the segment A-B, in extended precision.
Extended SegmentDistance(const TPoint& A, const TPoint& B, const TPoint& P) {
    const Extended ax = A.X, ay = A.Y;
    const Extended dx = static_cast<Extended>(B.X) - ax, dy = static_cast<Extended>(B.Y) - ay;
    const Extended px = static_cast<Extended>(P.X) - ax, py = static_cast<Extended>(P.Y) - ay;
    const Extended len2 = dx * dx + dy * dy;
    const Extended t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, Extended{0}, Extended{1}) : 0;
    return std::hypot(px - t * dx, py - t * dy);
}

}  // namespace

// The rounding is the one of MyPointDistance: a distance of 9.5 counts as 10.
bool NearPolyline(const TArrPoint& Vertices, const TPoint& Pt, int Distance) {
    if (Vertices.empty()) return false;
    if (Vertices.size() == 1) return RoundToInt64(SegmentDistance(Vertices[0], Vertices[0], Pt)) < Distance;
    for (size_t i = 0; i + 1 < Vertices.size(); ++i)
        if (RoundToInt64(SegmentDistance(Vertices[i], Vertices[i + 1], Pt)) < Distance) return true;
    return false;
}

// One pass of Sutherland-Hodgman per edge of R. Points are kept in extended precision
// between the passes and rounded once at the end.
TArrPoint ClipOutlineToRect(const TArrPoint& Vertices, const TRect& R) {
    struct P {
        Extended x, y;
    };
    std::vector<P> pts;
    pts.reserve(Vertices.size());
    for (const TPoint& v : Vertices) pts.push_back({static_cast<Extended>(v.X), static_cast<Extended>(v.Y)});
    // Keeps the side where Inside(p) holds; Cross gives the crossing of the edge a-b with the line.
    auto clip = [&pts](auto Inside, auto Cross) {
        std::vector<P> out;
        for (size_t i = 0; i < pts.size(); ++i) {
            const P& a = pts[i];
            const P& b = pts[(i + 1) % pts.size()];
            const bool ina = Inside(a), inb = Inside(b);
            if (ina) out.push_back(a);
            if (ina != inb) out.push_back(Cross(a, b));
        }
        pts.swap(out);
    };
    auto atX = [](const P& a, const P& b, Extended x) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    auto atY = [](const P& a, const P& b, Extended y) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    const Extended l = R.Left, t = R.Top, r = R.Right, b = R.Bottom;
    clip([l](const P& p) { return p.x >= l; }, [&](const P& p, const P& q) { return atX(p, q, l); });
    clip([r](const P& p) { return p.x <= r; }, [&](const P& p, const P& q) { return atX(p, q, r); });
    clip([t](const P& p) { return p.y >= t; }, [&](const P& p, const P& q) { return atY(p, q, t); });
    clip([b](const P& p) { return p.y <= b; }, [&](const P& p, const P& q) { return atY(p, q, b); });
    TArrPoint result(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) result[i] = {RoundToInt(pts[i].x), RoundToInt(pts[i].y)};
    return result;
}

// ---- Point arrays ----

bool ValidPointIndex(int Index, const TArrMyPoint& A) {
    return Index >= 0 && static_cast<std::size_t>(Index) < A.size();
}

// A failed growth leaves the array as it was (vector insertion of a trivially
// copyable element has no effect when it throws).
bool AppendMyPoint(const TMyPoint& P, TArrMyPoint& A) {
    try {
        A.push_back(P);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool InsertMyPoint(const TMyPoint& P, int Index, TArrMyPoint& A) {
    if (!ValidPointIndex(Index, A))
        return false;
    try {
        A.insert(A.begin() + Index, P);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void DeleteMyPoint(int Index, TArrMyPoint& A) {
    if (ValidPointIndex(Index, A))
        A.erase(A.begin() + Index);
}

// ---- Text ----

// The canvas font keeps its own resolution (the screen's, or the printer's on
// the printer canvas); only the point size and the logical-font attributes are
// taken over, so the size in pixels follows the canvas.
void DrawRotatedText(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font, double AAngle,
                     double Scale) {
    TFont& f = Canvas.Font();
    f.SetColor(Font.Color());
    f.SetSize(ScaledFontSize(Canvas, Font, Scale));
    const int escapement = EscapementOf(AAngle);
    f.SetStyle(Font.Style());
    f.SetWeight((Font.Style() & fsBold) != 0 ? 700 : 400);
    f.SetCharset(Font.Charset());
    f.SetEscapement(escapement);
    f.SetOrientation(escapement);
    f.SetQuality(fqAntialiased);
    f.SetName(Font.Name());
    Canvas.SetBkMode(bkTransparent);
    Canvas.TextOut(X, Y, Text);
}

// Measures with a hairline-weight, unadorned font so that the extent depends on
// the face, size and angle only; the output quality stays as the canvas has it.
void MeasureRotatedText(TCanvas& Canvas, const std::string& Text, const TFont& Font, double AAngle, double Scale,
                        TSize& Extent) {
    TFont& f = Canvas.Font();
    f.SetSize(ScaledFontSize(Canvas, Font, Scale));
    f.SetColor(Font.Color());
    const int escapement = EscapementOf(AAngle);
    f.SetStyle(0);
    f.SetWeight(1);
    f.SetCharset(Font.Charset());
    f.SetEscapement(escapement);
    f.SetOrientation(escapement);
    f.SetName(Font.Name());
    Extent = Canvas.TextExtent(Text);
}

// ---- Devices and styles ----

bool IsMonochromePrinter() { return Printer().NumColors() == 2; }

void SetXorStyle(TCanvas& Canvas) {
    const bool layer = Canvas.PreviewLayer();
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Pen().SetColor(clWhite);
    Canvas.Pen().SetStyle(layer ? psSolid : psDot);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetMode(layer ? pmCopy : pmXor);
}

}  // namespace dduv
