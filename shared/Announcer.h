#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QTimer;
class QWidget;

// Says a short message to a screen reader, whichever control has the focus: that the metronome
// runs or stands still, a new tempo. Orca speaks the changes of a control only while it has the
// focus, but speaks a notification whenever one shows: the announcer is a notification of the
// window, out of sight, that shows anew with each message.
//
// A message is said once the window has been told nothing new for a moment: of a burst (a held
// key, a turned wheel) only the last message is said. Nothing is said while the window is hidden
// (as it is built and set up). The value changes of the sliders wait alike.
class Announcer : public QObject {
    Q_OBJECT

public:
    explicit Announcer(QWidget* window);

    void Say(const QString& message);
    // A message made as it is said, from what is heard then; an empty one is not said.
    void Say(std::function<QString()> message);
    // The value of a slider changed: a screen reader is told so with the message, so that where
    // the slider has the focus it speaks the last value of a burst, not every one.
    void ValueChanged(QObject* slider);
    // Whether something waits for the window to be quiet before it is said.
    bool Waiting() const;

signals:
    // A message said, as the notification shows it.
    void Said(const QString& message);

public:
    // How long the window stays quiet before the last message is said.
    static constexpr int QuietMilliseconds = 250;

private:
    void SayPending();

    QWidget* const window_;
    QWidget* voice_;
    QTimer* quiet_;
    // What the notification reads: the message said last.
    QString said_;
    std::function<QString()> pending_;
    std::vector<QPointer<QObject>> changedSliders_;
};
