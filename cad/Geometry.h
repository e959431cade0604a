// Stateless helpers on points, rectangles, angles and point arrays, and the
// rotated, zoom-scaled text that labels shapes. Inputs are floats; every
// intermediate is computed in extended precision and stored back as float.
// Angles are radians; y points down, so a positive angle turns clockwise.
#pragma once

#include <string>

#include "MyTypes.h"
#include "toolkit/Types.h"

namespace dduv {

class TCanvas;
class TFont;
class TMyShape;

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kHalfPi = kPi / 2;
constexpr long double kTwoPi = kPi * 2;

TPoint MyPointToPoint(const TMyPoint& P);           // each coordinate rounded, ties to even
TMyPoint PointToMyPoint(const TPoint& Pt);
TMyPoint MyPoint(float X, float Y);
void MyPointDelta(const TMyPoint& A, const TMyPoint& B, float& dx, float& dy);
void PointDelta(const TPoint& A, const TPoint& B, int& dx, int& dy);
void PointDeltaF(const TPoint& A, const TPoint& B, float& dx, float& dy);
int MyPointDistance(const TMyPoint& A, const TMyPoint& B);   // rounded
void RectFromPoints(const TPoint& A, const TPoint& B, TRect& R);
void InflateRectBy(const TRect& Src, int D, TRect& Dst);
void RoundMyRect(const TMyRect& R, TRect& Dst);
void OffsetMyRect(TMyRect& R, Extended dx, Extended dy);
void MyPointsBounds(const TArrMyPoint& A, TMyRect& R);      // A must not be empty
void RotateMyPoint(const TMyPoint& P, const TMyPoint& Centre, TMyPoint& R, float AAngle);
void NormalizeAngle(float& A);                               // folds into [-2pi, 2pi]
void ReduceQuarterTurn(float& A);                            // folds into (-pi/2, pi/2]
// Intersection of the line A-C with the line B-D; equal slopes show the message "error".
void LineIntersection(const TMyPoint& A, const TMyPoint& B, const TMyPoint& C, const TMyPoint& D, TMyPoint& R);
// The same intersection without a message: False for equal slopes, R then being the middle
// of A and C. For painting and hit testing, which must never ask the user anything.
bool LinesMeet(const TMyPoint& A, const TMyPoint& B, const TMyPoint& C, const TMyPoint& D, TMyPoint& R);
Extended PointDirection(const TMyPoint& A, const TMyPoint& B);   // A seen from B, in (0, 2pi]
// The middle of the segment A-B, computed exactly and rounded once to float.
TMyPoint SegmentMiddle(const TMyPoint& A, const TMyPoint& B);
// Whether V lies between A and B, ends excluded (A and B in either order).
bool StrictlyBetween(float V, float A, float B);
int CompareX(const TMyPoint& A, const TMyPoint& B);
int CompareY(const TMyPoint& A, const TMyPoint& B);
// Angle swept about Centre from FromPt to ToPt (positive: clockwise). Shape is not used.
Extended RotationAngle(const TMyShape* Shape, const TMyPoint& FromPt, const TMyPoint& ToPt, const TMyPoint& Centre);
void ArrowBarbs(const TMyPoint& Tip, const TMyPoint& From, Extended L, TMyPoint (&R)[2], float HalfAngle);
void MoveAlongLine(const TMyPoint& P1, const TMyPoint& P2, int D, TMyPoint (&R)[2]);
bool IsBottomLeftOf(const TMyPoint& A, const TMyPoint& B);
bool IsTopLeftOf(const TMyPoint& A, const TMyPoint& B);
bool IsTopRightOf(const TMyPoint& A, const TMyPoint& B);
bool IsBottomRightOf(const TMyPoint& A, const TMyPoint& B);
// Whether Pt lies at a rounded distance below Distance from the chain of straight pieces
// through Vertices (a single vertex counts as a point).
bool NearPolyline(const TArrPoint& Vertices, const TPoint& Pt, int Distance);
// The part of the closed outline Vertices that lies within R (right and bottom included),
// as an outline whose parts outside R run along R's edges: every pixel inside R keeps the
// number of windings it had. Crossings are rounded to pixels.
TArrPoint ClipOutlineToRect(const TArrPoint& Vertices, const TRect& R);
bool ValidPointIndex(int Index, const TArrMyPoint& A);
bool AppendMyPoint(const TMyPoint& P, TArrMyPoint& A);
bool InsertMyPoint(const TMyPoint& P, int Index, TArrMyPoint& A);
void DeleteMyPoint(int Index, TArrMyPoint& A);

// Text with its top-left corner at (X, Y), the font scaled by Scale (not on the printer) and
// turned by AAngle (radians, clockwise on screen), on a transparent background.
void DrawRotatedText(TCanvas& Canvas, int X, int Y, const std::string& Text, const TFont& Font,
                     double AAngle, double Scale);
void MeasureRotatedText(TCanvas& Canvas, const std::string& Text, const TFont& Font, double AAngle,
                        double Scale, TSize& Extent);
bool IsMonochromePrinter();
// The style previews are drawn in: a dotted XOR pen, or a solid one on a preview layer.
void SetXorStyle(TCanvas& Canvas);

}  // namespace dduv
