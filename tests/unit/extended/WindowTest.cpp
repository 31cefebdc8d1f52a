/*
 * Drives the Sonteva window and checks what it shows: its state after the first run, the resting
 * pendulum, tempo words, presets, cell marks, bar length, dragging and closing. The tests take the
 * window from the fixture's form, act on it through clicks, keys, mouse events or signals emitted
 * by hand, and then compare labels, flags and tile pictures. Many of them start from the first-run
 * state, so a change to that state reaches well beyond its own test. SontevaWindow fits the same
 * fixture to the typed suite that both windows share.
 */
#include "AppModul.h"
#include "Artwork.h"
#include "BothWindowsTest.h"
#include "DX7Sound.h"
#include "IndicatorLook.h"
#include "Program.h"
#include "SontevaFixture.h"
#include "WindowPos.h"
#include "audio/DirectSound.h"

#include <QLineEdit>
#include <QTest>
#include <cmath>

using Sonteva::frmMetronom;

namespace {
// Sonteva's window for the tests both windows share: START acts on the press; TAP's caption is
// black, dark grey when disabled.
struct SontevaWindow : SontevaFixture {
    void StartStop() { PressStartStop(); }
    static QColor TapCaption() { return Qt::black; }
    static QColor GreyedTapCaption() { return {100, 100, 100}; }
    static constexpr int CaptionPixels = 100;
};
} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sonteva, BothWindows, SontevaWindow);

// The pendulum's swing, the weight's scale, the tap and the bar's start pattern are tested by
// what they do; here is what the window shows after its first run.
TEST_F(SontevaFixture, FirstRunShowsTheMetronomeAtRestAtTempo120) {
    const frmMetronom& f = *form;
    EXPECT_EQ(f.lblBPM->text(), "120");
    EXPECT_EQ(f.lblTempo->text(), "Allegro");
    EXPECT_EQ(f.lblBeats->text(), "4");
    EXPECT_EQ(f.lblBeat->text(), "1");
    EXPECT_EQ(f.Check1->text(), "S T A R T");
    EXPECT_TRUE(f.Tap->isEnabled());
    // Both faders count from 0 while the labels count from 1, so 119 stands for tempo 120 and the
    // 3 below for four beats.
    EXPECT_EQ(f.Fader1->Value(), 119) << "the knob stands for the tempo shown";
    EXPECT_EQ(f.Fader2->Value(), 3);
    EXPECT_EQ(f.cboPresets->currentText(), "Normal");
    EXPECT_EQ(f.cboPresets->count(), 6);
    EXPECT_EQ(f.Combo1->currentText(), "Klack");
    EXPECT_EQ(f.Combo2->currentText(), "Bassdrum");
    EXPECT_EQ(f.Combo3->currentText(), "Snare");
    EXPECT_FALSE(f.chkAccent->isChecked());
    EXPECT_TRUE(f.Check2->isChecked());
    EXPECT_TRUE(IsTopmost(&f));
    EXPECT_TRUE(f.PicSlider->isVisible());
    EXPECT_EQ(f.PicSlider->pos(), QPoint(138, 131));
    EXPECT_FALSE(f.Label1->isVisible());
    EXPECT_EQ(f.size(), QSize(790, 509));
    EXPECT_EQ(f.windowTitle(), "Tiktavo Sonteva (Preview Version)");

    // Four beats in each row: tile 1 on in the first row, tile 3 on in the second.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.imgBeat[i]->isVisible(), i < 4) << i;
        EXPECT_EQ(f.imgSnare[i]->isVisible(), i < 4) << i;
        // Hidden cells carry marks too: the pattern repeats at index 4 in the first row and at
        // index 6 in the second, ready for a longer bar.
        EXPECT_EQ(f.imgBeat[i]->Picture(), Artwork::BeatTile(i + 1, i == 0 || i == 4)) << i;
        EXPECT_EQ(f.imgSnare[i]->Picture(), Artwork::BeatTile(i + 1, i == 2 || i == 6)) << i;
    }

    // The size is asserted first because the loop below would pass without a single check on an
    // empty list.
    ASSERT_EQ(DX7Sound::Slots.size(), 11u);
    for (const auto& slot : DX7Sound::Slots)
        EXPECT_EQ(slot.Loaded, FlagTrue);
}

TEST_F(SontevaFixture, PendulumAtRestStandsUprightWithTheWeightOverIt) {
    const QImage picture = *form->PicMet->hDC();
    const QImage frame = Artwork::MetronomeFrame().At(1.0);
    // The line is drawn in exclusive-or over the frame from the pivot up to y 20.
    for (int y : {25, 100, 300}) {
        // Exclusive-or with grey 120 turns a frame channel of 0 into 120 and one of 255 into 135.
        // It also cancels the alpha bytes of the two colours, which is why the comparison masks
        // down to the lower 24 bits.
        const QRgb expected = frame.pixel(154, y) ^ qRgb(120, 120, 120);
        EXPECT_EQ(picture.pixel(154, y) & 0xFFFFFF, expected & 0xFFFFFF) << y;
    }
    EXPECT_EQ(picture.pixel(120, 100), frame.pixel(120, 100)) << "away from the line the frame shows";
}

TEST_F(SontevaFixture, TempoWordsAtTheirBorders) {
    // Each word stands with the first and the last tempo of its range, so a border shifted by one
    // fails: 119 is still Moderato, 120 already Allegro. The last row is the largest qint16, and
    // tempos below 1 have no word.
    const std::pair<qint16, const char*> table[] = {{-5, ""},
                                                    {0, ""},
                                                    {1, "Larghissimo"},
                                                    {19, "Larghissimo"},
                                                    {20, "Largamente"},
                                                    {39, "Largamente"},
                                                    {40, "Largo"},
                                                    {59, "Largo"},
                                                    {60, "Larghetto"},
                                                    {65, "Larghetto"},
                                                    {66, "Adagio"},
                                                    {75, "Adagio"},
                                                    {76, "Andante"},
                                                    {107, "Andante"},
                                                    {108, "Moderato"},
                                                    {119, "Moderato"},
                                                    {120, "Allegro"},
                                                    {167, "Allegro"},
                                                    {168, "Presto"},
                                                    {199, "Presto"},
                                                    {200, "Prestissimo"},
                                                    {271, "Prestissimo"},
                                                    {32767, "Prestissimo"}};
    for (const auto& [tempo, word] : table)
        EXPECT_EQ(frmMetronom::Tempowort(tempo), QString::fromUtf8(word)) << tempo;
}

TEST_F(SontevaFixture, PresetsSetSoundsAccentsAndCells) {
    struct Case {
        const char* preset;
        const char *combo1, *combo2, *combo3;
        bool accents;
        std::vector<int> row1, row2;
    };
    // The order matters: "Englisch" expects the sounds and the accent box as "Normal" left them.
    // Placed right after "Rhythmus" it would find HiHat and a ticked box instead.
    const Case cases[] = {
        {"Kick", "HiHat", "Bassdrum", "HandClaps", true, {0, 4}, {}},
        {"Rhythmus", "HiHat", "Bassdrum", "Snare", true, {0, 4}, {2, 6}},
        {"Normal", "Klack", "Bassdrum", "Snare", false, {}, {}},
        // The counting presets leave the sounds and the accent box alone and clear the cells.
        {"Englisch", "Klack", "Bassdrum", "Snare", false, {}, {}},
    };
    for (const Case& c : cases) {
        form->cboPresets->setCurrentText(QString::fromLatin1(c.preset));
        // Qt sends activated only for a choice made by the user, so the test emits it after
        // setting the text.
        emit form->cboPresets->activated(form->cboPresets->currentIndex());
        EXPECT_EQ(form->Combo1->currentText(), c.combo1) << c.preset;
        EXPECT_EQ(form->Combo2->currentText(), c.combo2) << c.preset;
        EXPECT_EQ(form->Combo3->currentText(), c.combo3) << c.preset;
        EXPECT_EQ(form->chkAccent->isChecked(), c.accents) << c.preset;
        for (int i = 0; i < 8; ++i) {
            // The rows hold cell indices from 0, while BeatTile counts from 1: the {2, 6} of
            // "Rhythmus" means SnareCells[2] and [6], drawn as tiles 3 and 7.
            const bool on1 = std::count(c.row1.begin(), c.row1.end(), i) > 0;
            const bool on2 = std::count(c.row2.begin(), c.row2.end(), i) > 0;
            EXPECT_EQ(form->BeatCells[i], ToFlag(on1)) << c.preset << i;
            EXPECT_EQ(form->SnareCells[i], ToFlag(on2)) << c.preset << i;
            EXPECT_EQ(form->imgBeat[i]->Picture(), Artwork::BeatTile(i + 1, on1)) << c.preset << i;
            EXPECT_EQ(form->imgSnare[i]->Picture(), Artwork::BeatTile(i + 1, on2)) << c.preset << i;
        }
    }
}

TEST_F(SontevaFixture, ClickingACellTwiceRestoresIt) {
    // Cell 1 of the second row is visible in a bar of four and unmarked after the first run, so
    // the first click has to set it and the second to clear it.
    QTest::mouseClick(form->imgSnare[1], Qt::LeftButton);
    EXPECT_EQ(form->SnareCells[1], FlagTrue);
    EXPECT_EQ(form->imgSnare[1]->Picture(), Artwork::BeatTile(2, true));
    QTest::mouseClick(form->imgSnare[1], Qt::LeftButton);
    EXPECT_EQ(form->SnareCells[1], FlagFalse);
    EXPECT_EQ(form->imgSnare[1]->Picture(), Artwork::BeatTile(2, false));
}

TEST_F(SontevaFixture, BarLengthShowsAndHidesCellsKeepingTheirMarks) {
    auto setBarLength = [&](int beats) {
        // Scrolling carries no value, so the knob has to stand in its new place before the signal
        // goes out. Knob value 7 means a bar of 8 beats.
        form->Fader2->setValue(beats - 1);
        emit form->Fader2->Scrolling();
    };
    setBarLength(8);
    EXPECT_EQ(form->BeatsPerBar, 8);
    EXPECT_EQ(form->lblBeats->text(), "8");
    EXPECT_TRUE(form->imgBeat[7]->isVisible());
    EXPECT_TRUE(form->imgSnare[4]->isVisible());
    EXPECT_EQ(form->imgBeat[4]->Picture(), Artwork::BeatTile(5, true)) << "cell 5 was marked all along";

    // Shrinking to 2 hides the marked third cell of the second row; growing to 3 must bring it
    // back still marked, which fails if hiding a cell clears its flag.
    setBarLength(2);
    EXPECT_FALSE(form->imgBeat[2]->isVisible());
    EXPECT_FALSE(form->imgSnare[2]->isVisible());
    EXPECT_EQ(form->SnareCells[2], FlagTrue) << "a hidden cell keeps its mark";
    setBarLength(3);
    EXPECT_TRUE(form->imgSnare[2]->isVisible());
    EXPECT_EQ(form->imgSnare[2]->Picture(), Artwork::BeatTile(3, true));
}

TEST_F(SontevaFixture, StayOnTopBoxTakesTheWindowInAndOutOfTheTopmostBand) {
    QTest::mouseClick(form->Check2, Qt::LeftButton);
    EXPECT_FALSE(form->Check2->isChecked());
    EXPECT_FALSE(IsTopmost(form.get()));
    QTest::mouseClick(form->Check2, Qt::LeftButton);
    EXPECT_TRUE(IsTopmost(form.get()));
    // focusWidget() names the child that holds the focus within this window, so the click on the
    // box must have passed the focus on to dummy.
    EXPECT_EQ(form->focusWidget(), form->dummy);
}

TEST_F(SontevaFixture, DraggingThePictureMovesTheWindowByThePointersTravel) {
    form->move(200, 150);
    const QPoint start = form->pos();
    const QPointF grab(60, 80);
    const QPointF global = form->PicMet->mapToGlobal(grab);
    SendMouse(form->PicMet, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton, global);
    // The press is remembered in the picture's own coordinates, not in those of the screen.
    EXPECT_DOUBLE_EQ(form->DragStartX, 60);
    EXPECT_DOUBLE_EQ(form->DragStartY, 80);
    SendMouse(form->PicMet, QEvent::MouseMove, grab + QPointF(30, 20), Qt::NoButton, Qt::RightButton,
              global + QPointF(30, 20));
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
    // The window has already followed by (30, 20), so a pointer at (40, 25) from the press on the
    // screen lies only (10, 5) from the grabbed point within the picture. The window must end at
    // the whole travel, not at the sum of both moves.
    SendMouse(form->PicMet, QEvent::MouseMove, grab + QPointF(10, 5), Qt::NoButton, Qt::RightButton,
              global + QPointF(40, 25));
    EXPECT_EQ(form->pos(), start + QPoint(40, 25));
    // Without a button held the pointer only passes over the picture.
    SendMouse(form->PicMet, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton, global + QPointF(90, 90));
    EXPECT_EQ(form->pos(), start + QPoint(40, 25));
}

TEST_F(SontevaFixture, ClosingTheWindowEndsTheProgram) {
    form->close();
    EXPECT_TRUE(ProgramEnded());
    // Stopped is read after the close, so the window object must outlive its closing and not
    // delete itself.
    EXPECT_EQ(form->Stopped, FlagTrue);
}

TEST_F(SontevaFixture, TheAccentBoxShowsAWhiteBoxWithABlackTickAsTheStayOnTopBoxDoes) {
    ExpectWhiteBoxWithBlackTick(form->chkAccent);
    // The cast gives both entries of the braced list one type, which the loop needs.
    for (QCheckBox* box : {form->chkAccent, static_cast<QCheckBox*>(form->Check2)}) {
        SCOPED_TRACE(box->text().toStdString());
        // The caption keeps its grey on the black ground.
        EXPECT_NE(box->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(box->palette().color(QPalette::Window), QColor(Qt::black));
    }
}

TEST_F(SontevaFixture, PresetsFollowOnlyTheirExactNames) {
    // Typing and leaving the list depend on real keyboard focus, which a widget has only while its
    // window is active; the test stops here if activation fails.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QLineEdit* edit = form->cboPresets->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Selecting the old text first makes the typed keys replace it. They go in one by one as from
    // a user, so the completion of an editable combo box, which by default ignores letter case,
    // gets its chance to interfere.
    auto type = [&](const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    // Start from "Normal": accents off, all cells off.
    form->cboPresets->setCurrentIndex(0);
    emit form->cboPresets->activated(0);
    ASSERT_FALSE(form->chkAccent->isChecked());

    // Typed in the wrong letter case, Enter or leaving the list applies nothing.
    type("rhythmus");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(form->chkAccent->isChecked());
    EXPECT_EQ(form->BeatCells[0], FlagFalse);
    EXPECT_EQ(form->cboPresets->currentText(), "rhythmus");
    type("kick");
    form->dummy->setFocus();
    EXPECT_FALSE(form->chkAccent->isChecked());
    EXPECT_EQ(form->Combo1->currentText(), "Klack");
    EXPECT_EQ(form->cboPresets->currentText(), "kick");
    type("englisch");
    QTest::keyClick(edit, Qt::Key_Return);
    // Only the text can tell here: "Englisch" leaves the same sounds, accent box and empty cells
    // as "Normal", so applying it by mistake would not show in them.
    EXPECT_EQ(form->cboPresets->currentText(), "englisch") << "not the counting preset";

    // The exact name applies its preset.
    type("Rhythmus");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(form->chkAccent->isChecked());
    EXPECT_EQ(form->BeatCells[0], FlagTrue);
    EXPECT_EQ(form->SnareCells[2], FlagTrue);
    EXPECT_EQ(form->Combo1->currentText(), "HiHat");
}
