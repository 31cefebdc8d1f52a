// The frame ticker's own pace, on whatever platform Qt runs on: a window the size of
// Sonteva's redraws a moving bar every frame for a few seconds, then the frames per second
// and the gaps between frames are printed. Run it under X11 and under Wayland
// (QT_QPA_PLATFORM=wayland) to see what each gives.
//
//   frame_rate [seconds]

#include "FrameTicker.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Paints a bar where the last frame put it.
class Canvas : public QWidget {
public:
    int x = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.fillRect(x, 0, 5, height(), Qt::gray);
    }
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
    Canvas canvas;
    canvas.setFixedSize(790, 509);
    canvas.show();
    FrameTicker ticker(&canvas);
    std::vector<double> frames;
    int unseen = 0;
    QObject::connect(&ticker, &FrameTicker::Frame, [&](double now, bool seen) {
        if (!seen) {
            ++unseen;
            return;
        }
        frames.push_back(now);
        canvas.x = (canvas.x + 7) % canvas.width();
        canvas.update();
    });
    QTimer::singleShot(500, &canvas, [&] { ticker.Start(); });
    QTimer::singleShot(static_cast<int>(500 + seconds * 1000), &app, &QApplication::quit);
    QApplication::exec();

    std::vector<double> gaps;
    for (std::size_t i = 1; i < frames.size(); ++i)
        gaps.push_back(frames[i] - frames[i - 1]);
    const double span = frames.size() > 1 ? frames.back() - frames.front() : 0;
    std::printf("platform %s, frame period %.3f ms\n", qPrintable(QApplication::platformName()),
                ticker.FramePeriod());
    std::printf("frames %zu (unseen ticks %d), %.2f per second\n", frames.size(), unseen,
                span > 0 ? 1000.0 * static_cast<double>(gaps.size()) / span : 0.0);
    std::printf("gap ms: median %.2f, 99th percentile %.2f, largest %.2f\n", Percentile(gaps, 0.5),
                Percentile(gaps, 0.99), Percentile(gaps, 1));
    return 0;
}
