/*
 * Builds the metronome window and turns its controls into a tempo, a bar of up to eight beats and
 * the sounds of each beat. Buttons, fader and tapped average all pass through SetWeightTempo,
 * which clamps the tempo, hands it to GetSldrTop and shows it. DecideBeat picks the sounds for
 * BarPos and returns a BeatMark, which ShowBeat displays and RewindBar can take back. BeatCells
 * and SnareCells hold the marked beats, and the tiles on screen have to change together with them.
 * The constructor only lays out and connects; FirstRun sets up sound, preset, cells and pendulum.
 */
#include "frmMetronom.h"

#include "Accessibility.h"
#include "AppModul.h"
#include "Artwork.h"
#include "CachedLabel.h"
#include "Commands.h"
#include "ControlLook.h"
#include "DX7Sound.h"
#include "Program.h"
#include "PropertyBag.h"

#include <QCompleter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Sonteva {

namespace {
// A transparent label: its text at the top, aligned as given.
template <typename Label = QLabel>
Label* MakeLabel(QWidget* parent, QRect geometry, const QString& caption, Qt::Alignment alignment,
                 const QColor& color, const QFont& font) {
    // The geometry counts from the parent's corner, so a label inside picBPM or picBeat is placed
    // within that picture and clipped by it.
    auto* label = new Label(caption, parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setFont(font);
    SetTextColor(label, color);
    return label;
}

void SetUpCombo(QComboBox* combo, QRect geometry, const QString& text, const QColor& color) {
    combo->setGeometry(geometry);
    // The box has to be editable before setEditText below, which does nothing on a plain list. The
    // text may name a sound that is not in the list yet: the lists are filled only after the
    // window is built.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFont(PixelFont(8.25, true));
    SetBackground(combo, Qt::black);
    SetTextColor(combo, color);
    combo->setEditText(text);
}

void SetUpBigButton(QPushButton* button, QRect geometry, const QString& caption) {
    button->setGeometry(geometry);
    button->setText(caption);
    button->setFont(PixelFont(21.75, true));
    SetBackground(button, QColor(128, 128, 128));
    SetTextColor(button, Qt::black);
}

// The design data of a fader: the settings that differ from the control's defaults.
PropertyBag FaderDesign(int max, int value, bool tickMarks) {
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("max"), max, 100);
    bag.WriteProperty(QStringLiteral("value"), value, 0);
    bag.WriteProperty(QStringLiteral("style"), 1, 0);
    bag.WriteProperty(QStringLiteral("tickmarks"), tickMarks, true);
    bag.WriteProperty(QStringLiteral("butsz"), 1, 0);
    return bag;
}

const QColor DarkRed(192, 0, 0);

// The presets that set sounds, accents and cells; the counting presets change none of them.
struct Preset {
    const char* name;
    const char* click;
    const char* accent1;
    const char* accent2;
    bool accents;
    std::vector<int> row1; // cells switched on, from 0
    std::vector<int> row2;
};
// With the bar of 4 beats set by FirstRun, "Rhythmus" marks beat 1 in the first row and beat 3 in
// the second. Its other cells, 4 and 6, stand for beats 5 and 7 and are heard only once the bar is
// made longer.
const Preset Presets[] = {
    {"Normal", "Klack", "Bassdrum", "Snare", false, {}, {}},
    {"Kick", "HiHat", "Bassdrum", "HandClaps", true, {0, 4}, {}},
    {"Rhythmus", "HiHat", "Bassdrum", "Snare", true, {0, 4}, {2, 6}},
};
// Each name is also the name of a folder below Count/, from which DecideBeat takes the spoken
// numbers. The entry here, the item added in FirstRun and the folder must be spelled alike.
const QString Counting[] = {QStringLiteral("Tikta"), QStringLiteral("Englisch"), QStringLiteral("Computer")};
} // namespace

frmMetronom::frmMetronom()
    : MetronomeForm(QSize(790, 509), 296), Picture1(new Surface(this)), picBPM(new Surface(this)),
      Fader1(new Fader(this)), Fader2(new Fader(this)), chkAccent(new QCheckBox(this)),
      cboPresets(new QComboBox(this)), shpBeat(new QFrame(this)), Combo2(new QComboBox(this)),
      Combo3(new QComboBox(this)), picBeat(new Surface(this)) {
    stayOnTopFocusesDummy_ = true;
    // Has to run before the connections: it creates the tempo buttons and the cells that are
    // connected below, and its own changes to check boxes and texts then reach no handler of this
    // class.
    Layout();

    connect(Check1, &CheckBoxButton::MouseDown, this, &frmMetronom::Check1MouseDown);
    for (int i = 0; i < 4; ++i)
        connect(cmdTempo[i], &QPushButton::clicked, this, [this, i] { cmdTempoClick(i); });
    connect(Fader1, &Fader::Scrolling, this, &frmMetronom::Fader1Scrolling);
    connect(Fader2, &Fader::Scrolling, this, &frmMetronom::Fader2Scrolling);
    connect(cboPresets, &QComboBox::activated, this, &frmMetronom::cboPresetsClick);
    for (int i = 0; i < 8; ++i) {
        connect(imgBeat[i], &Image::Click, this, [this, i] { ToggleCell(BeatCells, imgBeat, i); });
        connect(imgSnare[i], &Image::Click, this, [this, i] { ToggleCell(SnareCells, imgSnare, i); });
    }
    // With dummy as the context the connection ends when that widget is destroyed, so a late
    // signal cannot hand the focus to a widget that is gone.
    connect(chkAccent, &QCheckBox::clicked, dummy, [this] { HandFocusToDummy(); });
    connect(Combo2, &QComboBox::activated, dummy, [this] { HandFocusToDummy(); });
    connect(Combo3, &QComboBox::editTextChanged, dummy, [this] { HandFocusToDummy(); });
    // What a beat sounds like is decided ahead; a change is heard from the next beat that can
    // still have it.
    for (QComboBox* combo : {cboPresets, Combo1, Combo2, Combo3})
        connect(combo, &QComboBox::editTextChanged, this, &frmMetronom::BeatSettingsChanged);
    connect(chkAccent, &QCheckBox::toggled, this, &frmMetronom::BeatSettingsChanged);
    keysAndWheel_->AddWheelArea(picBPM);
    keysAndWheel_->AddWheelArea(Fader1);
    keysAndWheel_->AddSlider(Fader1);
    keysAndWheel_->AddSlider(Fader2, [this](int step) { Fader2->ScrollTo(Fader2->Value() + step); });

    LoadHandler();
}

void frmMetronom::Layout() {
    setWindowTitle(QStringLiteral("Tiktavo Sonteva (Preview Version)"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(Artwork::ProgramIconSet());
    SetBackground(this, Qt::black);
    const QColor grey(128, 128, 128), silver(192, 192, 192), pale(224, 224, 224);

    // The metronome.
    PicMet->setGeometry(0, 0, 308, 508);
    PicMet->SetPicture(Artwork::MetronomeFrame());
    PicSlider->setGeometry(136, 154, 32, 32);
    PicSlider->SetPicture(Artwork::Weight());
    Picture5->setGeometry(108, 342, 84, 22);
    Picture5->SetBackColor(QColor(128, 64, 0));
    Picture5->SetPicture(Artwork::PivotPlate());

    // The middle column.
    Picture1->move(310, 5);
    Picture1->SetPicture(Artwork::Logo());
    Picture1->SizeToPicture();
    Check2->setGeometry(368, 74, 136, 14);
    Check2->setText(QStringLiteral("immer im Vordergrund"));
    Check2->setToolTip(QStringLiteral("Immer im Vordergrund"));
    Check2->setChecked(true);
    Check2->setFont(PixelFont(8.25));
    SetBackground(Check2, Qt::black);
    SetTextColor(Check2, grey);
    SetIndicatorFace(Check2);
    Label5 = MakeLabel(this, {340, 100, 65, 17}, QStringLiteral("Sound:"), Qt::AlignRight, grey,
                       PixelFont(9.75, true));
    SetUpCombo(Combo1, {412, 98, 85, 21}, QStringLiteral("Klack"), QColor(0, 192, 0));
    Label4 = MakeLabel(this, {336, 132, 185, 17}, QStringLiteral("Schläge pro Minute (BPM)"),
                       Qt::AlignHCenter, silver, PixelFont(9.75));
    Label8 = MakeLabel(this, {336, 148, 185, 17}, QStringLiteral("bzw. Tempo:"), Qt::AlignHCenter, silver,
                       PixelFont(9.75));
    lblTempo = MakeLabel(this, {328, 166, 197, 21}, QStringLiteral("Allegro"), Qt::AlignHCenter, Qt::white,
                         PixelFont(12, true));
    // The position in this table is the index that cmdTempoClick and the accessible names use as
    // well. It does not run from left to right: "<<" has index 2 but stands leftmost, at x 312.
    // Reordering the rows would change what the buttons do.
    const struct {
        QRect geometry;
        const char* caption;
    } tempoButtons[] = {{{348, 190, 25, 57}, "<"},
                        {{484, 190, 25, 57}, ">"},
                        {{312, 190, 33, 57}, "<<"},
                        {{512, 190, 33, 57}, ">>"}};
    for (int i = 0; i < 4; ++i) {
        cmdTempo[i] = new QPushButton(QString::fromLatin1(tempoButtons[i].caption), this);
        cmdTempo[i]->setGeometry(tempoButtons[i].geometry);
        cmdTempo[i]->setFont(PixelFont(14.25, true));
        SetBackground(cmdTempo[i], QColor(240, 240, 240));
        SetTextColor(cmdTempo[i], Qt::black);
    }
    picBPM->setGeometry(379, 188, 100, 60);
    picBPM->SetSunkenBorder(true);
    picBPM->SetBackColor(Qt::black);
    // Measured from the contents rectangle after the border is set, so the number keeps its 5
    // pixels of distance from whatever room the border leaves.
    lblBPM = MakeLabel(picBPM, {picBPM->contentsRect().left() + 5, picBPM->contentsRect().top(), 85, 65},
                       QStringLiteral("120"), Qt::AlignHCenter, QColor(0, 255, 0), PixelFont(36, true));
    Fader1->ReadProperties(FaderDesign(249, 120, false));
    Fader1->setGeometry(320, 253, 222, 22);
    lblBt = MakeLabel(this, {350, 301, 150, 17}, QStringLiteral("Schläge pro Zyklus:"), Qt::AlignHCenter,
                      pale, PixelFont(9.75, true));
    lblBeats = MakeLabel(this, {493, 300, 35, 17}, QStringLiteral("4"), Qt::AlignLeft, Qt::white,
                         PixelFont(11.25, true));
    // Positions 0 to 7 stand for bars of 1 to 8 beats; position 3 matches the "4" written into
    // lblBeats above.
    Fader2->ReadProperties(FaderDesign(7, 3, true));
    Fader2->setGeometry(320, 321, 222, 22);
    chkAccent->setGeometry(320, 355, 77, 21);
    chkAccent->setText(QStringLiteral("Akzente"));
    chkAccent->setChecked(true);
    chkAccent->setFont(PixelFont(9.75, true));
    SetBackground(chkAccent, Qt::black);
    SetTextColor(chkAccent, silver);
    SetIndicatorFace(chkAccent);
    Label7 = MakeLabel(this, {404, 357, 65, 17}, QStringLiteral("Presets:"), Qt::AlignLeft, grey,
                       PixelFont(9.75, true));
    SetUpCombo(cboPresets, {456, 356, 85, 21}, QStringLiteral("Rhythmus"), QColor(0, 192, 192));
    // Typed text picks a list item, and with it a preset, only when it matches in letter case
    // too: the completer would otherwise turn "rhythmus" into "Rhythmus".
    cboPresets->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cboPresets->raise(); // over the right part of its caption

    // The bar editor, with the stock of tiles out of sight.
    for (int i = 0; i < 8; ++i) {
        // These two rows are only a store of pictures. A cell copies the tile with its own index,
        // because tile i is made for beat i + 1.
        imgBeatOff[i] = new Image(this);
        imgBeatOff[i]->setGeometry(1092 + 28 * i, 148, 23, 30);
        imgBeatOff[i]->SetPicture(Artwork::BeatTile(i + 1, false));
        imgBeatOff[i]->hide();
        imgBeatOn[i] = new Image(this);
        imgBeatOn[i]->setGeometry(1092 + 28 * i, 184, 23, 30);
        imgBeatOn[i]->SetPicture(Artwork::BeatTile(i + 1, true));
        imgBeatOn[i]->hide();
        imgBeat[i] = new Image(this);
        imgBeat[i]->setGeometry(320 + 28 * i, 382, 23, 30);
        imgSnare[i] = new Image(this);
        imgSnare[i]->setGeometry(320 + 28 * i, 427, 23, 30);
        // Only the cells of a four-beat bar are visible at first. Just the pictures are set here;
        // the flags that DecideBeat reads are set in FirstRun, and the remaining cells get their
        // first picture there too.
        if (i < 4) {
            imgBeat[i]->SetPicture((i == 0 ? imgBeatOn : imgBeatOff)[i]->Picture());
            imgSnare[i]->SetPicture((i == 2 ? imgBeatOn : imgBeatOff)[i]->Picture());
        } else {
            imgBeat[i]->hide();
            imgSnare[i]->hide();
        }
    }
    shpBeat->setGeometry(320, 415, 24, 9);
    SetBackground(shpBeat, QColor(255, 255, 255));
    Label6 = MakeLabel(this, {320, 463, 86, 17}, QStringLiteral("Akzent 1 :"), Qt::AlignHCenter, grey,
                       PixelFont(9.75, true));
    Label9 = MakeLabel(this, {455, 463, 86, 17}, QStringLiteral("Akzent 2 :"), Qt::AlignHCenter, grey,
                       PixelFont(9.75, true));
    SetUpCombo(Combo2, {320, 481, 85, 21}, QStringLiteral("Bassdrum"), QColor(255, 128, 128));
    SetUpCombo(Combo3, {455, 481, 85, 21}, QStringLiteral("Snare"), QColor(255, 128, 128));

    // The beat number, the tap display and the two big buttons.
    picBeat->setGeometry(556, 8, 225, 297);
    picBeat->SetBackColor(Qt::black);
    // The large digit changes on every beat: it is shown from pictures drawn once.
    lblBeat = MakeLabel<CachedLabel>(picBeat, {0, -36, 225, 393}, QStringLiteral("1"), Qt::AlignHCenter,
                                     Qt::white, PixelFont(249.75, true));
    Label2 = MakeLabel(this, {612, 309, 17, 21}, QStringLiteral("<"), Qt::AlignRight, pale,
                       PixelFont(14.25, true));
    Label1 = MakeLabel(this, {628, 309, 81, 21}, QStringLiteral("120"), Qt::AlignHCenter, pale,
                       PixelFont(14.25, true));
    Label3 =
        MakeLabel(this, {708, 308, 17, 21}, QStringLiteral(">"), Qt::AlignLeft, pale, PixelFont(14.25, true));
    Label1->hide();
    Label2->hide();
    Label3->hide();
    SetUpBigButton(Tap, {556, 336, 225, 78}, QStringLiteral("T A P"));
    Tap->setToolTip(QStringLiteral("Rechtsklick = Reset\nTaste T = Tap"));
    SetDisabledTextColor(Tap, QColor(100, 100, 100));
    SetUpBigButton(Check1, {556, 424, 225, 78}, QStringLiteral("S T A R T"));
    Check1->setToolTip(QStringLiteral("Leertaste = Start / Stop"));

    // Helpers beyond the right edge.
    Picture3->setGeometry(1040, 292, 83, 25);
    Picture3->SetSunkenBorder(true);
    Picture3->SetBackColor(palette().color(QPalette::Button));
    PicInitSlider->setGeometry(1043, 126, 32, 32);
    PicInitSlider->SetPicture(Artwork::Weight());
    PicInitSlider->hide();
    PicSwingSlider->setGeometry(1043, 166, 32, 32);
    PicSwingSlider->SetPicture(Artwork::SwingWeight());
    PicSwingSlider->hide();
    PicSwingBack->setGeometry(1042, 249, 32, 32);
    PicSwingBack->hide();
    PicSwingMask->setGeometry(1043, 208, 32, 32);
    PicSwingMask->SetPicture(Artwork::SwingWeightMask());
    PicSwingMask->hide();
    dummy->setGeometry(1088, 18, 13, 13);
    File1->setGeometry(1134, 22, 108, 110);
    File1->SetPattern(QStringLiteral("*.wav"));
    Text2->setGeometry(1177, 229, 57, 19);
    Text2->setText(QStringLiteral("0"));
    List1->setGeometry(1174, 251, 65, 212);

    // Comes last, since it names and orders widgets that the lines above create.
    ShowToScreenReaders();
}

void frmMetronom::ShowToScreenReaders() {
    PicMet->setAccessibleName(QStringLiteral("Pendel"));
    // Named for what they do, in the order of their indexes: "<", ">", "<<", ">>".
    const QString tempoSteps[] = {QStringLiteral("Tempo −1"), QStringLiteral("Tempo +1"),
                                  QStringLiteral("Tempo −10"), QStringLiteral("Tempo +10")};
    for (int i = 0; i < 4; ++i)
        cmdTempo[i]->setAccessibleName(tempoSteps[i]);
    picBPM->setAccessibleDescription(QStringLiteral("Schläge pro Minute"));
    // The tempo number is a label in a framed picture: the picture reads as the number.
    ShowAsText(picBPM, [this] { return lblBPM->text(); });
    ShowAsText(lblTempo, [this] { return lblTempo->text(); });
    // Both faders set one more than their knob's position: the tempo 1 to 250, the bar 1 to 8 beats.
    for (Fader* fader : {Fader1, Fader2})
        ShowAsSlider(fader, {[fader] { return fader->Value() + 1; },
                             [fader](int value) { fader->ScrollTo(value - 1); },
                             1,
                             [fader] { return fader->Scale() + 1; },
                             {}});
    Fader1->setAccessibleName(QStringLiteral("Temporegler"));
    Fader2->setAccessibleName(QStringLiteral("Schläge pro Zyklus"));
    // A buddy label gives the combo box its name for a screen reader; the boxes have no caption of
    // their own.
    Label5->setBuddy(Combo1);
    Label7->setBuddy(cboPresets);
    Label6->setBuddy(Combo2);
    Label9->setBuddy(Combo3);
    // While running the number and the word show the tempo measured beat by beat, and the panel
    // the beat: read when asked, never announced. The tempo set is announced when it is set.
    KeepQuiet(lblBPM, QStringLiteral("Tempo"));
    KeepQuiet(lblTempo, QStringLiteral("Tempowort"));
    KeepQuiet(lblBeat, QStringLiteral("Schlag"));
    picBeat->setAccessibleDescription(QStringLiteral("Schlag im Takt"));
    ShowAsText(picBeat, [this] { return QStringLiteral("Schlag ") + lblBeat->text(); });
    // Cell i of a row: named "Akzent 1, Schlag 3", checked while its flag is True.
    QList<QWidget*> cells;
    for (int accent : {1, 2}) {
        const std::array<Image*, 8>& row = accent == 1 ? imgBeat : imgSnare;
        // Must stay a reference. The lambda below reads the flags whenever it is asked, long after
        // this loop has ended; it refers to the member array itself, while a local copy would be
        // gone by then.
        const std::array<Flag, 17>& flags = accent == 1 ? BeatCells : SnareCells;
        for (int i = 0; i < 8; ++i) {
            Image* cell = row[i];
            ShowAsButton(
                cell, {[accent, i] { return QStringLiteral("Akzent %1, Schlag %2").arg(accent).arg(i + 1); },
                       [&flags, i] { return flags[i] == FlagTrue; }, [cell] { cell->Press(); },
                       QAccessible::CheckBox});
            // The cells can be reached with the Tab key, but a mouse click does not move the focus
            // to them.
            cell->setFocusPolicy(Qt::TabFocus);
            cells.append(cell);
        }
    }

    // The order follows the screen, not the indexes: "<<", "<", the number, ">", ">>" stand at x
    // 312, 348, 379, 484 and 512. The cells come as the whole first row, then the whole second.
    SetReadingOrder(this, QList<QWidget*>{PicMet, Check2, Label5, Combo1, Label4, Label8, lblTempo,
                                          cmdTempo[2], cmdTempo[0], picBPM, cmdTempo[1], cmdTempo[3], Fader1,
                                          lblBt, lblBeats, Fader2, chkAccent, Label7, cboPresets} +
                              cells +
                              QList<QWidget*>{Label6, Combo2, Label9, Combo3, picBeat, Label2, Label1, Label3,
                                              Tap, Check1});
    SetReadingOrder(PicMet, {PicSlider});
}

void frmMetronom::LoadHandler() {
    // Agrees with Check2, which Layout has already ticked without a handler of this class being
    // told.
    Commands::SetTopmost(this, FlagTrue);
    SetBackground(this, Qt::black);
    Commands::CenterForm(this);
}

void frmMetronom::FirstRun() {
    DX7Sound::InitSound(this);
    // InitSound can end the program. Nothing after this point may then run, as it would go on to
    // load samples and start the pendulum.
    if (ProgramEnded())
        return;
    // The slots are set up with the sample whose presence InitAppPaths has checked before the
    // window was made.
    DX7Sound::InitSlots(10, AppModul::SoundDir + QStringLiteral("Klack.wav"));
    SetBackground(this, Qt::black);
    cboPresets->clear();
    cboPresets->addItems({QStringLiteral("Normal"), QStringLiteral("Kick"), QStringLiteral("Rhythmus"),
                          QStringLiteral("Tikta"), QStringLiteral("Englisch"), QStringLiteral("Computer")});
    cboPresets->setCurrentIndex(0);
    // Called by hand because setCurrentIndex does not emit activated, which is sent only when the
    // user picks an item. Without this call "Normal" would be shown but its sounds not set.
    cboPresetsClick();
    // "Normal" leaves all cells off, so the start pattern is written separately: beats 1 and 5 in
    // the first row, 3 and 7 in the second, as in "Rhythmus". That preset also unticks chkAccent,
    // so the marks show but stay silent until the box is ticked.
    for (int i = 0; i < 8; ++i) {
        imgBeat[i]->SetPicture(imgBeatOff[i]->Picture());
        imgSnare[i]->SetPicture(imgBeatOff[i]->Picture());
        BeatCells[i] = FlagFalse;
        SnareCells[i] = FlagFalse;
    }
    imgBeat[0]->SetPicture(imgBeatOn[0]->Picture());
    imgSnare[2]->SetPicture(imgBeatOn[2]->Picture());
    imgBeat[4]->SetPicture(imgBeatOn[4]->Picture());
    imgSnare[6]->SetPicture(imgBeatOn[6]->Picture());
    BeatCells[0] = FlagTrue;
    SnareCells[2] = FlagTrue;
    BeatCells[4] = FlagTrue;
    SnareCells[6] = FlagTrue;
    BeatsPerBar = 4;

    SetUpPendulum();
    // The first tempo shown is the one the weight stands for, not the 120 written in Layout. The
    // next line reads the word from lblTempo and therefore has to follow.
    ShowTempo(WholeWeightTempo());
    SetTempoWordHeard(lblTempo->text());
    ShowPendulumAtRest();
}

// The bounds are exclusive on both sides and the ranges join without a gap: 119 is still
// "Moderato", 120 already "Allegro". Zero and negative tempos match none and give an empty word.
// When a bound is moved, its neighbour has to move with it.
QString frmMetronom::Tempowort(const qint16& iTempo) {
    QString word;
    if (iTempo > 0 && iTempo < 20)
        word = QStringLiteral("Larghissimo");
    if (iTempo > 19 && iTempo < 40)
        word = QStringLiteral("Largamente");
    if (iTempo > 39 && iTempo < 60)
        word = QStringLiteral("Largo");
    if (iTempo > 59 && iTempo < 66)
        word = QStringLiteral("Larghetto");
    if (iTempo > 65 && iTempo < 76)
        word = QStringLiteral("Adagio");
    if (iTempo > 75 && iTempo < 108)
        word = QStringLiteral("Andante");
    if (iTempo > 107 && iTempo < 120)
        word = QStringLiteral("Moderato");
    if (iTempo > 119 && iTempo < 168)
        word = QStringLiteral("Allegro");
    if (iTempo > 167 && iTempo < 200)
        word = QStringLiteral("Presto");
    if (iTempo > 199)
        word = QStringLiteral("Prestissimo");
    return word;
}

void frmMetronom::Check1MouseDown() {
    HandFocusToDummy();
    // The bar goes back to beat 1 on stopping as well as on starting, and before RunBeat, so that
    // the count begins with 1 and the marker and digit agree with it.
    BarPos = 1;
    shpBeat->move(imgBeat[0]->x(), shpBeat->y());
    lblBeat->setText(QStringLiteral("1"));
    // The caption is the state this handler goes by. It must be spelled exactly as in Layout and
    // in the branches below, or the button would no longer start.
    if (Check1->text() == QStringLiteral("S T A R T")) {
        Check1->setText(QStringLiteral("S T O P"));
        Tap->setEnabled(false);
        ResetTap();
        RunBeat();
    } else {
        Check1->setText(QStringLiteral("S T A R T"));
        Tap->setEnabled(true);
        // SetWeightTempo reads this flag too: while it is set, a new tempo leaves the measured one
        // alone.
        Stopped = FlagTrue;
        ShowPendulumAtRest();
    }
    AnnounceRun();
}

// Decides the beat at BarPos, passes its sounds on with the cue and moves BarPos to the next beat.
// The settings are read at this moment, so a later change reaches this beat only if it is decided
// again after RewindBar.
BeatMark frmMetronom::DecideBeat(const Cue& cue) {
    const int n = BarPos;
    // The range check keeps n - 1 inside the 17 flags. Fader2 allows at most 8 beats, so flags
    // beyond the eighth belong to no cell on screen.
    const bool marked1 = n >= 1 && n <= 17 && BeatCells[n - 1] == FlagTrue;
    const bool marked2 = n >= 1 && n <= 17 && SnareCells[n - 1] == FlagTrue;
    const QString preset = cboPresets->currentText();
    const QString& soundDir = AppModul::SoundDir;
    BeatMark mark;
    mark.number = static_cast<qint16>(n);
    // A counting preset plays one file for each beat: beat 3 of "Tikta" is Count/Tikta/3.wav, or
    // 3a.wav when either row marks it. The tick in chkAccent plays no part here. The text of the
    // box decides, so a name typed in full works as well as one picked from the list.
    if (std::find(std::begin(Counting), std::end(Counting), preset) != std::end(Counting)) {
        const QString voice =
            soundDir + QStringLiteral("Count/") + preset + QLatin1Char('/') + QString::number(n);
        mark.accented = marked1 || marked2;
        if (!mark.accented)
            DX7Sound::PlaySlot1(voice + QStringLiteral(".wav"), cue);
        else
            DX7Sound::PlaySlot2(voice + QStringLiteral("a.wav"), cue);
    } else {
        // Up to three sounds share the cue, each in its own slot so that none takes the place of
        // another. An empty box leaves its sound out.
        const bool accents = chkAccent->isChecked();
        if (!Combo1->currentText().isEmpty())
            DX7Sound::PlaySlot0(soundDir + Combo1->currentText() + QStringLiteral(".wav"), cue);
        // Here only the first row makes the beat accented, which is what colours the panel. Beat 3
        // of "Rhythmus" plays HiHat and Snare, yet the panel stays black. The mark does not depend
        // on Combo2 having a text.
        mark.accented = accents && marked1;
        if (mark.accented && !Combo2->currentText().isEmpty())
            DX7Sound::PlaySlot1(soundDir + Combo2->currentText() + QStringLiteral(".wav"), cue);
        if (accents && marked2 && !Combo3->currentText().isEmpty())
            DX7Sound::PlaySlot2(soundDir + Combo3->currentText() + QStringLiteral(".wav"), cue);
    }
    BarPos = static_cast<qint16>(n + 1);
    // After beat 4 of 4 BarPos is 5 and returns to 1. The test is "at least" because the bar may
    // have been shortened meanwhile: with BarPos at 7 and a new length of 3, beat 7 is still
    // given, then 8 is past the end and the count restarts.
    if (BarPos >= BeatsPerBar + 1)
        BarPos = 1;
    return mark;
}

void frmMetronom::RewindBar(const BeatMark& mark) {
    // Takes back the step that DecideBeat made, so its next call decides the same beat again with
    // the settings of that moment.
    BarPos = mark.number;
}

void frmMetronom::ShowBeat(const BeatMark& mark, double interval) {
    const int n = mark.number;
    // The marker has eight places, one above each column of cells; for another number it stays
    // where it is, while the digit still changes.
    if (n >= 1 && n <= 8)
        shpBeat->move(imgBeat[n - 1]->x(), shpBeat->y());
    lblBeat->setText(QString::number(n));
    picBeat->SetBackColor(mark.accented ? DarkRed : QColor(Qt::black));
    // The interval is in milliseconds: 500 gives 120. An interval of 1 gives 60000, more than a
    // qint16 holds, and 0 gives infinity; both fail the check below and the last measured tempo is
    // kept, as converting them would be undefined.
    const double tempo = std::nearbyint(60000 / interval);
    if (tempo >= std::numeric_limits<qint16>::min() && tempo <= std::numeric_limits<qint16>::max())
        measuredTempo_ = static_cast<qint16>(tempo);
    ShowMeasuredTempo();
}

void frmMetronom::ShowMeasuredTempo() {
    // Shown on every frame: only a new number costs a repaint.
    const QString number = QString::number(measuredTempo_);
    // Compared with the label itself and not with a remembered number, because ShowTempo writes to
    // the same label. The word is renewed only along with the number, so every writer of lblBPM
    // has to set lblTempo too.
    if (lblBPM->text() == number)
        return;
    lblBPM->setText(number);
    lblTempo->setText(Tempowort(measuredTempo_));
}

void frmMetronom::ResetMeasuredTempo() {
    // Until ShowBeat or SetWeightTempo stores a new value, ShowMeasuredTempo would show 0 with an
    // empty word.
    measuredTempo_ = 0;
}

// Brings number, word and fader in line with the tempo but does not move the weight;
// SetWeightTempo does that before calling here.
void frmMetronom::ShowTempo(int tempo) {
    Tempo = static_cast<qint16>(tempo);
    lblBPM->setText(QString::number(Tempo));
    lblTempo->setText(Tempowort(Tempo));
    // The fader counts from 0: tempo 120 is position 119, and Fader1Scrolling adds the 1 again.
    Fader1->setValue(Tempo - 1);
    AnnounceName(picBPM);
    AnnounceName(lblTempo);
    announcer_->ValueChanged(Fader1);
}

void frmMetronom::SetWeightTempo(int tempo) {
    // The weight's scale ends at 22 and 275: a tempo beyond it is taken to the nearest end,
    // which is what the metronome will then play.
    tempo = std::clamp(tempo, LowestTempo, HighestTempo);
    GetSldrTop(tempo);
    // Shows the clamped tempo, not the one asked for. With the knob at position 0 the request is
    // 1, the clamp makes it 22 and the knob is set to 21.
    ShowTempo(tempo);
    AnnounceTempo(Tempo, lblTempo->text());
    // While running, the beats follow the weight from the next beat that can still move.
    if (Stopped != FlagTrue)
        measuredTempo_ = Tempo;
}

// The opposite way to SetWeightTempo: the weight is already in place and the tempo is taken from
// it, so the weight is not set again.
void frmMetronom::ShowWeightTempo() {
    ShowTempo(WholeWeightTempo());
    AnnounceTempo(Tempo, lblTempo->text());
}

void frmMetronom::ShowNewestTap(const QListWidgetItem* newest) {
    // The list holds text in the user's number format, so it is read with the same locale: "120,5"
    // is a number in German but not in English. No item, or text that is no number, gives 0.
    const double tempo = newest ? QLocale().toDouble(newest->text()) : 0;
    Label1->setText(QString::number(std::nearbyint(tempo), 'f', 0));
}

void frmMetronom::ApplyTapAverage(double average) {
    // Only rounded here; an average outside the scale, such as 300, is brought to 275 by
    // SetWeightTempo.
    SetWeightTempo(static_cast<int>(std::nearbyint(average)));
}

void frmMetronom::cmdTempoClick(int index) {
    static constexpr int Steps[] = {-1, +1, -10, +10};
    StepTempo(Steps[index]);
    HandFocusToDummy();
}

void frmMetronom::StepTempo(int step) {
    // Steps from the tempo that was set, not from the measured number that lblBPM may show while
    // running. Repeated steps therefore add up exactly.
    SetWeightTempo(SteppedTempo(Tempo, step));
}

void frmMetronom::Fader1Scrolling() {
    SetWeightTempo(Fader1->Value() + 1);
}

void frmMetronom::Fader2Scrolling() {
    // BarPos is left alone even when it now lies beyond the bar; DecideBeat brings it back to 1
    // after its next beat.
    BeatsPerBar = static_cast<qint16>(Fader2->Value() + 1);
    lblBeats->setText(QString::number(BeatsPerBar));
    for (int i = 1; i <= 8; ++i) {
        // Cells past the end are hidden but keep their flags: going from 8 beats to 4 and back
        // brings the old marks into view again.
        imgBeat[i - 1]->setVisible(i <= BeatsPerBar);
        imgSnare[i - 1]->setVisible(i <= BeatsPerBar);
    }
    announcer_->ValueChanged(Fader2);
    BeatSettingsChanged();
}

// Both arguments must belong to the same row, BeatCells with imgBeat or SnareCells with imgSnare,
// or the tile would show the state of the other row.
void frmMetronom::ToggleCell(std::array<Flag, 17>& cells, std::array<Image*, 8>& row, int index) {
    if (index < 0 || index > 7)
        return;
    // The flag changes first, since the picture below is chosen by it and the accessible state of
    // the cell is read from it.
    cells[index] = cells[index] == FlagTrue ? FlagFalse : FlagTrue;
    row[index]->SetPicture((cells[index] == FlagTrue ? imgBeatOn : imgBeatOff)[index]->Picture());
    AnnounceChecked(row[index]);
    BeatSettingsChanged();
}

void frmMetronom::cboPresetsClick() {
    HandFocusToDummy();
    // Kept to tell at the end which cells really changed, as all of them are switched off in
    // between.
    const std::array<Flag, 17> beatCellsBefore = BeatCells;
    const std::array<Flag, 17> snareCellsBefore = SnareCells;
    // Done for every choice. A counting preset matches no entry of Presets, so its cells stay off
    // while the sounds and the accent box keep their settings.
    for (int i = 0; i < 8; ++i) {
        imgBeat[i]->SetPicture(imgBeatOff[i]->Picture());
        imgSnare[i]->SetPicture(imgBeatOff[i]->Picture());
        BeatCells[i] = FlagFalse;
        SnareCells[i] = FlagFalse;
    }
    const QString preset = cboPresets->currentText();
    for (const Preset& p : Presets) {
        if (preset != QLatin1String(p.name))
            continue;
        // Each changed text already triggers BeatSettingsChanged, at a time when the cells are not
        // yet set. Changing cells sends no signal, which is why the call at the end of this method
        // is needed.
        Combo1->setEditText(QString::fromLatin1(p.click));
        Combo2->setEditText(QString::fromLatin1(p.accent1));
        Combo3->setEditText(QString::fromLatin1(p.accent2));
        chkAccent->setChecked(p.accents);
        for (int i : p.row1)
            imgBeat[i]->SetPicture(imgBeatOn[i]->Picture());
        for (int i : p.row2)
            imgSnare[i]->SetPicture(imgBeatOn[i]->Picture());
        for (int i : p.row1)
            BeatCells[i] = FlagTrue;
        for (int i : p.row2)
            SnareCells[i] = FlagTrue;
    }
    // From "Kick" to "Rhythmus" cells 0 and 4 of the first row go off and on again and are not
    // announced; only cells 2 and 6 of the second row are.
    for (int i = 0; i < 8; ++i) {
        if (BeatCells[i] != beatCellsBefore[i])
            AnnounceChecked(imgBeat[i]);
        if (SnareCells[i] != snareCellsBefore[i])
            AnnounceChecked(imgSnare[i]);
    }
    BeatSettingsChanged();
}

} // namespace Sonteva
