#pragma once

#include <QObject>
#include <QStringList>

class Announcer;
class QWidget;

// From now on, what `window` says to a screen reader by itself (its Announcer), in order, each
// checked against what its notification reads as it is said.
class HeardAnnouncements {
public:
    explicit HeardAnnouncements(QWidget* window);

    QStringList Said() const;
    // Waits until the window has said what waited to be said, however slowly the machine runs.
    void WaitUntilQuiet() const;

private:
    Announcer* announcer_ = nullptr;
    QStringList said_;
    // Ends the listening with this.
    QObject listening_;
};
