// Drawing files: the whole drawing (the settings a drawing needs, the layers, every
// shape with its class name) in one stream, and back.
//
// Layout, little-endian (container version 2):
//   "DDUVDRAW"  container version (Int32, 2)
//   header length (Int32), then the header:
//     shape format tag (Text), settings (see WriteDrawingSettings),
//     layer count, then per layer: id (Int32), name (Text), visible (Byte);
//     current layer id, next layer id, next shape number, shape count
//   CRC-32 (UInt32) of every byte from the magic to the end of the header
//   per shape: entry length (Int32), then the entry:
//     class name (Text), record length (Int32), the shape's own stream record, then the full
//     texts of its cut strings: count, then (ordinal of the Str item in the record, Text)
//     pairs, then its font height (Int32: the record's font size in whole points would round
//     it), then the state the record leaves out: the kState bits (Byte), the rotation centre
//     (two Singles), the font's weight, escapement and orientation (Int32 each) and quality
//     (Byte), and for images the picture's see-through mode (Byte) and colour (Int32)
//   CRC-32 of the entry length and the entry
//   "DEND"
// Text is an Int32 length and that many bytes: the container's own strings are never cut.
// Each checksum is tested before its part is read, so damage anywhere is refused with the
// position of the part it is in, however the damaged bytes would read.
//
// Version 1 files (no lengths, no checksums, the entry ending at the state byte) are still
// read; their shapes turn about the centres of their bounds.
//
// Loading reads and checks everything into new objects first and only then replaces the
// drawing, so a damaged file leaves the control as it was. Saving makes the same checks and
// raises EWriteError for a drawing that could not be loaded again (a host may write any value
// into a shape's fields).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "cad/control/ControlAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/control/DrawingError.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/StreamIO.h"
#include "toolkit/Environment.h"

namespace dduv {

namespace {

constexpr char kMagic[8] = {'D', 'D', 'U', 'V', 'D', 'R', 'A', 'W'};
constexpr char kEndMark[4] = {'D', 'E', 'N', 'D'};
constexpr std::int32_t kContainerVersion = 2;
constexpr std::int32_t kContainerVersionUnchecked = 1;   // before lengths and checksums
constexpr int kMaxLayers = 255;

// A failure found while reading: what, where (Offset) and in which part (Context).
struct TReadFailure {
    std::string What;
    std::int64_t Offset;
};

[[noreturn]] void Fail(const std::string& What, std::int64_t Offset) { throw TReadFailure{What, Offset}; }

void WriteText32(TStream& S, const std::string& Text) {
    WriteInt32(S, static_cast<std::int32_t>(Text.size()));
    S.WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
}

std::string ReadText32(TStream& S) {
    const std::int32_t n = ReadCount(S, 1);
    std::string s(static_cast<std::size_t>(n), '\0');
    S.ReadBuffer(s.data(), n);
    return s;
}

// What a user set on a shape that its stream record does not hold: without it a drawing
// would come back unlocked, with every caption shown and every hand-edited route given back
// to the router.
constexpr std::uint8_t kStateLocked = 1;
constexpr std::uint8_t kStateCaptionShow = 2;
constexpr std::uint8_t kStateAutoRoute = 4;   // link lines only
constexpr std::uint8_t kStateAll = kStateLocked | kStateCaptionShow | kStateAutoRoute;

std::uint8_t ShapeStateOf(const TMyShape& Shape) {
    std::uint8_t bits = 0;
    if (Shape.Locked()) bits |= kStateLocked;
    if (Shape.CaptionShow()) bits |= kStateCaptionShow;
    if (Shape.IsLinkLine() && static_cast<const TMyLinkLine&>(Shape).AutoRoute()) bits |= kStateAutoRoute;
    return bits;
}

// Stored into the fields: locking through the setter would lock the members as well, and
// they carry their own state.
void RestoreShapeState(TMyShape& Shape, std::uint8_t Bits) {
    TControlAccess::SetLockedFlag(Shape, (Bits & kStateLocked) != 0);
    Shape.SetCaptionShow((Bits & kStateCaptionShow) != 0);
    if (Shape.IsLinkLine()) static_cast<TMyLinkLine&>(Shape).SetAutoRoute((Bits & kStateAutoRoute) != 0);
}

template <typename E>
E ReadEnumOf(TStream& S, int Count) {
    return static_cast<E>(ReadOrdinal(S, Count));
}

// The rest of what a shape holds beside its record: where it turns, the parts of its font
// that the record has no item for, and an image's fixed see-through colour.
void WriteShapeExtras(TStream& S, TMyShape& Shape) {
    WriteSingle(S, Shape.RotateCentre().x);
    WriteSingle(S, Shape.RotateCentre().y);
    const TFont& f = std::as_const(Shape).Font();
    WriteInt32(S, f.Weight());
    WriteInt32(S, f.Escapement());
    WriteInt32(S, f.Orientation());
    WriteByte(S, static_cast<std::uint8_t>(f.Quality()));
    if (auto* image = dynamic_cast<TMyImage*>(&Shape)) {
        WriteByte(S, static_cast<std::uint8_t>(image->Bitmap().TransparentMode()));
        WriteInt32(S, image->Bitmap().TransparentMode() == tmFixed ? image->Bitmap().TransparentColor() : 0);
    }
}

void ReadShapeExtras(TStream& S, TMyShape& Shape) {
    const std::int64_t at = S.Position();
    TMyPoint centre;
    centre.x = ReadSingle(S);
    centre.y = ReadSingle(S);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) Fail("a rotation centre that is not a number", at);
    TControlAccess::SetRotateCentre(Shape, centre);
    TFont f;
    f.Assign(std::as_const(Shape).Font());
    f.SetWeight(ReadInt32(S));
    f.SetEscapement(ReadInt32(S));
    f.SetOrientation(ReadInt32(S));
    f.SetQuality(ReadEnumOf<TFontQuality>(S, fqAntialiased + 1));
    if (!f.SameSettings(std::as_const(Shape).Font())) Shape.SetFont(f);   // else it stays shared
    if (auto* image = dynamic_cast<TMyImage*>(&Shape)) {
        const auto mode = ReadEnumOf<TTransparentMode>(S, tmFixed + 1);
        const TColor colour = ReadInt32(S);
        TBitmap& picture = TControlAccess::Picture(*image);
        if (mode == tmFixed) picture.SetTransparentColor(colour);
        else picture.SetTransparentMode(tmAuto);
    }
}

// A version 1 file holds no rotation centre: the centre of the bounds is where a shape made
// or sized by the mouse turns.
void GuessRotateCentre(TMyShape& Shape) {
    if (Shape.PointCount() == 0) return;
    TMyPoint centre;
    Shape.GetBoundsCentre(centre);
    TControlAccess::SetRotateCentre(Shape, centre);
}

// Fills in the Int32 length written at At with the bytes written after it so far.
void PatchLength(TFullTextStream& S, std::int64_t At) {
    const std::int64_t end = S.Position();
    S.SetPosition(At);
    WriteInt32(S, static_cast<std::int32_t>(end - At - 4));
    S.SetPosition(end);
}

void WriteCrc(TFullTextStream& S, std::int64_t From) {
    WriteInt32(S, static_cast<std::int32_t>(Crc32(S.Memory() + From, static_cast<std::size_t>(S.Position() - From))));
}

// The Size bytes at At and the checksum after them, which must match. A build for fuzzing
// reads on without it, so that the fuzzer's changes reach the parts behind the checksums.
void CheckCrc(const TFullTextStream& S, std::int64_t At, std::int64_t Size, const std::string& Part) {
    if (Size < 4 || At > S.Size() - 4 - Size) Fail(Part + " is damaged or cut short: its length goes past the file", At);
    std::uint32_t stored = 0;
    for (int i = 3; i >= 0; --i) stored = stored << 8 | S.Memory()[At + Size + i];
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    if (Crc32(S.Memory() + At, static_cast<std::size_t>(Size)) != stored)
        Fail(Part + " is damaged: its checksum does not match", At);
#else
    (void)stored;
#endif
}

// ---------------------------------------------------------------- style objects

void WritePen(TStream& S, const TPen& P) {
    WriteInt32(S, P.Color());
    WriteByte(S, static_cast<std::uint8_t>(P.Mode()));
    WriteByte(S, static_cast<std::uint8_t>(P.Style()));
    WriteInt32(S, P.Width());
}

void ReadPen(TStream& S, TPen& P) {
    P.SetColor(ReadInt32(S));
    P.SetMode(ReadEnumOf<TPenMode>(S, pmNotXor + 1));
    P.SetStyle(ReadEnumOf<TPenStyle>(S, psInsideFrame + 1));
    P.SetWidth(ReadInt32(S));
}

// A bitmap item that must be readable when it is there.
void ReadPicture(TStream& S, std::unique_ptr<TBitmap>& Bitmap) {
    const std::int64_t at = S.Position();
    ReadBitmap(S, Bitmap);
    if (!Bitmap && S.Position() - at > 8) Fail("a picture that is not a readable BMP file", at);
}

void WriteBrush(TStream& S, const TBrush& B) {
    WriteInt32(S, B.Color());
    WriteByte(S, static_cast<std::uint8_t>(B.Style()));
    WriteBitmap(S, B.Bitmap());
}

void ReadBrush(TStream& S, TBrush& B) {
    B.SetColor(ReadInt32(S));
    B.SetStyle(ReadEnumOf<TBrushStyle>(S, bsDiagCross + 1));
    std::unique_ptr<TBitmap> bitmap;
    ReadPicture(S, bitmap);
    B.SetBitmap(bitmap.get());
}

// The font exactly as it is: the height in pixels (not the size in points, which would round)
// and the whole name.
void WriteFontExact(TStream& S, const TFont& F) {
    WriteText32(S, F.Name());
    WriteByte(S, F.Charset());
    WriteInt32(S, F.Color());
    WriteInt32(S, F.PixelsPerInch());
    WriteInt32(S, F.Height());
    WriteByte(S, static_cast<std::uint8_t>(F.Pitch()));
    WriteByte(S, static_cast<std::uint8_t>(F.Style() & 0xFF));
}

void ReadFontExact(TStream& S, TFont& F) {
    F.SetName(ReadText32(S));
    F.SetCharset(ReadByte(S));
    F.SetColor(ReadInt32(S));
    const std::int64_t at = S.Position();
    const std::int32_t ppi = ReadInt32(S);
    if (ppi <= 0) Fail("a font resolution of " + std::to_string(ppi) + " pixels per inch", at);
    F.SetPixelsPerInch(ppi);
    F.SetHeight(ReadInt32(S));
    F.SetPitch(ReadEnumOf<TFontPitch>(S, fpFixed + 1));
    F.SetStyle(ReadByte(S) & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
}

}  // namespace

// ---------------------------------------------------------------- settings

namespace {

// One setting of the drawing settings' field list, written and read by its type: enumerations
// as a byte holding the ordinal, flags as a byte, counts and colours as Int32, bytes as bytes.
template <typename T>
void WriteSetting(TStream& S, const T& V) {
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool> || std::is_same_v<T, unsigned char>)
        WriteByte(S, static_cast<std::uint8_t>(V));
    else if constexpr (std::is_same_v<T, double>)
        WriteDouble(S, V);
    else
        WriteInt32(S, static_cast<std::int32_t>(V));
}
void WriteSetting(TStream& S, const std::string& V) { WriteText32(S, V); }
void WriteSetting(TStream& S, const TPen& V) { WritePen(S, V); }
void WriteSetting(TStream& S, const TBrush& V) { WriteBrush(S, V); }
void WriteSetting(TStream& S, const TFont& V) { WriteFontExact(S, V); }
void WriteSetting(TStream& S, const TBitmap& V) { WriteBitmap(S, &V); }
void WriteSetting(TStream& S, const TGridObject& G) {
    WriteInt32(S, G.GridColor());
    WriteByte(S, G.GridHeight());
    WriteByte(S, G.GridWidth());
    WriteByte(S, G.GridPenSize());
    WriteByte(S, G.GridShow());
    WriteByte(S, static_cast<std::uint8_t>(G.GridType()));
}

// How many values each enumeration of the settings has: a stored ordinal beyond them is refused.
constexpr int OrdinalCount(TPageStyle) { return CustomerPage + 1; }
constexpr int OrdinalCount(TPrinterOrientation) { return poLandscape + 1; }
constexpr int OrdinalCount(TUnits) { return inch + 1; }
constexpr int OrdinalCount(TXYMode) { return Mode3 + 1; }
constexpr int OrdinalCount(TBkBitmapMode) { return LeftTop + 1; }
constexpr int OrdinalCount(TLinkLineDrawStyle) { return lldsFree + 1; }
constexpr int OrdinalCount(TArrowStyle) { return ADouble + 1; }
constexpr int OrdinalCount(TAlignment) { return taCenter + 1; }

template <typename T>
void ReadSetting(TStream& S, const char* Name, T& V) {
    if constexpr (std::is_enum_v<T>) {
        V = ReadEnumOf<T>(S, OrdinalCount(T{}));
    } else if constexpr (std::is_same_v<T, bool>) {
        V = ReadByte(S) != 0;
    } else if constexpr (std::is_same_v<T, unsigned char>) {
        V = ReadByte(S);
    } else if constexpr (std::is_same_v<T, double>) {
        V = ReadDouble(S);
    } else if constexpr (std::is_same_v<T, unsigned>) {
        const std::int64_t at = S.Position();
        const std::int32_t v = ReadInt32(S);
        if (v < 0) Fail(std::string("a negative ") + Name, at);
        V = static_cast<unsigned>(v);
    } else {
        V = ReadInt32(S);
    }
}
void ReadSetting(TStream& S, const char*, std::string& V) { V = ReadText32(S); }
void ReadSetting(TStream& S, const char*, TPen& V) { ReadPen(S, V); }
void ReadSetting(TStream& S, const char*, TBrush& V) { ReadBrush(S, V); }
void ReadSetting(TStream& S, const char*, TFont& V) { ReadFontExact(S, V); }
void ReadSetting(TStream& S, const char*, TBitmap& V) {
    std::unique_ptr<TBitmap> picture;
    ReadPicture(S, picture);
    if (picture) V.Assign(*picture);
}
void ReadSetting(TStream& S, const char*, TGridObject& G) {
    G.SetGridColor(ReadInt32(S));
    G.SetGridHeight(ReadByte(S));
    G.SetGridWidth(ReadByte(S));
    G.SetGridPenSize(ReadByte(S));
    G.SetGridShow(ReadByte(S) != 0);
    G.SetGridType(ReadEnumOf<TGridType>(S, gNone + 1));
}

// Reads every setting, then holds the values to the setters' ranges: a value a setter would
// refuse refuses the drawing, named at the byte where it is stored.
void ReadDrawingSettings(TStream& S, TDrawingSettings& D) {
    std::vector<std::pair<const char*, std::int64_t>> offsets;
    TDrawingSettings::ForEachField(
        [&](const char* Name, auto& Field) {
            offsets.emplace_back(Name, S.Position());
            ReadSetting(S, Name, Field);
        },
        D);
    if (const auto fault = D.Normalize()) {
        std::int64_t at = offsets.front().second;
        for (const auto& [name, offset] : offsets)
            if (fault->Field == name) at = offset;
        Fail(fault->What, at);
    }
}

}  // namespace

void WriteDrawingSettings(TStream& S, const TDrawingSettings& D) {
    TDrawingSettings::ForEachField([&](const char*, const auto& Field) { WriteSetting(S, Field); }, D);
}

// ---------------------------------------------------------------- layers

struct TDrawingLayers {
    std::vector<LayerRec> Layers;
    int CurrentLayer = -1;
    int NextLayerId = 0;
};

namespace {

void ReadLayers(TStream& S, TDrawingLayers& L) {
    const std::int64_t countAt = S.Position();
    const std::int32_t n = ReadCount(S, 9);
    if (n > kMaxLayers) Fail(std::to_string(n) + " layers (at most " + std::to_string(kMaxLayers) + ")", countAt);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t at = S.Position();
        LayerRec r;
        r.Id = ReadInt32(S);
        r.Name = ReadText32(S);
        r.Visible = ReadByte(S) != 0;
        if (r.Id < 0) Fail("a negative layer id", at);
        for (const LayerRec& o : L.Layers) {
            if (o.Id == r.Id) Fail("two layers with id " + std::to_string(r.Id), at);
            if (o.Name == r.Name) Fail("two layers named \"" + r.Name + "\"", at);
        }
        L.Layers.push_back(std::move(r));
    }
    const std::int64_t at = S.Position();
    L.CurrentLayer = ReadInt32(S);
    L.NextLayerId = ReadInt32(S);
    const bool currentKnown = std::any_of(L.Layers.begin(), L.Layers.end(),
                                          [&](const LayerRec& r) { return r.Id == L.CurrentLayer; });
    if (L.Layers.empty() ? L.CurrentLayer != -1 : !currentKnown) Fail("a current layer that is not a layer", at);
    for (const LayerRec& r : L.Layers)
        if (r.Id >= L.NextLayerId) Fail("a next layer id that is already given", at + 4);
}

}  // namespace

// ---------------------------------------------------------------- shapes

struct TDrawingShapes {
    int NextShapeNo = 0;
    std::vector<std::unique_ptr<TMyShape>> Shapes;
    std::vector<std::int64_t> Offsets;   // where each shape's entry starts
    std::vector<int> Numbers;            // each shape's number, in list order
    // Per shape: whether checking the whole list must look at it again. A shape in no group and
    // with no members whose own fields passed while it was read need not be: a hundred thousand
    // shapes do not stay in the processor's caches until the end of the file.
    std::vector<char> CheckAgain;
};

// A drawing read from a file, complete and checked, before it replaces the control's own.
struct TDeDUV::TDrawingParts {
    std::string Tag;   // the shape format the shapes were read in
    TDrawingSettings Settings;
    TDrawingLayers Layers;
    TDrawingShapes Shapes;
};

namespace {

// The climbs from shapes up through their groups, each shape passed once over all climbs, so
// that checking a deep nesting stays linear. A position outside the list ends a climb: the
// shape that names it is refused on its own turn. List is the shapes being read (owned) or
// the control's own (when a drawing is about to be saved).
template <typename List>
class TGroupClimb {
public:
    explicit TGroupClimb(const List& Shapes) : FShapes(Shapes), FState(Shapes.size(), kUnknown) {}

    // How often Shape is listed among the members of its own group (counted for every shape
    // at the first question, so that a group of many members is read through once, not once
    // per member).
    int TimesListed(int Shape) {
        if (FListed.empty()) {
            const int n = static_cast<int>(FShapes.size());
            FListed.assign(FShapes.size(), 0);
            for (int g = 0; g < n; ++g)
                for (int m : FShapes[static_cast<size_t>(g)]->Children())
                    if (m >= 0 && m < n && FShapes[static_cast<size_t>(m)]->Parent() == g) ++FListed[static_cast<size_t>(m)];
        }
        return FListed[static_cast<size_t>(Shape)];
    }

    // False when the groups above Shape lead back into a group already on the way.
    bool ReachesTop(int Shape) {
        const int n = static_cast<int>(FShapes.size());
        FPath.clear();
        int up = Shape;
        bool top = true;
        while (up >= 0 && up < n && FState[static_cast<size_t>(up)] != kReachesTop) {
            if (FState[static_cast<size_t>(up)] == kOnPath) {
                top = false;
                break;
            }
            FState[static_cast<size_t>(up)] = kOnPath;
            FPath.push_back(up);
            up = FShapes[static_cast<size_t>(up)]->Parent();
        }
        for (int p : FPath) FState[static_cast<size_t>(p)] = top ? kReachesTop : kUnknown;
        return top;
    }

private:
    enum : char { kUnknown, kOnPath, kReachesTop };
    const List& FShapes;
    std::vector<char> FState;
    std::vector<int> FPath;
    std::vector<int> FListed;
};

// The checks of shape I of N (its entry at At), in the order its faults are reported. Without
// Climb (while the list is still being read) the checks that look at other shapes are left out.
template <typename List>
void CheckShape(const List& Shapes, int I, int N, int NextShapeNo, std::int64_t At, const std::vector<LayerRec>& Layers,
                TGroupClimb<List>* Climb) {
    const int n = N;
    auto inList = [n](int i) { return i >= 0 && i < n; };
    const TMyShape& s = *Shapes[static_cast<size_t>(I)];
    // Named only for a message: building the text for every shape would cost more than the checks.
    auto who = [&] { return "shape " + std::to_string(I) + " (" + s.ClassName() + ") "; };
    if (s.Index() != I) Fail(who() + "says it is at list position " + std::to_string(s.Index()), At);
    if (s.ShapeNo() < 0 || s.ShapeNo() >= NextShapeNo)
        Fail(who() + "has number " + std::to_string(s.ShapeNo()) + ", which is not given yet", At);
    if (std::none_of(Layers.begin(), Layers.end(), [&](const LayerRec& r) { return r.Id == s.LayerId(); }))
        Fail(who() + "is on layer " + std::to_string(s.LayerId()) + ", which is not in the drawing", At);
    if (s.Parent() != -1 && (!inList(s.Parent()) || s.Parent() == I))
        Fail(who() + "names group " + std::to_string(s.Parent()) + ", which is not in the drawing", At);
    if (Climb && s.Parent() != -1 && Climb->TimesListed(I) != 1)
        Fail(who() + "is not listed once among the members of its group", At);
    if (Climb)
        for (int c : s.Children())
            if (!inList(c) || Shapes[static_cast<size_t>(c)]->Parent() != I)
                Fail(who() + "lists member " + std::to_string(c) + ", which is not its member", At);
    for (int l : s.LinkLines())
        if (!inList(l)) Fail(who() + "names link line " + std::to_string(l) + ", which is not in the drawing", At);
    if (!s.HasFiniteGeometry()) Fail(who() + "has a coordinate or angle that is not a number", At);
    if (!s.LinkEndsWithin(n)) Fail(who() + "is attached to a shape that is not in the drawing", At);
    if (Climb && !Climb->ReachesTop(I)) Fail(who() + "is, through its groups, a member of itself", At);
}

void CheckShapeRead(const TDrawingShapes& D, int I, int N, const std::vector<LayerRec>& Layers,
                    TGroupClimb<std::vector<std::unique_ptr<TMyShape>>>* Climb) {
    CheckShape(D.Shapes, I, N, D.NextShapeNo, D.Offsets[static_cast<size_t>(I)], Layers, Climb);
}

// Shape numbers are never given twice.
void CheckNumbersUnique(std::vector<int> Numbers, std::int64_t At) {
    std::sort(Numbers.begin(), Numbers.end());
    if (std::adjacent_find(Numbers.begin(), Numbers.end()) != Numbers.end()) Fail("two shapes with the same number", At);
}

// Shape I has just been read (of N in the list): its number is noted, and its own fields are
// checked while they are at hand. A fault is not reported yet: the file is read to its end
// first, and the checks of the whole list report the first fault in list order.
void NoteReadShape(TDrawingShapes& D, int I, int N, const std::vector<LayerRec>& Layers) {
    const TMyShape& s = *D.Shapes[static_cast<size_t>(I)];
    D.Numbers.push_back(s.ShapeNo());
    bool again = s.Parent() != -1 || !s.Children().empty();
    if (!again) {
        try {
            CheckShapeRead(D, I, N, Layers, nullptr);
        } catch (const TReadFailure&) {
            again = true;
        }
    }
    D.CheckAgain.push_back(again);
}

// Every list-position reference must name a shape of the drawing, groups and members must
// agree, no shape may be its own group at any depth, and every number must be given once:
// the control's walks rely on it.
void CheckShapes(const TDrawingShapes& D, const std::vector<LayerRec>& Layers) {
    const int n = static_cast<int>(D.Shapes.size());
    TGroupClimb climb(D.Shapes);
    for (int i = 0; i < n; ++i)
        if (D.CheckAgain[static_cast<size_t>(i)]) CheckShapeRead(D, i, n, Layers, &climb);
    CheckNumbersUnique(D.Numbers, D.Offsets.empty() ? 0 : D.Offsets.front());
}

// The control's own drawing passes the checks a drawing read from a file must pass, so that
// what is saved loads again: a host may have written impossible values into the fields.
void CheckShapesToSave(const TShapeList& Shapes, int NextShapeNo, const std::vector<LayerRec>& Layers) {
    const int n = static_cast<int>(Shapes.size());
    TGroupClimb climb(Shapes);
    std::vector<int> numbers;
    numbers.reserve(Shapes.size());
    for (int i = 0; i < n; ++i) {
        CheckShape(Shapes, i, n, NextShapeNo, i, Layers, &climb);
        numbers.push_back(Shapes[static_cast<size_t>(i)]->ShapeNo());
    }
    CheckNumbersUnique(std::move(numbers), 0);
}

}  // namespace

namespace {

// One shape entry, with its length before it and its checksum after it.
void WriteShapeEntry(TFullTextStream& S, TMyShape& Shape) {
    const std::int64_t entryAt = S.Position();
    WriteInt32(S, 0);
    WriteText32(S, Shape.ClassName());
    const std::int64_t lengthAt = S.Position();
    WriteInt32(S, 0);
    S.BeginRecord();
    Shape.SaveToStream(S);
    PatchLength(S, lengthAt);
    WriteInt32(S, static_cast<std::int32_t>(S.FullTexts().size()));
    for (const auto& [ordinal, text] : S.FullTexts()) {
        WriteInt32(S, ordinal);
        WriteText32(S, text);
    }
    WriteInt32(S, std::as_const(Shape).Font().Height());
    WriteByte(S, ShapeStateOf(Shape));
    WriteShapeExtras(S, Shape);
    PatchLength(S, entryAt);
    WriteCrc(S, entryAt);
}

}  // namespace

void TDeDUV::WriteDrawingShapes(TFullTextStream& S) {
    for (TMyShape* shape : FShapes) WriteShapeEntry(S, *shape);
}

// One shape entry: the class name, the record and the full texts that follow it (read first,
// so the record's strings come back whole), then the state the record leaves out. In a
// checked file the entry's bytes are tested against its checksum before any is read.
std::unique_ptr<TMyShape> TDeDUV::ReadDrawingShape(TFullTextStream& S, bool Checked) {
    const std::int64_t entryAt = S.Position();
    std::int64_t entryEnd = -1;
    if (Checked) {
        const std::int32_t size = ReadInt32(S);   // CheckCrc refuses a length beyond the file
        CheckCrc(S, entryAt, 4 + std::int64_t{size}, "the shape entry");
        entryEnd = entryAt + 4 + size;
    }
    const std::int64_t at = S.Position();
    const std::string className = ReadText32(S);
    std::unique_ptr<TMyShape> shape = CreateShapeByClassName(className, this);
    if (!shape) Fail("a shape of the unknown class \"" + className + "\"", at);
    const std::int32_t length = ReadCount(S, 1);
    const std::int64_t recordAt = S.Position();
    S.SetPosition(recordAt + length);
    const std::int32_t n = ReadCount(S, 8);
    std::vector<std::pair<int, std::string>> texts;
    for (std::int32_t i = 0; i < n; ++i) {
        const int ordinal = ReadInt32(S);
        texts.emplace_back(ordinal, ReadText32(S));
    }
    const std::int32_t fontHeight = ReadInt32(S);
    const std::int64_t stateAt = S.Position();
    const std::uint8_t state = ReadByte(S);
    if (state & ~kStateAll) Fail("a shape state with unknown bits", stateAt);
    const std::int64_t extrasAt = S.Position();
    S.SetFullTexts(std::move(texts));
    S.SetPosition(recordAt);
    try {
        shape->LoadFromStream(S);
    } catch (const EReadError&) {
        // A record that ends early ran into the bytes after it: report it as the record's fault.
        if (S.Position() > recordAt + length || S.Position() >= S.Size())
            Fail("the " + className + " record ends early", recordAt + length);
        throw;
    }
    if (S.Position() != recordAt + length)
        Fail("the " + className + " record holds " + std::to_string(length) + " bytes but its kind reads " +
                 std::to_string(S.Position() - recordAt),
             recordAt);
    if (S.FullTextsUsed() != static_cast<int>(S.FullTexts().size()))
        Fail("a long text kept for the " + className + " record that stands for none of its strings", recordAt + length);
    S.SetFullTexts({});
    S.SetPosition(extrasAt);
    if (std::as_const(*shape).Font().Height() != fontHeight) {   // else the font stays shared
        TFont font;
        font.Assign(std::as_const(*shape).Font());
        font.SetHeight(fontHeight);
        shape->SetFont(font);
    }
    RestoreShapeState(*shape, state);
    if (Checked) {
        ReadShapeExtras(S, *shape);
        if (S.Position() != entryEnd) Fail("the shape entry holds more than a shape", entryAt);
        S.SetPosition(entryEnd + 4);   // the checksum, tested above
    } else {
        GuessRotateCentre(*shape);
    }
    // The record renders the gradient before it reads the flips.
    if (shape->FGradientStyle != gsNone && (shape->FIsFlipHorz || shape->FIsFlipVert)) shape->RenderMirroredGradient();
    return shape;
}

// ---------------------------------------------------------------- saving

// The container's opening: magic, version and the checksummed header (shape format tag,
// settings, layers, counters and a shape count of Count). Returns where the settings start.
std::int64_t TDeDUV::WriteDrawingHeader(TFullTextStream& S, int Count) {
    S.WriteBuffer(kMagic, sizeof kMagic);
    WriteInt32(S, kContainerVersion);
    const std::int64_t headerLengthAt = S.Position();
    WriteInt32(S, 0);
    WriteText32(S, FVersion);
    const std::int64_t settingsAt = S.Position();
    WriteDrawingSettings(S, FSettings);
    WriteInt32(S, LayerCount());
    for (const LayerRec& r : FLayers) {
        WriteInt32(S, r.Id);
        WriteText32(S, r.Name);
        WriteByte(S, r.Visible);
    }
    WriteInt32(S, FCurrentLayer);
    WriteInt32(S, FNextLayerId);
    WriteInt32(S, FNextShapeNo);
    WriteInt32(S, Count);
    PatchLength(S, headerLengthAt);
    WriteCrc(S, 0);
    return settingsAt;
}

void TDeDUV::SaveToStream(TStream& Stream) {
    TFullTextStream s(static_cast<std::int64_t>(ShapeCount()) * 320 + 4096);   // a plain shape entry is about 260 bytes
    const std::int64_t settingsAt = WriteDrawingHeader(s, ShapeCount());
    CheckBeforeSaving(s, settingsAt);
    WriteDrawingShapes(s);
    s.WriteBuffer(kEndMark, sizeof kEndMark);
    // An empty memory stream (saving to a file, or to memory) takes the bytes without a copy.
    auto* memory = dynamic_cast<TMemoryStream*>(&Stream);
    if (memory && memory->Size() == 0 && memory->Position() == 0) {
        memory->TakeFrom(s);
        memory->SetPosition(memory->Size());
        return;
    }
    Stream.WriteBuffer(s.Memory(), s.Size());
}

// A drawing of this control's settings and layers whose shapes are Shapes (which hold their
// list positions among themselves): the container SaveToStream writes, in memory.
std::string TDeDUV::DrawingBytesOf(const std::vector<std::unique_ptr<TMyShape>>& Shapes) {
    TFullTextStream s(static_cast<std::int64_t>(Shapes.size()) * 320 + 4096);
    WriteDrawingHeader(s, static_cast<int>(Shapes.size()));
    for (const auto& shape : Shapes) WriteShapeEntry(s, *shape);
    s.WriteBuffer(kEndMark, sizeof kEndMark);
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// A copy of Shape outside the list, made by writing its entry and reading it back as the
// loader does, so that it holds exactly what a drawing file keeps of it (relations too).
// Nil for a shape the loader would refuse.
std::unique_ptr<TMyShape> TDeDUV::CopyShapeExactly(TMyShape& Shape) {
    TFullTextStream written(1024);
    WriteShapeEntry(written, Shape);
    TFullTextStream s(written.Memory(), written.Size());
    const std::string readVersion = FReadVersion;
    const TFlagHold keepStyles = HoldMemberStyles();
    FReadVersion = FVersion;   // the tag the entry was written in
    std::unique_ptr<TMyShape> copy;
    try {
        copy = ReadDrawingShape(s, true);
    } catch (const TReadFailure&) {
    } catch (const std::exception&) {
    }
    FReadVersion = readVersion;
    return copy;
}

// What the loader would refuse is not saved: the settings and layers just written are read
// back as the loader reads them, and the shapes pass the loader's checks.
void TDeDUV::CheckBeforeSaving(const TFullTextStream& Written, std::int64_t SettingsAt) {
    try {
        TFullTextStream header(Written.Memory(), Written.Size());
        header.SetPosition(SettingsAt);
        TDrawingSettings settings;
        ReadDrawingSettings(header, settings);
        TDrawingLayers layers;
        ReadLayers(header, layers);
        CheckShapesToSave(FShapes, FNextShapeNo, FLayers);
    } catch (const TReadFailure& f) {
        throw EWriteError("Drawing cannot be saved: " + f.What);
    } catch (const EReadError& e) {
        throw EWriteError(std::string("Drawing cannot be saved: ") + e.what());
    }
}

void TDeDUV::SaveToFile(const std::string& FileName) {
    TMemoryStream s;
    SaveToStream(s);
    s.SaveToFile(FileName);
}

// ---------------------------------------------------------------- loading

void TDeDUV::LoadFromStream(TStream& Stream) {
    const std::int64_t start = Stream.Position();
    const std::int64_t size = std::max<std::int64_t>(0, Stream.Size() - start);
    // A memory stream is read in place (nothing here writes to it); any other is copied first.
    std::vector<std::uint8_t> copy;
    const std::uint8_t* bytes = nullptr;
    if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
        bytes = memory->Memory() + std::min(start, memory->Size());
    } else {
        copy.resize(static_cast<size_t>(size));
        Stream.ReadBuffer(copy.data(), size);
        bytes = copy.data();
    }
    TDrawingParts parts;
    const std::int64_t read = ReadDrawing(bytes, size, parts);
    ReplaceDrawing(parts);
    Stream.SetPosition(start + read);
}

bool TDeDUV::ReadDrawingShapes(const std::string& Bytes, std::vector<std::unique_ptr<TMyShape>>& Shapes) {
    try {
        TDrawingParts parts;
        const auto size = static_cast<std::int64_t>(Bytes.size());
        // Bytes after the drawing's end mark are no part of it: such bytes are not a drawing.
        if (ReadDrawing(reinterpret_cast<const std::uint8_t*>(Bytes.data()), size, parts) != size) return false;
        Shapes = std::move(parts.Shapes.Shapes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int64_t TDeDUV::ReadDrawing(const std::uint8_t* Bytes, std::int64_t Size, TDrawingParts& Parts) {
    TFullTextStream s(Bytes, Size);

    // Shapes read with the file's tag and pass no style on to members while they are read;
    // both come back as they were whatever happens.
    struct Restore {
        TDeDUV& C;
        std::string ReadVersion = C.FReadVersion;
        bool KeepMemberStyles = C.FKeepMemberStyles;
        ~Restore() {
            C.FReadVersion = ReadVersion;
            C.FKeepMemberStyles = KeepMemberStyles;
        }
    } restore{*this};

    TDrawingSettings& settings = Parts.Settings;
    TDrawingLayers& layers = Parts.Layers;
    TDrawingShapes& shapes = Parts.Shapes;
    std::string context = "the file header";
    int shapeAt = -1;   // the shape being read: its part is named only when something fails
    try {
        char magic[sizeof kMagic];
        s.ReadBuffer(magic, sizeof magic);
        if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) Fail("this is not a drawing file", 0);
        const std::int32_t version = ReadInt32(s);
        if (version != kContainerVersion && version != kContainerVersionUnchecked)
            Fail("drawing file version " + std::to_string(version) + " is not one this program reads", 8);
        const bool checked = version == kContainerVersion;
        std::int64_t headerEnd = -1;
        if (checked) {
            const std::int32_t size = ReadInt32(s);   // CheckCrc refuses a length beyond the file
            CheckCrc(s, 0, 16 + std::int64_t{size}, "the file header");
            headerEnd = 16 + std::int64_t{size};
        }
        const std::int64_t tagAt = s.Position();
        const std::string tag = ReadText32(s);
        if (StreamVersionOf(tag) == kStreamVersionUnknown) Fail("unknown shape format \"" + tag + "\"", tagAt);
        context = "the drawing settings";
        ReadDrawingSettings(s, settings);
        context = "the layers";
        ReadLayers(s, layers);
        context = "the shapes";
        FReadVersion = tag;
        Parts.Tag = tag;
        FKeepMemberStyles = true;
        shapes.NextShapeNo = ReadInt32(s);
        const std::int32_t n = ReadCount(s, 16);
        if (checked) {
            if (s.Position() != headerEnd) Fail("the file header holds more than a header", 0);
            s.SetPosition(headerEnd + 4);   // the checksum, tested above
        }
        shapes.Shapes.reserve(static_cast<size_t>(n));
        shapes.Offsets.reserve(static_cast<size_t>(n));
        shapes.Numbers.reserve(static_cast<size_t>(n));
        shapes.CheckAgain.reserve(static_cast<size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            shapeAt = i;
            shapes.Offsets.push_back(s.Position());
            shapes.Shapes.push_back(ReadDrawingShape(s, checked));
            NoteReadShape(shapes, i, n, layers.Layers);
        }
        shapeAt = -1;
        context = "the end of the drawing";
        char end[sizeof kEndMark];
        const std::int64_t endAt = s.Position();
        s.ReadBuffer(end, sizeof end);
        if (std::memcmp(end, kEndMark, sizeof kEndMark) != 0) Fail("the drawing does not end where it should", endAt);
        CheckShapes(shapes, layers.Layers);
    } catch (const TReadFailure& f) {
        throw EDrawingError(f.What, f.Offset);
    } catch (const std::exception& e) {
        // Stream errors of the primitives, invalid names, anything else a record raises.
        if (shapeAt >= 0) context = "shape " + std::to_string(shapeAt);
        const bool early = s.Position() >= s.Size();
        throw EDrawingError(early ? "the file ends early (in " + context + ")" : std::string(e.what()) + " (in " + context + ")",
                            s.Position());
    }

    return s.Position();
}

// Nothing here can fail: the old drawing goes, the new one takes its place.
void TDeDUV::ReplaceDrawing(TDrawingParts& Parts) {
    DropUndoHistory();   // the history belongs to the drawing that goes
    ClearSelection();
    // A shape being drawn belongs to the drawing that goes: a link line's start names a list
    // position of it.
    DropShapeUnderConstruction();
    FCurrentShape = nullptr;
    FSelectedChild = nullptr;
    FShapeUnderMouse = nullptr;
    ClearHotHighlight();
    ClearJournal();
    FReadVersion = Parts.Tag;
    FShapes.Replace(std::move(Parts.Shapes.Shapes));
    FNextShapeNo = Parts.Shapes.NextShapeNo;
    FLayers = std::move(Parts.Layers.Layers);
    FCurrentLayer = Parts.Layers.CurrentLayer;
    FNextLayerId = Parts.Layers.NextLayerId;

    FSettings.Assign(Parts.Settings);
    ApplyPageSize();
    Invalidate();
}

void TDeDUV::LoadFromFile(const std::string& FileName) {
    TMemoryStream s;
    s.LoadFromFile(FileName, kMaxDrawingFileSize);
    LoadFromStream(s);
}

}  // namespace dduv
