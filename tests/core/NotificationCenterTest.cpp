#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using core::Notification;
using core::NotificationCenter;

namespace {

struct Log {
    std::vector<std::string> entries;
    NotificationCenter::Callback record(std::string what) {
        return [this, what](const Notification&) { entries.push_back(what); };
    }
};

// Removes its observations when destroyed, as any owner must.
struct Owner {
    NotificationCenter& center;
    std::vector<std::string>& log;
    std::string name;
    ~Owner() { center.removeObserver(this); }
    void observe(const std::string& notification) {
        center.addObserver(this, notification, [this](const Notification&) { log.push_back(name); });
    }
};

}  // namespace

TEST(NotificationCenter, DeliversToMatchingObserversInTheOrderTheyWereAdded) {
    NotificationCenter center;
    Log log;
    int a = 0, b = 0, owner = 0;
    center.addObserver(&owner, "n", log.record("any"));
    center.addObserver(&owner, "n", &a, log.record("only a"));
    center.addObserver(&owner, "other", log.record("other"));
    center.addObserver(&owner, "n", &b, log.record("only b"));
    center.addObserver(&owner, "n", log.record("any 2"));

    center.post("n", &a);
    center.post("n", &b);
    center.post("n");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"any", "only a", "any 2", "any", "only b", "any 2", "any", "any 2"}));
}

TEST(NotificationCenter, HandsOverNameObjectAndUserInfo) {
    NotificationCenter center;
    int owner = 0, sender = 0;
    Notification seen;
    center.addObserver(&owner, "LocalhostAdressesResolved", [&](const Notification& n) { seen = n; });
    center.post("LocalhostAdressesResolved", &sender, std::string("192.168.1.4"));
    EXPECT_EQ(seen.name, "LocalhostAdressesResolved");
    EXPECT_EQ(seen.object, &sender);
    EXPECT_EQ(std::any_cast<std::string>(seen.userInfo), "192.168.1.4");
}

TEST(NotificationCenter, RemovesAnOwnersObservationsAllOrByName) {
    NotificationCenter center;
    Log log;
    int first = 0, second = 0;
    center.addObserver(&first, "x", log.record("first x"));
    center.addObserver(&first, "y", log.record("first y"));
    center.addObserver(&second, "x", log.record("second x"));

    center.removeObserver(&first, "x");
    center.post("x");
    center.post("y");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"second x", "first y"}));

    log.entries.clear();
    center.removeObserver(&first);
    center.post("x");
    center.post("y");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"second x"}));
}

TEST(NotificationCenter, ObserverAddedDuringDeliveryWaitsForTheNextPost) {
    NotificationCenter center;
    Log log;
    int owner = 0;
    bool added = false;
    center.addObserver(&owner, "n", [&](const Notification&) {
        log.entries.push_back("adder");
        if (!added) center.addObserver(&owner, "n", log.record("late"));
        added = true;
    });
    center.post("n");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"adder"}));
    center.post("n");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"adder", "adder", "late"}));
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
    NotificationCenter center;
    Log log;
    int remover = 0, victim = 0, self = 0;
    // The first observer removes one further down the same delivery.
    center.addObserver(&remover, "n", [&](const Notification&) {
        log.entries.push_back("remover");
        center.removeObserver(&victim);
    });
    // This one removes itself while it runs; its callback (and what it captured) must survive the call.
    auto text = std::make_shared<std::string>("self");
    center.addObserver(&self, "n", [&, text](const Notification&) {
        center.removeObserver(&self);
        log.entries.push_back(*text);
    });
    center.addObserver(&victim, "n", log.record("victim"));

    center.post("n");
    center.post("n");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"remover", "self", "remover"}));
}

TEST(NotificationCenter, OwnerDestroyedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    std::vector<std::string> log;
    auto doomed = std::make_unique<Owner>(Owner{center, log, "doomed"});
    int killer = 0;
    center.addObserver(&killer, "n", [&](const Notification&) {
        log.push_back("killer");
        doomed.reset();
    });
    doomed->observe("n");
    // Calling the destroyed owner would read freed memory (the sanitizer build reports it).
    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
}

TEST(NotificationCenter, NestedPostIsDeliveredAtOnce) {
    NotificationCenter center;
    Log log;
    int owner = 0;
    center.addObserver(&owner, "outer", [&](const Notification&) {
        log.entries.push_back("outer 1");
        center.post("inner");
    });
    center.addObserver(&owner, "inner", log.record("inner"));
    center.addObserver(&owner, "outer", log.record("outer 2"));
    center.post("outer");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"outer 1", "inner", "outer 2"}));
}

// Posting threads run while other threads add observers and remove them again, each freeing what its
// callback uses right after the removal returns, and some observers remove themselves from inside their
// callback on several threads at once. A call after removal shows as a use after free under the
// sanitizers; a removal that waits for the wrong thread shows as a hang.
TEST(NotificationCenter, PostingAddingAndRemovingOnManyThreads) {
    NotificationCenter center;
    constexpr int rounds = 2000;
    std::atomic<bool> done{false};
    std::atomic<long> calls{0};

    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            while (!done) center.post("tick");
        });

    std::vector<std::thread> churners;
    for (int t = 0; t < 4; ++t)
        churners.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                auto counter = std::make_unique<std::atomic<long>>(0);
                std::atomic<long>* p = counter.get();
                center.addObserver(p, "tick", [&calls, p](const Notification&) {
                    ++*p;
                    ++calls;
                });
                if (i % 4 == t) {
                    // Removes itself from whichever posting thread reaches it first; the others may be
                    // inside the same callback at that moment.
                    auto selfRemoving = std::make_shared<int>(0);
                    const void* key = selfRemoving.get();
                    center.addObserver(key, "tick", [&center, key, selfRemoving](const Notification&) {
                        center.removeObserver(key);
                    });
                }
                center.post("tick");
                center.removeObserver(p);
                counter.reset();
            }
        });
    for (auto& c : churners) c.join();
    done = true;
    for (auto& p : posters) p.join();
    EXPECT_GE(calls.load(), 4L * rounds);  // every churner's own post reached its observer
}

// Two observers remove each other from their callbacks, running at the same moment on two threads.
// Each removal would wait for the other thread's call to end: the centre must not let both wait.
TEST(NotificationCenter, ObserversRemovingEachOtherOnTwoThreadsDoNotWaitForEachOther) {
    NotificationCenter center;
    for (int round = 0; round < 200; ++round) {
        int ping = 0, pong = 0;
        std::atomic<bool> inPing{false}, inPong{false}, pingPosted{false}, pongPosted{false};
        center.addObserver(&ping, "ping", [&](const Notification&) {
            inPing = true;
            while (!inPong && !pongPosted) std::this_thread::yield();
            center.removeObserver(&pong);
        });
        center.addObserver(&pong, "pong", [&](const Notification&) {
            inPong = true;
            while (!inPing && !pingPosted) std::this_thread::yield();
            center.removeObserver(&ping);
        });
        std::thread a([&] { center.post("ping"); pingPosted = true; });
        std::thread b([&] { center.post("pong"); pongPosted = true; });
        a.join();
        b.join();
        center.removeObserver(&ping);
        center.removeObserver(&pong);
    }
}
