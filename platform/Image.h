#pragma once

#include <QImage>
#include <QLabel>

// A clickable image: shows a picture at its top-left corner and reports clicks.
class Image : public QLabel {
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // A click from code, as a key or a screen reader that stands for the mouse gives it.
    void Press();

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
