// A bare Qt window of Sonteva's size, the yardstick of the start-up benchmark.
// With --swing it is the yardstick of the processor benchmark too: a line swings from a pivot
// as a pendulum does, and every 16 ms (62.5 times a second) the window repaints eight stacked boxes round the line
// where it was and where it is, with nothing else: what 60 frames a second cost Qt and the X
// server alone, about as many frames as the programs draw on a 60 Hz screen.

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <memory>
#include <numbers>

namespace {
constexpr QPointF Pivot{395, 430};
constexpr double Length = 330;
constexpr double Amplitude = 0.5;
constexpr int Boxes = 8;

class SwingingLine : public QWidget {
public:
    SwingingLine() {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &SwingingLine::Step);
        timer_.start(16);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(Pivot, End());
    }

private:
    QPointF End() const {
        const double angle = Amplitude * std::sin(phase_);
        return Pivot + QPointF(Length * std::sin(angle), -Length * std::cos(angle));
    }

    void Step() {
        const QPointF was = End();
        phase_ += std::numbers::pi * 16 / 500;
        const QPointF is = End();
        QRegion changed;
        for (int i = 0; i < Boxes; ++i) {
            const double from = static_cast<double>(i) / Boxes;
            const double to = static_cast<double>(i + 1) / Boxes;
            const QRectF rows = QRectF(Pivot + (was - Pivot) * from, Pivot + (is - Pivot) * to).normalized();
            changed |= rows.united(QRectF(Pivot + (is - Pivot) * from, Pivot + (was - Pivot) * to).normalized())
                           .toAlignedRect()
                           .adjusted(-3, -3, 3, 3);
        }
        update(changed);
    }

    QTimer timer_;
    double phase_ = 0;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool swing = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--swing");
    const std::unique_ptr<QWidget> window =
        swing ? std::make_unique<SwingingLine>() : std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("bare window"));
    window->setFixedSize(790, 509);
    window->show();
    return QApplication::exec();
}
