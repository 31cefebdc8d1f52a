/*
 * Collects messages and slider changes and passes them on once the calls have paused. Say and
 * ValueChanged restart one shared single-shot timer. Its timeout runs SayPending, which reports
 * the sliders first and then the message.
 */
#include "Announcer.h"

#include "Accessibility.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

Announcer::Announcer(QWidget* window)
    : QObject(window), window_(window), voice_(new QWidget(window)), quiet_(new QTimer(this)) {
    voice_->setGeometry(0, 0, 0, 0);
    voice_->hide();
    ShowAsNotification(voice_, [this] { return said_; });
    quiet_->setSingleShot(true);
    quiet_->setInterval(QuietMilliseconds);
    connect(quiet_, &QTimer::timeout, this, &Announcer::SayPending);
}

void Announcer::Say(const QString& message) {
    Say([message] { return message; });
}

void Announcer::Say(std::function<QString()> message) {
    if (!window_->isVisible())
        return;
    pending_ = std::move(message);
    quiet_->start();
}

void Announcer::ValueChanged(QObject* slider) {
    if (!window_->isVisible())
        return;
    if (std::find(changedSliders_.begin(), changedSliders_.end(), slider) == changedSliders_.end())
        changedSliders_.emplace_back(slider);
    quiet_->start();
}

bool Announcer::Waiting() const {
    return quiet_->isActive();
}

void Announcer::SayPending() {
    for (const QPointer<QObject>& slider : std::exchange(changedSliders_, {}))
        if (slider != nullptr)
            AnnounceValue(slider);
    if (!pending_)
        return;
    // Taken out before it runs, so that a message asked for meanwhile is kept for the next
    // timeout.
    const QString message = std::exchange(pending_, {})();
    if (message.isEmpty())
        return;
    // Set before the event goes out, since the interface of the voice reads its text from here.
    said_ = message;
    QAccessibleEvent event(voice_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    emit Said(said_);
}
