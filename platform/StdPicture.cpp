/*
 * Keeps the drawings in a state that copies share: At looks for one of nearly the same ratio and
 * otherwise draws the image and stores it.
 */
#include "StdPicture.h"

#include <utility>
#include <vector>

struct StdPicture::State {
    Draw draw;
    std::vector<std::pair<qreal, QImage>> drawings;
};

StdPicture::StdPicture(Draw draw) : state_(std::make_shared<State>()) {
    state_->draw = std::move(draw);
}

QSize StdPicture::Size() const {
    return At(1.0).size();
}

QImage StdPicture::At(qreal ratio) const {
    if (!state_)
        return QImage();
    for (const auto& [drawnRatio, image] : state_->drawings) {
        if (qFuzzyCompare(drawnRatio, ratio))
            return image;
    }
    QImage image = state_->draw(ratio);
    state_->drawings.emplace_back(ratio, image);
    return image;
}

bool operator==(const StdPicture& a, const StdPicture& b) {
    // Copies, and two null pictures, are equal without anything being drawn.
    return a.state_ == b.state_ || a.At(1.0) == b.At(1.0);
}
