// What drawing a frame of the swinging pendulum costs at the screen's density, and what showing a
// new beat number costs. Runs the frame's drawing as the beat loop does it on a picture area with
// Sonteva's frame: the line erased and drawn again in exclusive-or, the weight's background put
// back and saved, the weight put on by mask and sprite, and the changed part painted. Prints the
// mean per frame of each step and the share of one core at 60 frames per second; then the beat
// panel's large digit shown by a plain label and by the label with drawn pictures, and how long
// Sonteva's pictures take to load at start-up. Asserts
// nothing. The density is the screen's: run it with QT_SCALE_FACTOR=1, 1.5 and 2
// (picture_cost.sh does).
//   picture_cost [FRAMES]

#include "Artwork.h"
#include "BitBlt.h"
#include "CachedLabel.h"
#include "Surface.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTextStream>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>

namespace {

constexpr double Pi = 3.14159265358979;
constexpr int WeightSize = 32;

// Processor time of this thread in microseconds.
double threadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Adds up the processor time of the steps it times, and keeps the longest.
struct Stopwatch {
    double total = 0;
    double longest = 0;
    void time(const std::function<void()>& step) {
        const double start = threadMicroseconds();
        step();
        const double spent = threadMicroseconds() - start;
        total += spent;
        longest = std::max(longest, spent);
    }
};

QPointF point(double x, double y) {
    return {x, y};
}

// Shows a window and lets events run until the window system shows it: painting a window that is
// not shown yet costs nothing.
void showAndWait(QWidget& window) {
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int frames = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    QTextStream out(stdout);

    // The pictures of Sonteva's window, as it takes them at start-up.
    Stopwatch pictures;
    pictures.time([] {
        const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
        for (const StdPicture& picture :
             {Artwork::MetronomeFrame(), Artwork::Weight(), Artwork::SwingWeight(),
              Artwork::SwingWeightMask(), Artwork::PivotPlate(), Artwork::Logo()})
            picture.At(ratio);
        for (int beat = 1; beat <= 8; ++beat) {
            Artwork::BeatTile(beat, false).At(ratio);
            Artwork::BeatTile(beat, true).At(ratio);
        }
    });

    QWidget window;
    window.setFixedSize(790, 509);
    auto* picture = new Surface(&window);
    picture->setGeometry(0, 0, 308, 508);
    picture->SetPicture(Artwork::MetronomeFrame());
    Surface back(&window);
    back.setGeometry(1042, 249, 32, 32);
    back.hide();
    Surface sprite(&window);
    sprite.setGeometry(1043, 166, 32, 32);
    sprite.SetPicture(Artwork::SwingWeight());
    sprite.hide();
    Surface mask(&window);
    mask.setGeometry(1043, 208, 32, 32);
    mask.SetPicture(Artwork::SwingWeightMask());
    mask.hide();
    showAndWait(window);
    out << "device pixel ratio " << window.devicePixelRatio() << ", platform " << QApplication::platformName()
        << ", " << frames << " frames\n";
    out << QStringLiteral("  Sonteva's pictures at start-up %1 ms\n").arg(pictures.total / 1000, 8, 'f', 1);

    // The pendulum of Sonteva at tempo 120, drawn at 60 frames per second.
    const double pivotX = 154;
    const double pivotY = 350;
    const double length = 330;
    const double reach = std::sin(Pi / 7);
    const double radius = pivotY - (131 + WeightSize / 2.0);
    double endX = pivotX;
    double endY = 20;
    QRect weight(138, 131, WeightSize, WeightSize);
    picture->SetDrawMode(Surface::DrawMode::XorPen);
    picture->SetDrawWidth(5);
    const QColor grey(120, 120, 120);
    picture->Line(point(pivotX, pivotY), point(endX, endY), grey);
    BitBlt(back.hDC(), 0, 0, WeightSize, WeightSize, picture->hDC(), weight.x(), weight.y(), SRCCOPY);

    Stopwatch lines;
    Stopwatch copies;
    Stopwatch paint;
    for (int frame = 0; frame < frames; ++frame) {
        const double position = std::sin(Pi * frame / 30.0);
        QRegion changed;
        lines.time([&] { picture->Line(point(pivotX, pivotY), point(endX, endY), grey); });
        changed |= QRectF(point(pivotX, pivotY), point(endX, endY))
                       .normalized()
                       .toAlignedRect()
                       .adjusted(-4, -4, 4, 4);
        endX = pivotX + position * reach * length;
        endY = pivotY - std::sqrt(length * length - (endX - pivotX) * (endX - pivotX));
        const double centreX = pivotX + position * reach * radius;
        const double centreY = pivotY - std::sqrt(radius * radius - (centreX - pivotX) * (centreX - pivotX));
        copies.time([&] {
            BitBlt(picture->hDC(), weight.x(), weight.y(), WeightSize, WeightSize, back.hDC(), 0, 0, SRCCOPY);
        });
        changed |= weight;
        weight.moveTo(static_cast<int>(std::nearbyint(centreX - 16)),
                      static_cast<int>(std::nearbyint(centreY - 16)));
        copies.time([&] {
            BitBlt(back.hDC(), 0, 0, WeightSize, WeightSize, picture->hDC(), weight.x(), weight.y(), SRCCOPY);
        });
        lines.time([&] { picture->Line(point(pivotX, pivotY), point(endX, endY), grey); });
        changed |= QRectF(point(pivotX, pivotY), point(endX, endY))
                       .normalized()
                       .toAlignedRect()
                       .adjusted(-4, -4, 4, 4);
        copies.time([&] {
            BitBlt(picture->hDC(), weight.x(), weight.y(), WeightSize, WeightSize, mask.hDC(), 0, 0, SRCAND);
            BitBlt(picture->hDC(), weight.x(), weight.y(), WeightSize, WeightSize, sprite.hDC(), 0, 0,
                   SRCPAINT);
        });
        changed |= weight;
        paint.time([&] { picture->repaint(changed); });
    }
    const auto row = [&](const char* what, double total) {
        const double perFrame = total / frames;
        out << QStringLiteral("  %1 %2 us a frame, %3 % of a core at 60 frames/s\n")
                   .arg(QString::fromLatin1(what), -24)
                   .arg(perFrame, 8, 'f', 1)
                   .arg(perFrame * 60 / 1e4, 6, 'f', 3);
    };
    row("two lines (XOR)", lines.total);
    row("four weight copies", copies.total);
    row("paint of the changed part", paint.total);
    row("all", lines.total + copies.total + paint.total);

    // A new beat: the number changes and the panel takes its colour, once a beat.
    const int beats = std::max(40, frames / 10);
    for (const bool cached : {false, true}) {
        QWidget panelWindow;
        panelWindow.setFixedSize(225, 297);
        auto* panel = new Surface(&panelWindow);
        panel->setGeometry(0, 0, 225, 297);
        QLabel* digit = cached ? new CachedLabel(panel) : new QLabel(panel);
        digit->setGeometry(0, -36, 225, 393);
        digit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPixelSize(333);
        digit->setFont(font);
        QPalette palette = digit->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        digit->setPalette(palette);
        showAndWait(panelWindow);
        // One bar first: the drawn pictures are made the first time each number shows.
        for (int beat = 1; beat <= 4; ++beat) {
            digit->setText(QString::number(beat));
            panelWindow.repaint();
        }
        Stopwatch shown;
        for (int beat = 0; beat < beats; ++beat) {
            shown.time([&] {
                digit->setText(QString::number(beat % 4 + 1));
                panel->SetBackColor(beat % 4 == 0 ? QColor(192, 0, 0) : QColor(Qt::black));
                panelWindow.repaint();
            });
        }
        out << QStringLiteral("  beat number, %1 %2 us a beat, longest %3 us\n")
                   .arg(cached ? QStringLiteral("drawn pictures:") : QStringLiteral("plain label:   "))
                   .arg(shown.total / beats, 8, 'f', 1)
                   .arg(shown.longest, 7, 'f', 1);
    }
    return 0;
}
