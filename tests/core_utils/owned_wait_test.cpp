#include "core/utils/owned_wait.h"

#include <QObject>
#include <QTest>

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Starts a sleep for owner and records what it gives once it ends.
std::shared_ptr<std::optional<bool>> sleepAndRecord(const QObject *owner, int ms)
{
    auto ended = std::make_shared<std::optional<bool>>();
    QCoro::connect(sleepWhileAlive(owner, ms), QCoreApplication::instance(), [ended](bool whole) { *ended = whole; });
    return ended;
}

// Starts a wait for sender's completed signal and records what it gives once it ends.
std::shared_ptr<std::optional<bool>> awaitAndRecord(const Completion *sender, const QObject *owner = nullptr)
{
    auto ended = std::make_shared<std::optional<bool>>();
    QCoro::connect(signalWhileAlive(sender, &Completion::completed, owner), QCoreApplication::instance(),
                   [ended](bool came) { *ended = came; });
    return ended;
}

} // namespace

TEST(SleepWhileAlive, EndsOnTheNextTurnOnceItsOwnerIsDestroyedAndSaysItWentFirst)
{
    auto owner = std::make_unique<QObject>();
    const auto ended = sleepAndRecord(owner.get(), 3600 * 1000);
    QCoreApplication::processEvents();
    ASSERT_FALSE(ended->has_value());

    owner.reset();
    // Not from within the owner's destructor: what waits for the sleep resumes after it.
    EXPECT_FALSE(ended->has_value());
    ASSERT_TRUE(eventually([&] { return ended->has_value(); }));
    EXPECT_FALSE(**ended);
}

TEST(SleepWhileAlive, GivesTrueWhenTheWholeTimePassesWithItsOwnerThereOrWithoutAnOwner)
{
    QObject owner;
    const auto owned = sleepAndRecord(&owner, 1);
    const auto unowned = sleepAndRecord(nullptr, 1);
    ASSERT_TRUE(eventually([&] { return owned->has_value() && unowned->has_value(); }));
    EXPECT_TRUE(**owned);
    EXPECT_TRUE(**unowned);
}

TEST(SignalWhileAlive, GivesTrueWhenTheSignalComesAndFalseOnTheNextTurnWhenTheSenderOrTheOwnerGoesFirst)
{
    Completion reporter;
    const auto reported = awaitAndRecord(&reporter);
    reporter.complete();
    ASSERT_TRUE(eventually([&] { return reported->has_value(); }));
    EXPECT_TRUE(**reported);

    auto gone = std::make_unique<Completion>();
    const auto senderGone = awaitAndRecord(gone.get());
    gone.reset();
    EXPECT_FALSE(senderGone->has_value()) << "not from within the sender's destructor";
    ASSERT_TRUE(eventually([&] { return senderGone->has_value(); }));
    EXPECT_FALSE(**senderGone);

    auto owner = std::make_unique<QObject>();
    const auto ownerGone = awaitAndRecord(&reporter, owner.get());
    owner.reset();
    ASSERT_TRUE(eventually([&] { return ownerGone->has_value(); }));
    EXPECT_FALSE(**ownerGone);
}

TEST(SignalWhileAlive, GivesFalseWhenTheSenderOrTheOwnerGoesAfterTheSignalBeforeTheWaitEnds)
{
    // The waiter resumes a turn after the signal: a sender or owner destroyed in that turn is gone.
    auto sender = std::make_unique<Completion>();
    const auto senderGone = awaitAndRecord(sender.get());
    sender->complete();
    sender.reset();

    Completion reporter;
    auto owner = std::make_unique<QObject>();
    const auto ownerGone = awaitAndRecord(&reporter, owner.get());
    reporter.complete();
    owner.reset();

    ASSERT_TRUE(eventually([&] { return senderGone->has_value() && ownerGone->has_value(); }));
    EXPECT_FALSE(**senderGone);
    EXPECT_FALSE(**ownerGone);
}
