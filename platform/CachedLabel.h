#pragma once

#include <QImage>
#include <QLabel>
#include <vector>

// A label that shows each text from a picture drawn once, for a label that shows a few texts
// over and over: a large number that changes on every beat, whose glyphs are too large for the
// font cache and would otherwise be filled as outlines on every paint. It reads and behaves as a
// QLabel showing one line of plain text (text, font, colours, alignment). It keeps the picture
// of every text it has shown, drawn at the density of the window's screen, and draws them anew
// when the density, the font, the colours or the size change.
class CachedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A text as drawn: its picture cut to the pixels the glyphs cover, and where that lies.
    struct Drawing {
        QString text;
        Qt::Alignment alignment;
        QImage picture;
        QPoint at;
    };

    Drawing Draw() const;

    std::vector<Drawing> drawings_;
    qreal ratio_ = 0;
};
