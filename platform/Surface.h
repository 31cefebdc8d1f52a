#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QImage>

// A picture area: a widget that shows a persistent drawing layer over its background
// picture. Clearing the layer brings back the picture; lines can be drawn in exclusive-or
// mode, so that drawing a line twice removes it again; text is printed at the current
// position; rectangle copies go through the layer's handle (BitBlt.h).
class Surface : public QFrame {
    Q_OBJECT

public:
    enum class DrawMode { CopyPen, XorPen };

    explicit Surface(QWidget* parent = nullptr);

    // The background picture, drawn at the top-left corner over the background colour.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Sizes the area to its picture (plus any border).
    void SizeToPicture();

    void SetBackColor(const QColor& color);
    QColor BackColor() const { return backColor_; }
    void SetForeColor(const QColor& color) { foreColor_ = color; }
    void SetDrawMode(DrawMode mode) { drawMode_ = mode; }
    void SetDrawWidth(int width) { drawWidth_ = width; }
    void SetFont(const QFont& font) { font_ = font; }
    void SetSunkenBorder(bool sunken);

    // Clears the layer to the background picture and puts the print position at 0, 0.
    void Cls();
    // A line from a to b, both end points included, in the draw mode and width in force.
    void Line(QPointF a, QPointF b, const QColor& color);
    // Prints one line of text at the print position in the fore colour, then moves the
    // print position to the start of the next line.
    void Print(const QString& text);
    // Shows the layer as it is now on the screen's next paint.
    void Refresh();
    // The same for a part of the layer only.
    void Refresh(const QRegion& area);

    // The layer that rectangle copies read and write.
    QImage* hDC() { return &layer_; }

    // The pointer's position on the screen at the mouse event being handled.
    QPointF MouseGlobalPosition() const { return mouseGlobal_; }

    double CurrentX = 0;
    double CurrentY = 0;

signals:
    // Mouse events with the button bits 1 left, 2 right, 4 middle (the button that changed
    // for presses and releases, every held button for moves), the shift bits 1 shift,
    // 2 control, 4 alt, and the position in the area's pixels.
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage Background(QSize size) const;
    void XorWideLine(QPointF a, QPointF b, QRgb color);

    QImage picture_;
    QImage layer_;
    QPointF mouseGlobal_;
    QColor backColor_{Qt::black};
    QColor foreColor_{Qt::black};
    QFont font_;
    DrawMode drawMode_ = DrawMode::CopyPen;
    int drawWidth_ = 1;
};
