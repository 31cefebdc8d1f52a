#pragma once

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

// A picture as the windows hold it: one logical size, drawn for whatever density the screen
// has. The drawing for a device pixel ratio is made when it is first asked for and kept; copies
// share the drawings, so handing a picture from one control to another costs nothing.
class StdPicture {
public:
    // Returns the picture drawn for the ratio, with its devicePixelRatio set to the ratio.
    using Draw = std::function<QImage(qreal ratio)>;

    StdPicture() = default;
    explicit StdPicture(Draw draw);

    bool IsNull() const { return !state_; }
    // The logical size: that of the drawing at ratio 1.
    QSize Size() const;
    // The drawing for the ratio; a null image for a null picture.
    QImage At(qreal ratio) const;

    // Two pictures are the same when they draw the same pixels at ratio 1.
    friend bool operator==(const StdPicture& a, const StdPicture& b);

private:
    struct State;
    std::shared_ptr<State> state_;
};
