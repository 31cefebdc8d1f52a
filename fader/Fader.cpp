/*
 * Draws a slider into a back image and turns left-button drags into a value. ResizeTrack measures
 * the track, OneIncrement derives the pixels per value unit from it, DrawPicAtValue uses that to
 * place the knob, and DragTo uses it backwards to find the value under the pointer. Redraw
 * rebuilds the whole image and ends by clamping the stored value, so Max has to be in place before
 * a value is set. paintEvent shows the finished image and redraws first only when the screen's
 * density has changed.
 */
#include "Fader.h"

#include "BitBlt.h"
#include "DeviceLayer.h"
#include "FaderKnobs.h"
#include "PropertyBag.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The thickness across the track that the resize handling forces, in pixels.
constexpr int kThickness = 22;

const QColor black(0, 0, 0);
const QColor darkGrey(64, 64, 64);
const QColor white(255, 255, 255);

// Red sits in the low byte, so 255 gives pure red; the top byte is ignored.
QColor FromColorValue(quint32 color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double x) {
    // std::round takes halves away from zero, so a half is halved, rounded and doubled to land on
    // an even number: 2.5 goes through 1.25 and 1 to 2, and 3.5 through 1.75 and 2 to 4.
    if (std::abs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

// Rounds half to even into the integer type, holding numbers beyond its range at its ends.
template <typename Integer> Integer RoundTo(double x) {
    const double lowest = std::numeric_limits<Integer>::min();
    const double highest = std::numeric_limits<Integer>::max();
    // The clamp comes before the cast because converting a double beyond the integer's range is
    // undefined. Infinity ends at a limit, but NaN passes through the clamp, so callers must keep
    // it out as DragTo does.
    return static_cast<Integer>(std::clamp(RoundHalfEven(x), lowest, highest));
}

qint16 Hold16(int x) {
    return static_cast<qint16>(
        std::clamp(x, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}

// A line of one pixel's width from (x1, y1) to (x2, y2), both end points included; the
// fader only draws lines along its rows and columns.
void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& color) {
    // The ends are sorted because on a very short track the computed end, such as end - 3, can lie
    // before the start.
    painter.fillRect(
        QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), color);
}

// The two pixel rows (or columns) that a pen two pixels wide covers when centred on the
// position c, which may end in .5.
int FirstOfTwo(double c) {
    // For example, 50 gives ceil(49) = 49 and 49.5 gives ceil(48.5) = 49, so both cover pixels 49
    // and 50.
    return static_cast<int>(std::ceil(c - 1.0));
}

// A stored whole number, or the default when it is missing, not a number or out of range.
qint64 ReadWhole(const PropertyBag& bag, const QString& name, qint64 lowest, qint64 highest,
                 qint64 defaultValue) {
    bool ok = false;
    const qint64 stored = bag.ReadProperty(name, defaultValue).toLongLong(&ok);
    return ok && stored >= lowest && stored <= highest ? stored : defaultValue;
}

int ReadInt32(const PropertyBag& bag, const QString& name, int defaultValue) {
    return static_cast<int>(ReadWhole(bag, name, std::numeric_limits<qint32>::min(),
                                      std::numeric_limits<qint32>::max(), defaultValue));
}

qint16 ReadInt16(const PropertyBag& bag, const QString& name, qint16 defaultValue) {
    return static_cast<qint16>(ReadWhole(bag, name, std::numeric_limits<qint16>::min(),
                                         std::numeric_limits<qint16>::max(), defaultValue));
}

// Colours may be stored signed or unsigned; both give the same 32 bits.
quint32 ReadColor(const PropertyBag& bag, const QString& name, quint32 defaultValue) {
    // The accepted range runs from the lowest signed to the highest unsigned number, and the cast
    // wraps: -1 and 4294967295 both become 0xFFFFFFFF. WriteProperties stores the signed form.
    return static_cast<quint32>(ReadWhole(bag, name, std::numeric_limits<qint32>::min(),
                                          std::numeric_limits<quint32>::max(), defaultValue));
}

bool ReadBool(const PropertyBag& bag, const QString& name, bool defaultValue) {
    return bag.ReadProperty(name, defaultValue).toBool();
}

} // namespace

Fader::Fader(QWidget* parent) : QWidget(parent) {
    // Redraw fills the whole back image, so Qt need not erase the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMax(100);
    // Besides choosing the orientation, this measures the track and draws for the first time,
    // which also builds the knob pictures.
    setStyle(0);
    setHalfMark(false);
    setHalfMarkColor(255);
    setBackColor(0);
    setTickMarks(true);
    setTickMarkCnt(5);
    setButSz(0);
}

void Fader::ReadProperties(const PropertyBag& bag) {
    setMax(ReadInt32(bag, "Max", 100));
    // Max must already be restored, because the redraw in setValue clamps: a stored 150 with a Max
    // of 200 would be cut to 100 under the default Max.
    setValue(ReadInt16(bag, "Value", 0));
    setStyle(ReadInt32(bag, "Style", 0));
    setHalfMark(ReadBool(bag, "HalfMark", false));
    setHalfMarkColor(ReadColor(bag, "HalfMarkColor", 255));
    setBackColor(ReadColor(bag, "BackColor", 0));
    setTickMarks(ReadBool(bag, "TickMarks", true));
    setTickMarkCnt(ReadInt16(bag, "TickMarkCnt", 5));
    setButSz(ReadInt32(bag, "ButSz", 0));
}

void Fader::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("Max", max_, 100);
    bag.WriteProperty("Value", QVariant::fromValue(value_), QVariant::fromValue(qint16(0)));
    bag.WriteProperty("Style", style_, 0);
    bag.WriteProperty("HalfMark", halfMark_, false);
    bag.WriteProperty("HalfMarkColor", static_cast<qint32>(halfMarkColor_), 255);
    bag.WriteProperty("BackColor", static_cast<qint32>(backColor_), 0);
    bag.WriteProperty("TickMarks", tickMarks_, true);
    bag.WriteProperty("TickMarkCnt", QVariant::fromValue(tickMarkCnt_), QVariant::fromValue(qint16(5)));
    bag.WriteProperty("ButSz", butSz_, 0);
}

double Fader::OneIncrement() const {
    // The spans date from the last ResizeTrack. A vertical fader 111 pixels high with the small
    // knob has a span of 101, so Max 100 gives (101 - 1) / 100 = 1 pixel per unit. A very short
    // track can give zero or a negative number.
    if (style_ == 0)
        return (butSz_ == 0 ? trackSpanV_ - 1 : trackSpanV_ - 22) / double(Scale());
    return (butSz_ == 0 ? trackSpanH_ + 4 : trackSpanH_ - 2) / double(Scale());
}

void Fader::DrawPicAtValue(qint16& tValue) {
    // Redraw passes value_ itself, so this clamp is what brings the stored value into range. The
    // cast loses nothing: the branch is reached only when Scale() is below a qint16.
    if (tValue > Scale())
        tValue = static_cast<qint16>(Scale());
    if (tValue < 0)
        tValue = 0;
    const double inc = OneIncrement();
    const QImage* knob = draggerSource_;
    int left = 1;
    int top = 1;
    if (style_ == 0) {
        // Rows count downwards while values grow upwards, so the distance is taken from the
        // maximum. At 1 pixel per unit and Max 100, value 75 lies 25 pixels down and the small
        // knob's top is 26.
        const qint16 fromTop = RoundTo<qint16>((Scale() - tValue) * inc);
        if (butSz_ == 0) {
            top = fromTop + 1;
        } else {
            knob = &dsv_;
            top = fromTop;
        }
    } else if (butSz_ == 0) {
        left = RoundTo<qint32>(tValue * inc + 1);
    } else {
        knob = &dsh_;
        left = RoundTo<qint32>(tValue * inc);
    }
    const QSize size = knob->deviceIndependentSize().toSize();
    BitBlt(&image_, left, top, size.width(), size.height(), knob, 0, 0, SRCCOPY);
    update();
}

void Fader::setBackColor(quint32 NewBackColor) {
    backColor_ = NewBackColor;
    emit PropertyChanged("BackColor");
    Redraw();
}

void Fader::setButSz(int NewButSz) {
    butSz_ = NewButSz;
    emit PropertyChanged("ButSz");
    Redraw();
}

void Fader::setHalfMark(bool NewHalfMark) {
    halfMark_ = NewHalfMark;
    emit PropertyChanged("HalfMark");
    Redraw();
}

void Fader::setHalfMarkColor(quint32 NewHalfMarkColor) {
    halfMarkColor_ = NewHalfMarkColor;
    emit PropertyChanged("HalfMarkColor");
    Redraw();
}

void Fader::setMax(int NewMax) {
    max_ = NewMax;
    emit PropertyChanged("Max");
}

void Fader::setStyle(int NewStyle) {
    style_ = NewStyle;
    // This points at a member, not at a copy, so the working knob stays valid when FollowDensity
    // replaces the pictures.
    if (style_ == 0)
        draggerSource_ = butSz_ == 0 ? &draggerSourceV_ : &dsv_;
    else
        draggerSource_ = butSz_ == 0 ? &draggerSourceH_ : &dsh_;
    emit PropertyChanged("Style");
    ResizeTrack();
}

void Fader::setTickMarks(bool NewTickMarks) {
    tickMarks_ = NewTickMarks;
    emit PropertyChanged("TickMarks");
    Redraw();
}

void Fader::setTickMarkCnt(qint16 NewTickMarkCnt) {
    tickMarkCnt_ = NewTickMarkCnt;
    emit PropertyChanged("TickMarkCnt");
    Redraw();
}

void Fader::setValue(int NewValue) {
    // The notice goes out before the number is stored, so a directly connected slot that reads
    // Value() still gets the old one. Scrolling is not sent from here.
    emit PropertyChanged("Value");
    if (NewValue < std::numeric_limits<qint16>::min() || NewValue > std::numeric_limits<qint16>::max())
        throw std::overflow_error("Fader value outside -32768..32767");
    value_ = static_cast<qint16>(NewValue);
    Redraw();
}

void Fader::ScrollTo(int NewValue) {
    value_ = Hold16(NewValue);
    Redraw();
    emit Scrolling();
}

void Fader::paintEvent(QPaintEvent* event) {
    // Redraw asks for another paint through update(); by then the densities match, so this does
    // not repeat.
    if (!qFuzzyCompare(image_.devicePixelRatio(), devicePixelRatio()))
        Redraw();
    QPainter painter(this);
    DeviceLayer::Draw(painter, QPoint(0, 0), image_, event->region());
}

void Fader::resizeEvent(QResizeEvent*) {
    ResizeTrack();
}

void Fader::mousePressEvent(QMouseEvent* event) {
    // An exact comparison: with a second button held as well, nothing is dragged.
    if (event->buttons() == Qt::LeftButton)
        DragTo(event->position());
}

void Fader::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::LeftButton)
        DragTo(event->position());
}

// The knob stays where the drag left it; the release is only kept from the host window.
void Fader::mouseReleaseEvent(QMouseEvent*) {}

void Fader::ResizeTrack() {
    if (style_ == 0) {
        trackSpanV_ = Hold16(height() - (butSz_ == 0 ? 10 : 30));
        trackEndV_ = Hold16(height() - 1);
        // On a visible widget this can re-enter through resizeEvent. It ends there, because
        // resizing to the size already in force sends no further event.
        resize(kThickness, height());
    } else {
        trackSpanH_ = Hold16(width() - (butSz_ == 0 ? 15 : 30));
        trackEndH_ = Hold16(width() - 1);
        resize(width(), kThickness);
    }
    Redraw();
}

void Fader::FollowDensity() {
    const qreal ratio = devicePixelRatio();
    // The four pictures are always built together, so checking one of them is enough.
    if (!dsh_.isNull() && qFuzzyCompare(dsh_.devicePixelRatio(), ratio))
        return;
    dsh_ = FaderKnobs::LargeHorizontal(ratio);
    dsv_ = FaderKnobs::LargeVertical(ratio);
    draggerSourceV_ = FaderKnobs::SmallVertical(ratio);
    draggerSourceH_ = FaderKnobs::SmallHorizontal(ratio);
}

void Fader::Redraw() {
    FollowDensity();
    const qreal ratio = devicePixelRatio();
    // At least one pixel each way, since an image without pixels cannot be painted on.
    const QSize logical = size().expandedTo(QSize(1, 1));
    if (image_.size() != DeviceLayer::Size(logical, ratio) ||
        !qFuzzyCompare(image_.devicePixelRatio(), ratio))
        image_ = DeviceLayer::Make(logical, ratio);
    // Filling also wipes the previous knob, which DrawPicAtValue leaves in place.
    image_.fill(FromColorValue(backColor_));
    {
        // The inner block ends this painter before DrawPicAtValue writes to the same image; Qt
        // allows only one active painter on it.
        QPainter painter(&image_);
        // A spacing below 1 would never reach the end of the track; such a setting draws every pixel.
        const int spacing = std::max<int>(tickMarkCnt_, 1);
        const int alongTrack = style_ == 0 ? logical.height() : logical.width();
        if (style_ == 0) {
            const int end = trackEndV_;
            // With a height of 111, end is 110 and a spacing of 5 puts marks on rows 4, 9 and so
            // on up to 104.
            if (tickMarks_) {
                // Marks past the image's edge would be clipped anyway.
                for (int i = 3; i <= end - 3 && i + 1 < alongTrack; i += spacing)
                    DrawLine(painter, 5, i + 1, 16, i + 1, black);
            }
            // Drawn after the tick marks and before the groove, so it covers the former and the
            // groove crosses it. An end of 110 gives rows 54 and 55.
            if (halfMark_) {
                const int row = FirstOfTwo(end / 2.0);
                painter.fillRect(QRect(QPoint(1, row), QPoint(22, row + 1)), FromColorValue(halfMarkColor_));
            }
            DrawLine(painter, 9, 2, 12, 2, darkGrey);
            DrawLine(painter, 9, 2, 9, end - 3, darkGrey);
            DrawLine(painter, 12, 3, 12, end - 3, white);
            DrawLine(painter, 10, 3, 10, end - 3, black);
            DrawLine(painter, 11, 3, 11, end - 3, black);
        } else {
            const int end = trackEndH_;
            if (tickMarks_) {
                for (int i = 3; i <= end - 3 && i + 1 < alongTrack; i += spacing)
                    DrawLine(painter, i + 1, 6, i + 1, 16, black);
            }
            if (halfMark_) {
                const int column = FirstOfTwo(end / 2.0);
                painter.fillRect(QRect(QPoint(column, 1), QPoint(column + 1, 22)),
                                 FromColorValue(halfMarkColor_));
            }
            DrawLine(painter, 4, 10, end - 4, 10, darkGrey);
            DrawLine(painter, 4, 11, end - 4, 11, darkGrey);
            DrawLine(painter, 4, 12, end - 4, 12, white);
        }
    }
    DrawPicAtValue(value_);
}

void Fader::DragTo(QPointF position) {
    const double inc = OneIncrement();
    // The distance from the control's edge to the pointer position that stands for the end of the
    // scale. With the small knob, 1 pixel per unit and Max 100, y = 30 gives t = 25 and the value
    // 75.
    const int offset = butSz_ == 0 ? 5 : 15;
    const float along = static_cast<float>(style_ == 0 ? position.y() : position.x());
    const float t = static_cast<float>((along - static_cast<float>(offset)) / inc);
    const double max = Scale();
    const double value = style_ == 0 ? max - t : max - (max - t);
    // A track with no length maps the pointer to no number; the knob then stays.
    if (!std::isnan(value))
        value_ = RoundTo<qint16>(value);
    // The redraw clamps a value dragged past either end before Scrolling is sent, so a listener
    // reads the final number.
    Redraw();
    emit Scrolling();
}

int Fader::Scale() const {
    // OneIncrement divides by this, so it must not be zero. With Max 0 the value can therefore
    // still be 0 or 1.
    return std::max(max_, 1);
}
