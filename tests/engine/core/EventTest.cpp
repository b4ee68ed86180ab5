/*
 * Pins down how Event behaves when its handler list changes, above all while a Raise is walking
 * it. Handlers append text made of a name and the raised value to a list, so one comparison shows
 * who ran, in which order and for which raise. Handlers are either plain functions, removed by the
 * id that Add returned, or pairs of object and method, removed by naming the same pair. Later
 * tests cover the lifetime of the event and of its listeners, moving, and reference arguments.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

using engine::Event;

namespace {

// Handlers write what they saw here, so each test can check who ran and in which order.
struct Recorder {
    // Handlers made by Named append here through a pointer to this Recorder, so it must stay alive
    // and in place while they can be raised. "a" raised with 3 leaves "a3".
    std::vector<std::string> calls;
    std::function<void(int)> Named(const std::string& name) {
        return [this, name](int v) { calls.push_back(name + std::to_string(v)); };
    }
};

// A target for object-and-method pairs. Each method leaves a different text, so a mix-up between
// them shows; the list belongs to the test.
struct Listener {
    std::string name;
    std::vector<std::string>* calls;
    void OnValue(int v) { calls->push_back(name + std::to_string(v)); }
    void OnOther(int v) { calls->push_back(name + "other" + std::to_string(v)); }
    void OnPeek(int v) const { calls->push_back(name + "peek" + std::to_string(v)); }
};

// Adds nothing of its own. It lets a base class method be paired with a pointer to a derived
// object.
struct DerivedListener : Listener {};

using Calls = std::vector<std::string>;

TEST(EventTest, RaiseCallsHandlersInOrderAndNothingWhenEmpty) {
    Event<int> e;
    e.Raise(1);  // no handler: nothing happens
    e(2);
    Recorder r;
    e.Add(r.Named("a"));
    e.Add(r.Named("b"));
    EXPECT_EQ(e.Count(), 2u);
    e.Raise(3);
    e(4);
    EXPECT_EQ(r.calls, (Calls{"a3", "b3", "a4", "b4"}));
}

// Id 0 stands for no handler: Add returns it for an empty function without storing anything, and
// Remove(0) reports false. Removing the same id twice also reports false the second time.
TEST(EventTest, RemoveByIdAndEmptyHandlers) {
    Event<int> e;
    Recorder r;
    const auto a = e.Add(r.Named("a"));
    const auto b = e.Add(r.Named("b"));
    EXPECT_NE(a, b);
    EXPECT_EQ(e.Add(std::function<void(int)>{}), 0u);
    EXPECT_EQ(e.Count(), 2u);
    EXPECT_TRUE(e.Remove(a));
    EXPECT_FALSE(e.Remove(a));
    EXPECT_FALSE(e.Remove(0));
    e.Raise(1);
    EXPECT_EQ(r.calls, (Calls{"b1"}));
}

TEST(EventTest, HandlerRemovingItselfRunsOnceAndTheRestStillRun) {
    Event<int> e;
    Recorder r;
    // Declared before Add and captured by reference, because the id exists only once Add has
    // returned.
    Event<int>::Id self = 0;
    self = e.Add([&](int v) {
        r.calls.push_back("self" + std::to_string(v));
        e.Remove(self);
    });
    e.Add(r.Named("b"));
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(r.calls, (Calls{"self1", "b1", "b2"}));
    EXPECT_EQ(e.Count(), 1u);
}

// In raise 1 "first" has already run when the remover drops it, and "later" is dropped before its
// turn, so it never runs. Raise 2 reaches only the remover and "middle".
TEST(EventTest, RemovingHandlersDuringARaise) {
    Event<int> e;
    Recorder r;
    const auto first = e.Add(r.Named("first"));
    Event<int>::Id later = 0;
    e.Add([&](int v) {
        r.calls.push_back("remover" + std::to_string(v));
        e.Remove(later);  // not yet called in this raise: must not be
        e.Remove(first);  // already called: from the next raise on
    });
    e.Add(r.Named("middle"));
    later = e.Add(r.Named("later"));
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(r.calls, (Calls{"first1", "remover1", "middle1", "remover2", "middle2"}));
}

TEST(EventTest, HandlerAddedDuringARaiseWaitsForTheNext) {
    Event<int> e;
    Recorder r;
    bool added = false;
    e.Add([&](int v) {
        r.calls.push_back("adder" + std::to_string(v));
        // Without the flag, raise 2 would add another 65 handlers. "new" first runs in raise 2, so
        // no "new1" appears.
        if (!added) {
            added = true;
            // Enough adds to make the list grow while it is being walked.
            for (int i = 0; i < 64; ++i) e.Add([](int) {});
            e.Add(r.Named("new"));
        }
    });
    e.Add(r.Named("old"));
    e.Raise(1);
    EXPECT_EQ(r.calls, (Calls{"adder1", "old1"}));
    e.Raise(2);
    EXPECT_EQ(r.calls, (Calls{"adder1", "old1", "adder2", "old2", "new2"}));
}

// Raise(1) calls outer, which raises 2 (outer2, victim2), removes the victim and raises 3 (outer3
// only). Back in the first raise the victim's turn comes, but the removal holds there too, so
// "victim1" is missing. The test for v == 1 keeps the nesting from going on without end.
TEST(EventTest, ReentrantRaiseIsSafeAndRemovalInsideItHoldsOutside) {
    Event<int> e;
    Recorder r;
    Event<int>::Id victim = 0;
    e.Add([&](int v) {
        r.calls.push_back("outer" + std::to_string(v));
        if (v == 1) {
            e.Raise(2);
            e.Remove(victim);
            e.Raise(3);
        }
    });
    victim = e.Add(r.Named("victim"));
    e.Raise(1);
    EXPECT_EQ(r.calls, (Calls{"outer1", "outer2", "victim2", "outer3"}));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, ClearDuringARaiseStopsTheRest) {
    Event<int> e;
    Recorder r;
    e.Add(r.Named("a"));
    e.Add([&](int) { e.Clear(); });
    e.Add(r.Named("c"));
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(r.calls, (Calls{"a1"}));
    EXPECT_EQ(e.Count(), 0u);
}

// The handler frees the event whose Raise is still on the stack. Raise must notice this before it
// looks for the next handler, so "after" is not called.
TEST(EventTest, EventDestroyedByItsOwnHandler) {
    auto e = std::make_unique<Event<int>>();
    Recorder r;
    e->Add([&](int v) {
        r.calls.push_back("killer" + std::to_string(v));
        e.reset();
    });
    e->Add(r.Named("after"));
    e->Raise(1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(r.calls, (Calls{"killer1"}));
}

// The handlers stand as a, lambda, a, b. Removing the pair once takes the later a, which leaves a,
// lambda, b; had the first one gone, raise 2 would read lambda2, a2, b2. A second removal takes
// the other a, and a third finds none.
TEST(EventTest, MemberPairsAddTwiceAndRemoveOneAtATime) {
    Event<int> e;
    Calls calls;
    Listener a{"a", &calls};
    Listener b{"b", &calls};
    e.Add(&a, &Listener::OnValue);
    e.Add([&](int v) { calls.push_back("lambda" + std::to_string(v)); });
    e.Add(&a, &Listener::OnValue);
    e.Add(&b, &Listener::OnValue);
    e.Raise(1);
    EXPECT_EQ(calls, (Calls{"a1", "lambda1", "a1", "b1"}));

    EXPECT_FALSE(e.Remove(&a, &Listener::OnOther));  // same object, other method
    calls.clear();
    EXPECT_TRUE(e.Remove(&a, &Listener::OnValue));  // takes the most recent one
    e.Raise(2);
    EXPECT_EQ(calls, (Calls{"a2", "lambda2", "b2"}));

    EXPECT_TRUE(e.Remove(&a, &Listener::OnValue));
    EXPECT_FALSE(e.Remove(&a, &Listener::OnValue));
    calls.clear();
    e.Raise(3);
    EXPECT_EQ(calls, (Calls{"lambda3", "b3"}));
}

TEST(EventTest, ConstAndInheritedMethods) {
    Event<int> e;
    Calls calls;
    DerivedListener d;
    d.name = "d";
    d.calls = &calls;
    const Listener c{"c", &calls};
    e.Add(&d, &Listener::OnValue);
    e.Add(&c, &Listener::OnPeek);
    e.Raise(1);
    EXPECT_EQ(calls, (Calls{"d1", "cpeek1"}));
    // Removal has to recognise the pair although it was given as a derived pointer with a base
    // method.
    EXPECT_TRUE(e.Remove(&d, &Listener::OnValue));
    EXPECT_TRUE(e.Remove(&c, &Listener::OnPeek));
    EXPECT_EQ(e.Count(), 0u);
}

TEST(EventTest, HandlerRemovingAMemberPairDuringARaise) {
    Event<int> e;
    Calls calls;
    Listener a{"a", &calls};
    e.Add([&](int) { e.Remove(&a, &Listener::OnValue); });
    e.Add(&a, &Listener::OnValue);
    e.Raise(1);
    EXPECT_TRUE(calls.empty());
}

struct Component : engine::Object {
    // Points at a counter outside the component, so the test can still read it after the component
    // is deleted.
    int* hits = nullptr;
    void OnValue(int) { ++*hits; }
};

TEST(EventTest, FreedEngineObjectIsNeverCalled) {
    Event<int> e;
    int hits = 0;
    auto* c = new Component;
    c->hits = &hits;
    e.Add(c, &Component::OnValue);
    e.Raise(1);
    EXPECT_EQ(hits, 1);
    delete c;  // forgot to unsubscribe
    // The dead handler is already left out of the count, before any raise could have noticed it.
    EXPECT_EQ(e.Count(), 0u);
    e.Raise(2);
    EXPECT_EQ(hits, 1);
}

// The handler "a" travels from a to b to c, and answers with a2 and a4. The handler c held before
// the assignment is discarded, so no "c4" appears, while a accepts new handlers after being
// emptied.
TEST(EventTest, MovingKeepsHandlersAndLeavesAnEmptyEvent) {
    Recorder r;
    Event<int> a;
    a.Add(r.Named("a"));
    Event<int> b(std::move(a));
    a.Raise(1);  // NOLINT(bugprone-use-after-move): moved-from events are empty and usable
    b.Raise(2);
    EXPECT_EQ(a.Count(), 0u);
    a.Add(r.Named("again"));
    a.Raise(3);
    Event<int> c;
    c.Add(r.Named("c"));
    c = std::move(b);
    c.Raise(4);
    EXPECT_EQ(r.calls, (Calls{"a2", "again3", "a4"}));
    static_assert(!std::is_copy_constructible_v<Event<int>>);
    // A move that can't throw lets std::vector grow without the risk of stopping with half its
    // events moved.
    static_assert(std::is_nothrow_move_constructible_v<Event<int>>);
}

// The int is passed by reference through both handlers, so order matters: (1 + 3) * 2 = 8, while
// the reverse would give 1 * 2 + 3 = 5.
TEST(EventTest, SeveralArgumentsAndReferences) {
    Event<const std::string&, int&> e;
    e.Add([](const std::string& s, int& out) { out += static_cast<int>(s.size()); });
    e.Add([](const std::string&, int& out) { out *= 2; });
    int total = 1;
    e.Raise("abc", total);
    EXPECT_EQ(total, 8);
}

}  // namespace
