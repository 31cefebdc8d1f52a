/*
 * Checks how a Fader's nine settings start out, are restored from a PropertyBag, are saved back to
 * it and react to their setters. Whole instances are compared through the Settings struct, and the
 * order of change notices is read from a signal spy. Later tests cover the scale: a redraw clamps
 * the value, a setter without a redraw leaves it alone, and numbers beyond 16 bits throw.
 */
#include "FaderFixture.h"

#include <QSignalSpy>
#include <functional>
#include <stdexcept>

namespace {

// The nine settings of a fader, for comparing whole instances.
struct Settings {
    // The tests fill this struct by position, so the order of the fields must match both
    // SettingsOf and the brace lists in the cases.
    int max;
    int value;
    int style;
    bool halfMark;
    quint32 halfMarkColor;
    quint32 backColor;
    bool tickMarks;
    qint16 tickMarkCnt;
    int butSz;
    // The defaulted comparison covers each field, so a field added here is compared without
    // further work, though SettingsOf and PrintTo must be extended by hand.
    bool operator==(const Settings&) const = default;
};

// GoogleTest finds this function through the namespace of its argument and uses it in failure
// messages; without it a mismatch would be printed as raw bytes. It has to stay in the same
// namespace as Settings.
void PrintTo(const Settings& s, std::ostream* os) {
    *os << "Max " << s.max << " Value " << s.value << " Style " << s.style << " HalfMark " << s.halfMark
        << " HalfMarkColor " << s.halfMarkColor << " BackColor " << s.backColor << " TickMarks "
        << s.tickMarks << " TickMarkCnt " << s.tickMarkCnt << " ButSz " << s.butSz;
}

Settings SettingsOf(const Fader& f) {
    return {f.Max(),       f.Value(),     f.Style(),       f.HalfMark(), f.HalfMarkColor(),
            f.BackColor(), f.TickMarks(), f.TickMarkCnt(), f.ButSz()};
}

// Takes the first argument of each recorded emission, the property name, and keeps the order of
// emission.
QStringList Notices(const QSignalSpy& spy) {
    QStringList names;
    for (const auto& arguments : spy)
        names.append(arguments.at(0).toString());
    return names;
}

} // namespace

using FaderProperties = FaderFixture;

TEST_F(FaderProperties, NewInstanceWithoutStoredSettingsHasTheDefaults) {
    const Fader* fader = Place(PropertyBag{}, QSize(22, 200));
    EXPECT_EQ(SettingsOf(*fader), (Settings{100, 0, 0, false, 255, 0, true, 5, 0}));
    EXPECT_EQ(fader->DraggerSource(), fader->DraggerSourceV());
}

// Place is left out on purpose: no bag is read and no size is set, so the defaults, the knob and
// the width of 22 must come from the constructor.
TEST_F(FaderProperties, CreationAloneHasTheDefaultsAndTheSmallVerticalKnob) {
    const Fader fader;
    EXPECT_EQ(SettingsOf(fader), (Settings{100, 0, 0, false, 255, 0, true, 5, 0}));
    EXPECT_EQ(fader.DraggerSource(), fader.DraggerSourceV());
    EXPECT_EQ(fader.width(), 22);
}

// Settings missing from the bag take their defaults: Fader2 has no tickmarks entry and so reads
// true, while Fader1 stores false.
TEST_F(FaderProperties, StoredInstancesRestoreWithTheSmallKnobAsWorkingKnob) {
    struct Case {
        const char* name;
        PropertyBag bag;
        Settings expected;
    };
    const Case cases[] = {
        {"Fader1", Fader1Settings(), {249, 120, 1, false, 255, 0, false, 5, 1}},
        {"Fader2", Fader2Settings(), {7, 3, 1, false, 255, 0, true, 5, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fader* fader = Place(c.bag, QSize(222, 22));
        EXPECT_EQ(SettingsOf(*fader), c.expected);
        // Style was applied while ButSz still held 0.
        EXPECT_EQ(fader->DraggerSource(), fader->DraggerSourceH());
    }
}

// The order matters beyond the notices. A redraw clamps Value to Max, so 120 set while Max still
// held its default of 100 would read back as 100; Max therefore has to come first.
TEST_F(FaderProperties, RestoringSetsTheNineSettingsInTheirOrder) {
    Fader fader;
    QSignalSpy notices(&fader, &Fader::PropertyChanged);
    fader.ReadProperties(Fader1Settings());
    EXPECT_EQ(Notices(notices), (QStringList{"Max", "Value", "Style", "HalfMark", "HalfMarkColor",
                                             "BackColor", "TickMarks", "TickMarkCnt", "ButSz"}));
}

// Each number lies just outside what its setting can hold: 40000 and 70000 do not fit 16 signed
// bits, 2^40 does not fit an int, and 2^33 does not fit 32 unsigned bits. Restoring falls back to
// the default, unlike setValue, which throws for 40000.
TEST_F(FaderProperties, StoredValuesThatDoNotFitGiveTheirDefaults) {
    const Fader* fader = Place(PropertyBag{{"max", "many"},
                                           {"value", 40000},
                                           {"tickmarkcnt", 70000},
                                           {"butsz", qint64(1) << 40},
                                           {"backcolor", qint64(1) << 33}},
                               QSize(22, 200));
    EXPECT_EQ(SettingsOf(*fader), (Settings{100, 0, 0, false, 255, 0, true, 5, 0}));
}

TEST_F(FaderProperties, DefaultInstanceSavesNothing) {
    const Fader* fader = Place(PropertyBag{}, QSize(22, 200));
    PropertyBag bag;
    fader->WriteProperties(bag);
    EXPECT_TRUE(bag.Names().isEmpty());
}

TEST_F(FaderProperties, StoredInstancesSaveWhatDiffersFromTheDefaults) {
    struct Case {
        const char* name;
        PropertyBag bag;
        QStringList names;
        QVariantList values;
    };
    const Case cases[] = {
        {"Fader1",
         Fader1Settings(),
         {"Max", "Value", "Style", "TickMarks", "ButSz"},
         {249, QVariant::fromValue(qint16(120)), 1, false, 1}},
        {"Fader2",
         Fader2Settings(),
         {"Max", "Value", "Style", "ButSz"},
         {7, QVariant::fromValue(qint16(3)), 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fader* fader = Place(c.bag, QSize(222, 22));
        PropertyBag saved;
        fader->WriteProperties(saved);
        // An assertion rather than an expectation, because the loop below indexes names and values
        // together and relies on equal lengths.
        ASSERT_EQ(saved.Names(), c.names);
        for (int i = 0; i < c.names.size(); ++i) {
            const QVariant stored = saved.ReadProperty(c.names[i], QVariant());
            // The type is checked separately because QVariant compares numbers of different types
            // by value. Value has to be stored as a 16-bit number, whereas an int of 120 would
            // pass the plain comparison below.
            EXPECT_EQ(stored.metaType(), c.values[i].metaType()) << c.names[i].toStdString();
            EXPECT_EQ(stored, c.values[i]) << c.names[i].toStdString();
        }
    }
}

TEST_F(FaderProperties, SavingIntoTheDesignDataKeepsItsSpellingAndSizeKeys) {
    PropertyBag design = Fader1Settings();
    // An invalid default equals no number, so the entry is certain to be written.
    design.WriteProperty("_ExtentX", 5874, QVariant());
    Fader* fader = Place(design, QSize(222, 22));
    // 100 is the default of Max, so saving has to remove the "max" entry already in the design
    // data. Value keeps its lower-case spelling, and the size key, which the fader does not own,
    // stays untouched.
    fader->setMax(100);
    fader->setValue(60);
    fader->WriteProperties(design);
    EXPECT_EQ(design.Names(), (QStringList{"value", "style", "tickmarks", "butsz", "_ExtentX"}));
    EXPECT_EQ(design.ReadProperty("Value", 0).toInt(), 60);
    EXPECT_EQ(design.ReadProperty("Max", 100).toInt(), 100);
    EXPECT_EQ(design.ReadProperty("_extentx", 0).toInt(), 5874);
}

TEST_F(FaderProperties, EverySettingSurvivesSavingAndRestoring) {
    // The numbers strain the storage: 0x80FF0000 has its top bit set and exceeds a signed int, and
    // -3 would be lost in an unsigned type. Value stays at 0 and is not set below, which lets the
    // test check that it is left out of the bag.
    const Settings changed{1000, 0, 2, true, 0x80FF0000u, 0x00336699u, false, -3, 7};
    Fader* original = Place(PropertyBag{}, QSize(22, 200));
    original->setMax(changed.max);
    original->setStyle(changed.style);
    original->setHalfMark(changed.halfMark);
    original->setHalfMarkColor(changed.halfMarkColor);
    original->setBackColor(changed.backColor);
    original->setTickMarks(changed.tickMarks);
    original->setTickMarkCnt(changed.tickMarkCnt);
    original->setButSz(changed.butSz);
    PropertyBag bag;
    original->WriteProperties(bag);
    EXPECT_FALSE(bag.Names().contains("Value", Qt::CaseInsensitive)) << "Value is at its default";
    const Fader* restored = Place(bag, QSize(222, 22));
    EXPECT_EQ(SettingsOf(*restored), SettingsOf(*original));
}

// The new values all differ from the defaults. Scrolling must stay silent because it reports mouse
// movement, not changes made by code.
TEST_F(FaderProperties, EachSetterSendsOneNoticeNamedLikeItsKey) {
    struct Case {
        const char* name;
        std::function<void(Fader&)> set;
    };
    const Case cases[] = {
        {"Value", [](Fader& f) { f.setValue(10); }},
        {"Max", [](Fader& f) { f.setMax(50); }},
        {"Style", [](Fader& f) { f.setStyle(1); }},
        {"HalfMark", [](Fader& f) { f.setHalfMark(true); }},
        {"HalfMarkColor", [](Fader& f) { f.setHalfMarkColor(0xFF00); }},
        {"BackColor", [](Fader& f) { f.setBackColor(0x123456); }},
        {"TickMarks", [](Fader& f) { f.setTickMarks(false); }},
        {"TickMarkCnt", [](Fader& f) { f.setTickMarkCnt(9); }},
        {"ButSz", [](Fader& f) { f.setButSz(1); }},
    };
    for (const auto& c : cases) {
        Fader* fader = Place(PropertyBag{}, QSize(22, 200));
        QSignalSpy notices(fader, &Fader::PropertyChanged);
        QSignalSpy scrolling(fader, &Fader::Scrolling);
        c.set(*fader);
        EXPECT_EQ(Notices(notices), QStringList{c.name});
        EXPECT_EQ(scrolling.count(), 0) << c.name;
    }
}

// The knob's left edge is the clamped value times 190 / 249: for 120 that is 91.57, drawn at 92.
// 32767 and -32768 are the last numbers that fit 16 bits, so they are clamped rather than refused.
TEST_F(FaderProperties, ValueIsClampedIntoTheScaleByItsRedraw) {
    struct Case {
        int set;
        int reads;
        int knobLeft;
    };
    // Max 249 on 222 pixels: 190 / 249 pixels per step.
    const Case cases[] = {{300, 249, 190}, {-5, 0, 0}, {32767, 249, 190}, {-32768, 0, 0}, {120, 120, 92}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Fader* fader = Place(Fader1Settings(), QSize(222, 22));
        QSignalSpy scrolling(fader, &Fader::Scrolling);
        fader->setValue(c.set);
        EXPECT_EQ(fader->Value(), c.reads);
        EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), c.knobLeft, 1));
        EXPECT_EQ(scrolling.count(), 0);
    }
}

// The notice goes out before the number is narrowed, so a listener hears of a change that then
// fails. 32768 and -32769 are the first numbers past each end of the 16-bit range.
TEST_F(FaderProperties, ValueBeyondSixteenBitsFailsAfterTheNoticeAndChangesNothing) {
    for (const int number : {40000, 32768, -32769}) {
        SCOPED_TRACE(number);
        Fader* fader = Place(Fader1Settings(), QSize(222, 22));
        const QImage before = fader->Image();
        QSignalSpy notices(fader, &Fader::PropertyChanged);
        EXPECT_THROW(fader->setValue(number), std::overflow_error);
        EXPECT_EQ(Notices(notices), QStringList{"Value"});
        EXPECT_EQ(fader->Value(), 120);
        EXPECT_EQ(fader->Image(), before);
    }
}

TEST_F(FaderProperties, LoweringMaxTakesEffectAtTheNextRedraw) {
    Fader* fader = Place(Fader1Settings(), QSize(222, 22));
    const QImage before = fader->Image();
    fader->setMax(100);
    EXPECT_EQ(fader->Value(), 120);
    EXPECT_EQ(fader->Image(), before);
    // HalfMark already holds false; setting it again serves only to force a redraw, which brings
    // the value down from 120 to 100 and the knob to the end of its track at 190.
    fader->setHalfMark(false);
    EXPECT_EQ(fader->Value(), 100);
    EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 190, 1));
}

// The property keeps the number it was given, but the scale is worked out with 1: one step spans
// 190 / 1 = 190 pixels, and a value of 5 is cut to 1 with the knob at the far end.
TEST_F(FaderProperties, MaxBelowOneCountsAsOne) {
    for (const int max : {0, -5}) {
        SCOPED_TRACE(max);
        Fader* fader = Place(Fader1Settings(), QSize(222, 22));
        fader->setMax(max);
        EXPECT_EQ(fader->Max(), max);
        EXPECT_DOUBLE_EQ(fader->OneIncrement(), 190.0);
        fader->setValue(5);
        EXPECT_EQ(fader->Value(), 1);
        EXPECT_TRUE(ShowsAt(*fader, fader->DSH(), 190, 1));
    }
}
