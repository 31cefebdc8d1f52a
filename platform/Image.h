#pragma once

#include "StdPicture.h"

#include <QLabel>

// A clickable image: shows a picture at its top-left corner, drawn for the density of the
// window's screen, and reports clicks.
class Image : public QLabel {
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr);

    void SetPicture(const StdPicture& picture);
    const StdPicture& Picture() const { return picture_; }
    // A click from code, as a key or a screen reader that stands for the mouse gives it.
    void Press();

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StdPicture picture_;
};
