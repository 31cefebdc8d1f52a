#pragma once

#include "StdPicture.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <vector>

// A picture area: a widget that shows a persistent drawing layer over its background
// picture. Clearing the layer brings back the picture; lines can be drawn in exclusive-or
// mode, so that drawing a line twice removes it again; text is printed at the current
// position; rectangle copies go through the layer's handle (BitBlt.h).
//
// Every coordinate is in logical pixels; the layer itself holds device pixels, as many as the
// window's screen has (DeviceLayer.h). When the window comes to a screen of another density the
// layer is drawn anew at that density: the picture, then the lines and the text drawn since the
// last clearing, in their order. What rectangle copies put into the layer is not kept; whoever
// copies into a layer puts the copies there again.
class Surface : public QFrame {
    Q_OBJECT

public:
    enum class DrawMode { CopyPen, XorPen };

    explicit Surface(QWidget* parent = nullptr);

    // The background picture, drawn at the top-left corner over the background colour.
    void SetPicture(const StdPicture& picture);
    const StdPicture& Picture() const { return picture_; }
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

    // The layer that rectangle copies read and write, at the density of the window's screen.
    QImage* hDC();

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
    // A line from a to b, or a text printed at a, put on the layer since it was last cleared.
    struct Drawing {
        QPointF a;
        QPointF b;
        QColor color;
        DrawMode mode = DrawMode::CopyPen;
        int width = 1;
        bool isText = false;
        QString text;
        QFont font;
    };

    // The picture over the background colour, at the density of the window's screen.
    QImage Background() const;
    // The same painted over a layer of that density and size.
    void PaintBackground(QImage& layer) const;
    bool AtWindowDensity() const;
    // Draws the layer anew at the window's density: the background, then what was drawn since.
    void DrawAnew();
    // Draws the layer anew when the window's density is no longer the layer's.
    void FollowDensity();
    void Draw(const Drawing& drawing);

    StdPicture picture_;
    QImage layer_;
    std::vector<Drawing> drawn_;
    QPointF mouseGlobal_;
    QColor backColor_{Qt::black};
    QColor foreColor_{Qt::black};
    QFont font_;
    DrawMode drawMode_ = DrawMode::CopyPen;
    int drawWidth_ = 1;
};
