/*
 * Builds a timeline of child tweens and callbacks and plays it as one tween. The building calls
 * add to _items and stretch _length, with Adopt taking over each child; OnFirstStart then fixes
 * the play order in _order, which the playing methods walk. RenderSegment turns leg times into
 * content times, and RenderContent moves the children through ShowChild and fires the callbacks
 * met on the way. A callback or a child may kill the sequence, so rendering checks IsKilled after
 * each and stops at once.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"

namespace engine::tween {

namespace {

// Negative, NaN and infinite times all become 0, so the layout stays finite and sortable.
double Seconds(float s) {
    return (s > 0.f && std::isfinite(s)) ? static_cast<double>(s) : 0.0;
}

bool Refuse(const char* what, const char* why) {
    Debug::LogWarning(std::string("Sequence: ") + what + " refused: " + why);
    return false;
}

}  // namespace

SequenceTween::SequenceTween() : TweenBase(0.f, Ease::Linear) {}

// A child can outlive the sequence if something else shares it, so its raw _parent pointer is
// cleared before it would dangle.
SequenceTween::~SequenceTween() {
    for (Item& item : _items)
        if (item.tween) item.tween->_parent = nullptr;
}

bool SequenceTween::CanBuild(const char* what) const {
    if (IsKilled()) return Refuse(what, "the sequence was killed");
    if (_started) return Refuse(what, "the sequence has already started");
    if (_nested) return Refuse(what, "the sequence is already inside another sequence");
    return true;
}

// Every check comes before the first write, so a refusal leaves both the tween and the sequence as
// they were.
bool SequenceTween::Adopt(double at, const std::shared_ptr<TweenBase>& tween, const char* what) {
    if (!CanBuild(what)) return false;
    if (!tween) return Refuse(what, "no tween (the handle is empty or its tween is gone)");
    if (tween.get() == this) return Refuse(what, "a sequence cannot contain itself");
    if (tween->_killed) return Refuse(what, "the tween was killed");
    if (tween->_nested) return Refuse(what, "the tween is already inside a sequence");
    if (tween->_started || tween->_position > 0.0) return Refuse(what, "the tween is already running");
    // A sequence needs a finite length.
    if (tween->_loops < 0) tween->_loops = 1;
    tween->_nested = true;
    tween->_parent = this;
    Item item;
    item.start = std::max(at, 0.0);
    // Read only after an endless loop count has been cut to one, so that the length is finite.
    item.length = tween->FullLength();
    item.tween = tween;
    Extend(item.start + item.length);
    _lastStart = item.start;
    _items.push_back(std::move(item));
    return true;
}

// The end only ever moves later. With a length of 2, an item from 0.5 to 1 changes nothing, while
// one from 1.5 to 3 makes it 3. The double stays the reference for content times; the base class
// gets a float copy.
void SequenceTween::Extend(double end) {
    _length = std::max(_length, end);
    SetLegDuration(static_cast<float>(_length));
}

bool SequenceTween::Append(const std::shared_ptr<TweenBase>& tween) {
    return Adopt(_length, tween, "Append");
}

// In an empty sequence _lastStart is still 0, so the tween goes to the very beginning.
bool SequenceTween::Join(const std::shared_ptr<TweenBase>& tween) {
    return Adopt(_lastStart, tween, "Join");
}

bool SequenceTween::Insert(float atTime, const std::shared_ptr<TweenBase>& tween) {
    return Adopt(Seconds(atTime), tween, "Insert");
}

bool SequenceTween::AppendInterval(float seconds) {
    if (!CanBuild("AppendInterval")) return false;
    Extend(_length + Seconds(seconds));
    return true;
}

// _lastStart moves along with the items, so a later Join still lines up with the same one. Items
// at 0 and 1 in a length of 2, with 0.5 prepended, end up at 0.5 and 1.5 in a length of 2.5.
bool SequenceTween::PrependInterval(float seconds) {
    if (!CanBuild("PrependInterval")) return false;
    const double s = Seconds(seconds);
    for (Item& item : _items) item.start += s;
    _lastStart += s;
    Extend(_length + s);
    return true;
}

bool SequenceTween::AppendCallback(std::function<void()> callback) {
    return InsertCallback(static_cast<float>(_length), std::move(callback));
}

// A callback takes no time, but it does become the item a following Join lines up with, and a time
// past the end lengthens the sequence up to it.
bool SequenceTween::InsertCallback(float atTime, std::function<void()> callback) {
    if (!CanBuild("a callback")) return false;
    if (!callback) return Refuse("a callback", "the callback is empty");
    Item item;
    item.start = Seconds(atTime);
    item.callback = std::move(callback);
    Extend(item.start);
    _lastStart = item.start;
    _items.push_back(std::move(item));
    return true;
}

void SequenceTween::OnFirstStart() {
    // The layout is final from here on.
    _order.resize(_items.size());
    for (std::size_t i = 0; i < _order.size(); ++i) _order[i] = i;
    // The rendering loops break off at the first start time out of range, which is right only
    // while _order is sorted.
    std::stable_sort(_order.begin(), _order.end(),
                     [this](std::size_t a, std::size_t b) { return _items[a].start < _items[b].start; });
}

// On a linear timeline of length 3, leg time 1 is content time 1 on a straight leg and 2 on a
// mirrored one.
double SequenceTween::ContentTime(std::int64_t leg, double legTime, bool forward) const {
    if (_length <= 0.0) return 0.0;
    const bool mirrored = IsMirrored(leg);
    if (GetEase() == Ease::Linear) {  // kept exact, so times given by the caller are hit exactly
        const double t = std::clamp(legTime, 0.0, _length);
        return mirrored ? _length - t : t;
    }
    const float e = Evaluate(GetEase(), LegFraction(leg, legTime, forward));
    // An overshooting ease such as OutBack goes above 1, but there is no content past either end
    // to show.
    return std::clamp(_length * static_cast<double>(e), 0.0, _length);
}

// The content's direction comes from the mapped times, not from the playhead's: on a mirrored leg,
// or where an ease turns back, the two differ.
void SequenceTween::RenderSegment(std::int64_t leg, double from, double to, bool forward, bool fresh) {
    const double a = ContentTime(leg, from, forward);
    const double b = ContentTime(leg, to, forward);
    // On the spot (a zero-length sequence) the direction is the one the leg plays in.
    const bool contentForward = a != b ? b > a : forward != IsMirrored(leg);
    RenderContent(a, b, contentForward, fresh);
}

void SequenceTween::ShowChild(const Item& item, double time, bool forward) {
    TweenBase* child = item.tween.get();
    // Callback items have no tween and drop out here, so the loops can pass in every item without
    // sorting them out first.
    if (!child || child->_killed) return;
    const double local = time - item.start;
    if (forward) {
        if (local < 0.0) return;  // not reached yet: it still shows its start, or nothing
        child->Goto(local);
        // Left behind at its end: when this playhead comes back, reaching that end is a new visit.
        if (local > item.length && !child->_killed) child->_freshBackward = true;
        return;
    }
    // Rewound to (or past) its start: the start side, also for zero-length tweens.
    child->Goto(local <= 0.0 ? -1.0 : local);
    // The counterpart of the flag above: the child was left before its start, so coming forward to
    // that start is a new visit.
    if (local < 0.0 && !child->_killed) child->_freshForward = true;
}

// A callback exactly at `to` fires, while one exactly at `from` fires only in a fresh segment,
// because the segment that ended there has already fired it. Playing 0 to 1 and then 1 to 2, a
// callback at 1 fires once, in the first segment.
void SequenceTween::RenderContent(double from, double to, bool forward, bool fresh) {
    const std::size_t n = _order.size();
    if (forward) {
        for (std::size_t k = 0; k < n; ++k) {
            const Item& cb = _items[_order[k]];
            if (cb.tween) continue;
            if (cb.start > to) break;  // sorted: the rest are later still
            if (cb.start < from || (cb.start == from && !fresh)) continue;
            // Everything before the callback, shown as at its time.
            for (std::size_t j = 0; j < k; ++j) {
                ShowChild(_items[_order[j]], cb.start, true);
                if (IsKilled()) return;
            }
            cb.callback();
            if (IsKilled()) return;
        }
        // With the callbacks done, everything that has begun is brought to the segment's end.
        for (std::size_t j = 0; j < n; ++j) {
            const Item& item = _items[_order[j]];
            if (item.start > to) break;
            ShowChild(item, to, true);
            if (IsKilled()) return;
        }
        return;
    }
    // Backwards, items are walked latest first, so where several tweens drive one value, the
    // earliest is shown last and its value stays.
    for (std::size_t k = n; k-- > 0;) {
        const Item& cb = _items[_order[k]];
        if (cb.tween) continue;
        if (cb.start < to) break;
        if (cb.start > from || (cb.start == from && !fresh)) continue;
        // This covers all items, not just those after the callback: a tween that began earlier may
        // still be running at the callback's time and has to be shown there.
        for (std::size_t j = n; j-- > 0;) {
            const Item& item = _items[_order[j]];
            if (item.start > from) continue;  // rewound already when the playhead passed its start
            ShowChild(item, cb.start, false);
            if (IsKilled()) return;
        }
        cb.callback();
        if (IsKilled()) return;
    }
    for (std::size_t j = n; j-- > 0;) {
        const Item& item = _items[_order[j]];
        if (item.start > from) continue;
        ShowChild(item, to, false);
        if (IsKilled()) return;
    }
}

// Jumps the content to one end without firing callbacks. The end of a straight leg and the start
// of a mirrored one are both the content's end; the other two cases are its start.
void SequenceTween::RenderSilently(bool atEnd) {
    // Where the current leg's content stands: at its end or at its start.
    if (atEnd != IsMirrored(CurrentLeg())) {
        for (std::size_t j = 0; j < _order.size(); ++j) {
            if (const auto& t = _items[_order[j]].tween) t->FastForward();
            if (IsKilled()) return;
        }
    } else {
        for (std::size_t j = _order.size(); j-- > 0;) {
            if (const auto& t = _items[_order[j]].tween) t->Rewind();
            if (IsKilled()) return;
        }
    }
}

void SequenceTween::OnLegRestart(bool forward) {
    // The content jumps from one end to the other without playing what lies between.
    if (forward) {
        // Rewinding latest first leaves the earliest tween's start value on a shared target; the
        // other branch goes in time order so that the latest tween's end value stays.
        for (std::size_t j = _order.size(); j-- > 0;)
            if (const auto& t = _items[_order[j]].tween) t->Rewind();
    } else {
        for (std::size_t j = 0; j < _order.size(); ++j)
            if (const auto& t = _items[_order[j]].tween) t->FastForward();
    }
}

void SequenceTween::OnKilled() {
    for (Item& item : _items)
        if (item.tween) item.tween->KillNow();
}

}  // namespace engine::tween
