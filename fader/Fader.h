#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class PropertyBag;

// The extended window's slider: a groove with optional tick marks and half mark, and a knob
// that the left mouse button drags. Vertical (largest value at the top) or horizontal
// (largest value at the right). Everything is drawn into a back image that painting shows, in
// logical pixels on an image of the density of the window's screen; on a screen of another
// density the control is drawn anew. Colours are 0x00BBGGRR values, red in the low byte.
class Fader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int ButSz READ ButSz WRITE setButSz)
    Q_PROPERTY(bool HalfMark READ HalfMark WRITE setHalfMark)
    Q_PROPERTY(quint32 HalfMarkColor READ HalfMarkColor WRITE setHalfMarkColor)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(bool TickMarks READ TickMarks WRITE setTickMarks)
    Q_PROPERTY(qint16 TickMarkCnt READ TickMarkCnt WRITE setTickMarkCnt)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_CLASSINFO("HalfMark", "Show half tick mark or not.")
    Q_CLASSINFO("HalfMarkColor", "Color of the half mark tick")
    Q_CLASSINFO("Max", "Scale maximum you want eg. 100")
    Q_CLASSINFO("Style", "Vertical or Horizontal")
    Q_CLASSINFO("TickMarks", "Show tick marks or not.")
    Q_CLASSINFO("TickMarkCnt",
                "The spacing between the marks. The larger the number , the farther apart they are.")
    Q_CLASSINFO("Value", "The current cursor position value.")

public:
    // Applies the defaults through the setters: vertical, 0 to 100, tick marks every
    // 5 pixels, no half mark, black background, small knob.
    explicit Fader(QWidget* parent = nullptr);

    // Restores the nine stored settings from the window's design data, in the order Max,
    // Value, Style, HalfMark, HalfMarkColor, BackColor, TickMarks, TickMarkCnt, ButSz.
    // A missing name, or a stored value that does not fit the property, gives its default.
    void ReadProperties(const PropertyBag& bag);
    // Saves the nine settings in the same order; values equal to their defaults are left out.
    void WriteProperties(PropertyBag& bag) const;

    // Pixels along the track per value unit.
    double OneIncrement() const;
    // Clamps tValue into 0..Max (writing it back) and copies the knob onto the back image
    // at that value, without clearing what is there.
    void DrawPicAtValue(qint16& tValue);

    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 NewBackColor);
    int ButSz() const { return butSz_; }
    void setButSz(int NewButSz);
    bool HalfMark() const { return halfMark_; }
    void setHalfMark(bool NewHalfMark);
    quint32 HalfMarkColor() const { return halfMarkColor_; }
    void setHalfMarkColor(quint32 NewHalfMarkColor);
    int Max() const { return max_; }
    // Max as the geometry uses it: a Max below 1 counts as 1.
    int Scale() const;
    // No redraw: Value keeps a number above a lowered Max until the next redraw.
    void setMax(int NewMax);
    bool TickMarks() const { return tickMarks_; }
    int Style() const { return style_; }
    // 0 vertical, anything else horizontal; copies the knob of that orientation and the
    // ButSz in force into the working knob, then measures the track, forces the thickness
    // and redraws.
    void setStyle(int NewStyle);
    void setTickMarks(bool NewTickMarks);
    qint16 TickMarkCnt() const { return tickMarkCnt_; }
    void setTickMarkCnt(qint16 NewTickMarkCnt);
    int Value() const { return value_; }
    // Sends the change notice, then throws std::overflow_error for a number outside
    // -32768..32767 and changes nothing; any other number is stored and clamped by the redraw.
    void setValue(int NewValue);
    // Moves the knob to a value, held within 0..Max, as a drag of the knob to it does: the host
    // hears of it through Scrolling. For the keys and the screen readers that stand for a drag.
    void ScrollTo(int NewValue);

    // The back image the control shows.
    const QImage& Image() const { return image_; }
    // The knob picture stores; DraggerSource is the working knob.
    const QImage& DSH() const { return dsh_; }
    const QImage& DSV() const { return dsv_; }
    const QImage& DraggerSourceV() const { return draggerSourceV_; }
    const QImage& DraggerSourceH() const { return draggerSourceH_; }
    const QImage& DraggerSource() const { return *draggerSource_; }
    // Track measures of the last resize handling.
    qint16 TrackEndV() const { return trackEndV_; }
    qint16 TrackSpanV() const { return trackSpanV_; }
    qint16 TrackEndH() const { return trackEndH_; }
    qint16 TrackSpanH() const { return trackSpanH_; }

signals:
    // The left button alone pressed or dragged on the control has set Value.
    void Scrolling();
    // A property was set; name is spelled like its stored key.
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Measures the track, forces the thickness across it and redraws.
    void ResizeTrack();
    // Draws the knob stores at the density of the window's screen, unless they are.
    void FollowDensity();
    void Redraw();
    void DragTo(QPointF position);

    qint16 value_ = 0;
    int max_ = 0;
    int style_ = 0;
    bool halfMark_ = false;
    quint32 halfMarkColor_ = 0;
    quint32 backColor_ = 0;
    bool tickMarks_ = false;
    qint16 tickMarkCnt_ = 0;
    int butSz_ = 0;
    qint16 trackEndV_ = 0;
    qint16 trackSpanV_ = 0;
    qint16 trackEndH_ = 0;
    qint16 trackSpanH_ = 0;

    QImage image_;
    QImage dsh_;
    QImage dsv_;
    QImage draggerSourceV_;
    QImage draggerSourceH_;
    // The store that the working knob is, chosen when Style is set.
    const QImage* draggerSource_ = &draggerSourceV_;
};
