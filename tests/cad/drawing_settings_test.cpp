// The drawing settings as one record: a fresh control holds the record's defaults, every
// field goes through the one field list to a file and back, and a file whose settings hold a
// value the setters refuse is refused at that value's byte, the drawing as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "cad/drawing_file_layout.h"
#include "cad/control/DeDUV.h"
#include "cad/control/DrawingError.h"
#include "cad/control/DrawingSettings.h"
#include "toolkit/Stream.h"

using namespace dduv;
using dduv::testing::FileBytes;
using dduv::testing::Get32;
using dduv::testing::Put32;
using dduv::testing::Reseal;

namespace {

constexpr auto Saved = dduv::testing::SavedDrawing;
constexpr auto Load = dduv::testing::LoadDrawing;

FileBytes Written(const TDrawingSettings& d) {
    TMemoryStream s;
    WriteDrawingSettings(s, d);
    return FileBytes(s.Memory(), s.Memory() + s.Size());
}

// Where the settings start in a saved file: after the magic, the container version, the
// header's length and the shape format tag.
size_t SettingsAt(const FileBytes& file) { return 20 + Get32(file, 16); }

// Cad's drawing saved, with its settings replaced by D and the checksums made right.
FileBytes WithSettings(TDeDUV& cad, const TDrawingSettings& d) {
    FileBytes file = Saved(cad);
    const size_t at = SettingsAt(file);
    const FileBytes old = Written(cad.DrawingSettings()), now = Written(d);
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + old.size()));
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), now.begin(), now.end());
    Put32(file, 12, static_cast<std::uint32_t>(Get32(file, 12) + now.size() - old.size()));
    Reseal(file);
    return file;
}

// Each field changed to another value that its setter accepts.
struct Vary {
    template <typename T>
    void operator()(const char*, T& v) const {
        if constexpr (std::is_enum_v<T>) v = static_cast<T>(v == 0 ? 1 : 0);
        else if constexpr (std::is_same_v<T, bool>) v = !v;
        else if constexpr (std::is_arithmetic_v<T>) v = static_cast<T>(v + 7);   // zoom 8, ratio 8, arrow length 37 ...
        else if constexpr (std::is_same_v<T, std::string>) v = "varied \xC3\xA9";
        else if constexpr (std::is_same_v<T, TPen>) v.SetWidth(3);
        else if constexpr (std::is_same_v<T, TBrush>) v.SetColor(clRed);
        else if constexpr (std::is_same_v<T, TFont>) v.SetHeight(-17);
        else if constexpr (std::is_same_v<T, TGridObject>) v.SetGridWidth(13);
        else if constexpr (std::is_same_v<T, TBitmap>) v.SetSize(3, 2);
        else static_assert(!sizeof(T), "a setting of a type this test does not vary");
    }
};

std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    TDrawingSettings d;
    TDrawingSettings::ForEachField([&](const char* name, auto&) { names.emplace_back(name); }, d);
    return names;
}

TEST(DrawingSettings, FreshControlHoldsTheRecordsDefaults) {
    TDeDUV cad;
    const TDrawingSettings defaults;
    EXPECT_TRUE(cad.DrawingSettings() == defaults);
    EXPECT_EQ(cad.ArrowAngle(), 10);
    EXPECT_EQ(cad.ArrowLength(), 30);
    EXPECT_EQ(cad.PageWidth(), 210u);
    EXPECT_EQ(cad.PageFootAlignment(), taRightJustify);
}

// Every field alone: the comparison sees the change, and writing, loading and the loader's
// copy into the control bring it back.
TEST(DrawingSettings, EveryFieldRoundTripsThroughAFile) {
    const std::vector<std::string> names = FieldNames();
    ASSERT_EQ(names.size(), 35u);
    for (const std::string& field : names) {
        SCOPED_TRACE(field);
        TDeDUV cad;
        TDrawingSettings varied;
        varied.Assign(cad.DrawingSettings());
        TDrawingSettings::ForEachField(
            [&](const char* name, auto& v) {
                if (field == name) Vary{}(name, v);
            },
            varied);
        EXPECT_FALSE(varied == cad.DrawingSettings());
        TDeDUV loaded;
        ASSERT_NO_THROW(Load(loaded, WithSettings(cad, varied)));
        EXPECT_TRUE(loaded.DrawingSettings() == varied);
    }
}

TEST(DrawingSettings, AllFieldsAtOnceRoundTripAndSaveAgainTheSame) {
    TDeDUV cad;
    TDrawingSettings varied;
    TDrawingSettings::ForEachField(Vary{}, varied);
    TDeDUV loaded;
    const FileBytes file = WithSettings(cad, varied);
    ASSERT_NO_THROW(Load(loaded, file));
    EXPECT_TRUE(loaded.DrawingSettings() == varied);
    EXPECT_EQ(Saved(loaded), file);
}

// A value the setter refuses refuses the drawing, with the setting's name and the byte where
// it is stored; the values at the ends of each range load. None of the stored settings'
// setters clamps, so no value is changed on the way in.
TEST(DrawingSettings, LoaderHoldsFileValuesToTheSettersRanges) {
    struct Case {
        const char* what;
        std::function<void(TDrawingSettings&)> spoil;
        const char* refusal;   // nullptr: loads as it is
        bool exactOffset;      // the first changed byte is where the field starts
    };
    const Case cases[] = {
        {"ArrowAngle 100000", [](TDrawingSettings& d) { d.ArrowAngle = 100000; }, "ArrowAngle of 100000", true},
        {"ArrowAngle 360", [](TDrawingSettings& d) { d.ArrowAngle = 360; }, "ArrowAngle of 360", true},
        {"ArrowAngle -1", [](TDrawingSettings& d) { d.ArrowAngle = -1; }, "ArrowAngle of -1", true},
        {"ArrowAngle 0", [](TDrawingSettings& d) { d.ArrowAngle = 0; }, nullptr, true},
        {"ArrowAngle 359", [](TDrawingSettings& d) { d.ArrowAngle = 359; }, nullptr, true},
        {"ArrowLength 3", [](TDrawingSettings& d) { d.ArrowLength = 3; }, "ArrowLength of 3", true},
        {"ArrowLength 81", [](TDrawingSettings& d) { d.ArrowLength = 81; }, "ArrowLength of 81", true},
        {"ArrowLength 10", [](TDrawingSettings& d) { d.ArrowLength = 10; }, nullptr, true},
        {"ArrowLength 80", [](TDrawingSettings& d) { d.ArrowLength = 80; }, nullptr, true},
        {"Zoom 0", [](TDrawingSettings& d) { d.Zoom = 0; }, "zoom that is not a positive number", false},
        {"Ratio NaN", [](TDrawingSettings& d) { d.Ratio = NAN; }, "ratio that is not a number", false},
        {"a page too wide for its zoom", [](TDrawingSettings& d) { d.PageWidth = 4000000; }, "page too large", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDeDUV cad;
        cad.AddShapeByCode(&cad, SpRectangle, "Box", {{20, 20}, {120, 20}, {120, 80}, {20, 80}}, 0, "");
        cad.SetArrowAngle(45);
        TDrawingSettings spoiled;
        spoiled.Assign(cad.DrawingSettings());
        c.spoil(spoiled);
        const FileBytes file = WithSettings(cad, spoiled);
        const FileBytes good = Written(cad.DrawingSettings()), bad = Written(spoiled);
        size_t changed = 0;
        while (changed < good.size() && good[changed] == bad[changed]) ++changed;
        const std::int64_t changedAt = static_cast<std::int64_t>(SettingsAt(file) + changed);
        const FileBytes before = Saved(cad);
        try {
            Load(cad, file);
            EXPECT_EQ(c.refusal, nullptr) << "loaded";
            EXPECT_TRUE(cad.DrawingSettings() == spoiled);
        } catch (const EDrawingError& e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            if (c.exactOffset) EXPECT_EQ(e.Offset(), changedAt) << e.what();
            else EXPECT_TRUE(e.Offset() <= changedAt && e.Offset() > changedAt - 8) << e.what();
            EXPECT_EQ(Saved(cad), before);
            EXPECT_EQ(cad.ArrowAngle(), 45);
        }
    }
}

}  // namespace
