/*
 * Records each message the window's announcer emits and, while the signal is still being handled,
 * searches the window's child widgets for a notification whose accessible name is that message.
 * Without an announcer the constructor fails the test, the list stays empty and waiting ends at
 * once.
 */
#include "HeardAnnouncements.h"

#include "AccessibleTree.h"
#include "Announcer.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

HeardAnnouncements::HeardAnnouncements(QWidget* window) : announcer_(window->findChild<Announcer*>()) {
    Announcer* announcer = announcer_;
    if (announcer == nullptr) {
        ADD_FAILURE() << "the window has no announcer";
        return;
    }
    // `listening_` is the context of the connection and the last member declared, so it is
    // destroyed first and cuts the connection before `said_` goes.
    QObject::connect(announcer, &Announcer::Said, &listening_, [this, window](const QString& message) {
        said_.append(message);
        // The notification a screen reader finds reads the message said.
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        const bool read = std::any_of(widgets.begin(), widgets.end(), [&](QWidget* w) {
            QAccessibleInterface* accessible = Accessible(w);
            return accessible->role() == QAccessible::Notification &&
                   accessible->text(QAccessible::Name) == message;
        });
        EXPECT_TRUE(read) << "no notification reads " << message.toStdString();
    });
}

QStringList HeardAnnouncements::Said() const {
    return said_;
}

void HeardAnnouncements::WaitUntilQuiet() const {
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([this] { return announcer_ == nullptr || !announcer_->Waiting(); }, 10000))
        << "the window never fell quiet";
}
