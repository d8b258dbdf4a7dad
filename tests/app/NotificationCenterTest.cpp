// Delivery order, sender filtering and observer lifetimes of the notification centre.

#include "core/NotificationCenter.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests the notification centre. Observers register a callback under a name with a QObject as
// context, and post calls every matching callback before it returns. Delivery follows registration
// order, and an optional sender limits an observer to posts from that object. Destroying the
// context drops its observers. Removals made during a post skip the observers not yet called,
// while additions wait for the next post.
TEST(NotificationCenter, DeliversSynchronouslyInOrderOfObservation)
{
    NotificationCenter center;
    QObject a, b;
    QStringList seen;
    // b registers first, so its callback runs first, even though a registers twice.
    center.addObserver(&b, "userInfoChanged", [&](const Notification &n) { seen << "b:" + n.userInfo.value("user").toString(); });
    center.addObserver(&a, "userInfoChanged", [&](const Notification &n) { seen << "a:" + n.userInfo.value("user").toString(); });
    center.addObserver(&a, "userInfoNotChanged", [&](const Notification &) { seen << "other"; });

    center.post("userInfoChanged", nullptr, {{"user", "mario"}});
    EXPECT_EQ(seen, (QStringList{"b:mario", "a:mario"})); // already delivered when post returns
    // Posting a name that no one observes calls nothing.
    center.post("nobody listens");
    EXPECT_EQ(seen.size(), 2);
}

TEST(NotificationCenter, SenderFilter)
{
    NotificationCenter center;
    QObject observer, mine, theirs;
    QList<QObject *> senders;
    // With &mine as the sender filter, this observer skips the post from theirs. The unfiltered
    // observer hears both posts, which gives theirs, mine, mine.
    center.addObserver(&observer, "dataOK", [&](const Notification &n) { senders << n.sender; }, &mine);
    center.addObserver(&observer, "dataOK", [&](const Notification &n) { senders << n.sender; });
    center.post("dataOK", &theirs);
    center.post("dataOK", &mine);
    EXPECT_EQ(senders, (QList<QObject *>{&theirs, &mine, &mine}));
}

TEST(NotificationCenter, ObserversGoAwayWithTheirContext)
{
    NotificationCenter center;
    int calls = 0;
    {
        QObject screen;
        center.addObserver(&screen, "postOK", [&](const Notification &) { ++calls; });
        center.addObserver(&screen, "postFAIL", [&](const Notification &) { ++calls; });
        EXPECT_EQ(center.observerCount("postOK"), 1);
    }
    // Leaving the block destroyed screen, which dropped both of its observers without an explicit
    // removal.
    EXPECT_EQ(center.observerCount("postOK"), 0);
    EXPECT_EQ(center.observerCount("postFAIL"), 0);
    center.post("postOK");
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, RemovalDuringDeliveryIsSafe)
{
    NotificationCenter center;
    QObject first;
    auto second = std::make_unique<QObject>();
    QObject third;
    QStringList seen;
    int thirdId = 0;
    // During the post, this callback destroys second's context, removes third by the id
    // addObserver returned, and adds a new observer.
    center.addObserver(&first, "x", [&](const Notification &) {
        seen << "first";
        second.reset();                 // an observer's context dies mid-delivery
        center.removeObserver(thirdId); // and another observer is removed explicitly
        center.addObserver(&first, "x", [&](const Notification &) { seen << "late"; });
    });
    center.addObserver(second.get(), "x", [&](const Notification &) { seen << "second"; });
    thirdId = center.addObserver(&third, "x", [&](const Notification &) { seen << "third"; });

    center.post("x");
    EXPECT_EQ(seen, QStringList{"first"}); // removed ones are skipped, new ones wait for the next post
    seen.clear();
    // Removing by context and name drops both of first's observers, the original one and the one
    // added during delivery.
    center.removeObserver(&first, "x");
    EXPECT_EQ(center.observerCount("x"), 0);
    center.post("x");
    EXPECT_TRUE(seen.isEmpty());
}

TEST(NotificationCenter, DefaultCenterIsOneForTheProcess)
{
    // Every call to defaultCenter yields the same instance.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
