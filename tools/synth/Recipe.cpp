/*
 * Reads a sound recipe line by line and turns it into settings, instruments and a list of timed
 * notes. Run cuts out each line and Directive hands it to the matching reader; settings and
 * instruments go straight into the result, while seq steps and play lines are only collected. Once
 * the whole text is read, Finish turns the collected steps and plays into events counted in frames
 * and fixes the clip's length. What the parser refuses becomes a RecipeError with source and line.
 * Instruments and chords must be defined above the line that uses them.
 */
#include "tools/synth/Recipe.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "tools/synth/Pitch.h"
#include "tools/synth/Voice.h"

namespace engine::synth {

// The base class is built before the members, so source is still whole when the message is put
// together and is moved only afterwards.
RecipeError::RecipeError(std::string source, int line, const std::string& reason)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + reason),
      _source(std::move(source)),
      _line(line),
      _reason(reason) {}

namespace {

// Caps a given length, the bars, a play's start and duration, and a clip fitted to its notes.
constexpr double kMaxSeconds = 120.0;
// Velocities of a plain step, an accented one (X or !) and a soft one (o or ~).
constexpr double kNormal = 0.8, kAccent = 1.0, kGhost = 0.45;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The words are views into s, so they are good only while that text lives.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// '#' opens a comment at the start of a line or after a space; inside a word it is a sharp ("F#4").
std::string_view StripComment(std::string_view line) {
    // In "note=F#4 # high" the first # follows F and is passed over; the second follows a space
    // and cuts the line.
    for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return line.substr(0, at);
    }
    return line;
}

// Names stay free of the signs that split recipe words, such as '=', ':' and '+', so they read
// back in one piece.
bool IsName(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Callers pass the time from the start of the clip, not a step length, so rounding does not add
// up: steps of 5088.46 frames start at 5088 and then 10177, not 10176.
std::int64_t RoundFrames(double seconds, int rate) {
    return static_cast<std::int64_t>(std::floor(seconds * rate + 0.5));
}

// One grid step of a sequence.
struct Step {
    // Hold lengthens the sound before it; Finish counts holds into that note's gate and gives them
    // no event of their own.
    enum class Kind { Rest, Hold, Sound } kind = Kind::Rest;
    std::vector<int> midis;  // empty: a hit at the instrument's own pitch
    double velocity = kNormal;
};

struct Track {
    std::vector<Step> steps;
    int firstLine = 0;
};

struct Play {
    std::size_t instrument = 0;
    double at = 0.0;
    // For dur and hz a value below zero means not given. The parser accepts no negative value for
    // either, and a dur of 0 is a real choice.
    double dur = -1.0;
    double hz = -1.0;
    int midi = -1;
    double velocity = kNormal;
    int line = 0;
};

// Holds the state of one parse. Run moves the result out at the end, so a parser serves for one
// text only.
class Parser {
public:
    Parser(std::string_view text, std::string_view source) : _text(text) { _r.source = std::string(source); }

    Recipe Run() {
        std::string_view rest = _text;
        while (!rest.empty()) {
            ++_line;
            // Without a closing newline eol is npos: substr takes the whole rest, and the step
            // below then empties it, which ends the loop.
            const std::size_t eol = rest.find('\n');
            std::string_view line = rest.substr(0, eol);
            rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
            line = StripComment(line);
            line = Trim(line);
            if (!line.empty()) Directive(line);
        }
        return Finish();
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const { throw RecipeError(_r.source, _line, reason); }
    // For checks made in Finish, when _line already stands at the end of the text and the line to
    // name was stored earlier.
    [[noreturn]] void FailAt(int line, const std::string& reason) const { throw RecipeError(_r.source, line, reason); }

    double Number(std::string_view word, std::string_view what, double lo, double hi) const {
        double v = 0.0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
            Fail(std::string(what) + " '" + std::string(word) + "' is not a number");
        if (v < lo || v > hi) {
            std::ostringstream ss;
            ss << what << " " << word << " is out of range " << lo << ".." << hi;
            Fail(ss.str());
        }
        return v;
    }

    int Whole(std::string_view word, std::string_view what, int lo, int hi) const {
        const double v = Number(word, what, lo, hi);
        // Compares values, not spelling, so 4.0 passes and 2.5 fails.
        if (v != std::floor(v)) Fail(std::string(what) + " must be a whole number, not " + std::string(word));
        return static_cast<int>(v);
    }

    void Once(std::string_view directive) {
        if (!_seen.insert(std::string(directive)).second) Fail("'" + std::string(directive) + "' is given twice");
    }

    void Args(const std::vector<std::string_view>& w, std::size_t count) const {
        if (w.size() != count + 1) {
            Fail("'" + std::string(w[0]) + "' takes " + std::to_string(count) + (count == 1 ? " value" : " values") +
                 ", found " + std::to_string(w.size() - 1));
        }
    }

    // Finds only instruments defined so far. They are appended and never removed, so the index
    // stays right for the steps and plays that keep it until Finish.
    std::size_t InstrumentIndex(std::string_view name) const {
        for (std::size_t i = 0; i < _r.instrumentNames.size(); ++i)
            if (_r.instrumentNames[i] == name) return i;
        Fail("unknown instrument '" + std::string(name) + "'");
    }

    void Directive(std::string_view line) {
        // A seq line is taken before splitting because Sequence needs the text whole: the colon
        // may touch the instrument's name or the first step.
        if (line.substr(0, 4) == "seq " || line.substr(0, 4) == "seq\t") return Sequence(line);
        const auto w = Words(line);
        const std::string_view d = w[0];
        if (d == "rate") {
            Once(d);
            Args(w, 1);
            const int rate = Whole(w[1], "rate", 0, 200000);
            if (rate != 44100 && rate != 22050) Fail("rate must be 44100 or 22050, not " + std::string(w[1]));
            if (!_r.instruments.empty()) Fail("'rate' must come before the first instrument");
            _r.rate = rate;
        } else if (d == "seed") {
            Once(d);
            Args(w, 1);
            _r.seed = static_cast<std::uint64_t>(Whole(w[1], "seed", 0, 2000000000));
        } else if (d == "length") {
            Once(d);
            Args(w, 1);
            // Tested here and under bars, so the clash is caught in whichever order the two come.
            if (_bars) Fail("give either 'length' or 'bars', not both");
            _length = Number(w[1], "length", 0.001, kMaxSeconds);
        } else if (d == "loop") {
            Once(d);
            Args(w, 0);
            _r.loop = true;
            // Kept because a missing length shows only in Finish: length or bars may still follow
            // this line.
            _loopLine = _line;
        } else if (d == "peak") {
            Once(d);
            Args(w, 1);
            _r.peak = Number(w[1], "peak", 0.05, 1.0);
        } else if (d == "tempo") {
            Once(d);
            Args(w, 1);
            _r.tempo = Number(w[1], "tempo", 20.0, 600.0);
        } else if (d == "meter" || d == "steps") {
            Once(d);
            Args(w, 1);
            // A seq already read has had its bars checked against the old values, and Finish uses
            // one step length for all tracks.
            if (_sequenced) Fail("'" + std::string(d) + "' must come before the first seq");
            (d == "meter" ? _meter : _stepsPerBeat) = Whole(w[1], d, 1, 16);
        } else if (d == "bars") {
            Once(d);
            Args(w, 1);
            if (_length) Fail("give either 'length' or 'bars', not both");
            _bars = Whole(w[1], "bars", 1, 256);
            _barsLine = _line;
        } else if (d == "instrument") {
            DefineInstrument(w);
        } else if (d == "chord") {
            Args(w, 2);
            // Notes looks for chords before notes, so a chord called C4 would hide the note; x, X
            // and o are taken as hits before chords are looked up.
            if (!IsName(w[1]) || Pitch::ParseNote(w[1]) || w[1] == "x" || w[1] == "X" || w[1] == "o")
                Fail("chord name '" + std::string(w[1]) + "' must be a name that is not a note");
            if (_chords.count(std::string(w[1]))) Fail("chord '" + std::string(w[1]) + "' is defined twice");
            // Goes through Notes, so the value may also be the name of an earlier chord.
            _chords[std::string(w[1])] = Notes(w[2]);
        } else if (d == "play") {
            PlayLine(w);
        } else {
            Fail("unknown directive '" + std::string(d) + "'");
        }
    }

    // Builds the instrument in a local variable and stores it only once all its keys are accepted.
    void DefineInstrument(const std::vector<std::string_view>& w) {
        if (w.size() < 2) Fail("'instrument' needs a name");
        const std::string_view name = w[1];
        if (!IsName(name)) Fail("instrument name '" + std::string(name) + "' may hold only letters, digits and '_'");
        for (const auto& n : _r.instrumentNames)
            if (n == name) Fail("instrument '" + std::string(name) + "' is defined twice");
        Instrument in;
        std::set<std::string_view> keys;
        // `like` copies another instrument first, wherever it is written, so later keys override it.
        for (std::size_t i = 2; i < w.size(); ++i)
            if (w[i].substr(0, 5) == "like=") in = _r.instruments[InstrumentIndex(w[i].substr(5))];
        for (std::size_t i = 2; i < w.size(); ++i) {
            const std::size_t eq = w[i].find('=');
            // Both sides of '=' must hold something, so neither =5 nor gain= reaches Set.
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == w[i].size())
                Fail("expected key=value, found '" + std::string(w[i]) + "'");
            const std::string_view key = w[i].substr(0, eq);
            // This also catches a second like=, which the loop above has already copied.
            if (!keys.insert(key).second) Fail("'" + std::string(key) + "' is given twice");
            if (key == "like") continue;
            // Set knows neither line nor instrument name, so its complaint is caught and raised
            // again with both.
            try {
                in.Set(key, w[i].substr(eq + 1));
            } catch (const std::invalid_argument& e) {
                Fail(std::string("instrument '") + std::string(name) + "': " + e.what());
            }
        }
        // The two lists grow together, which lets one index serve for both name and instrument.
        _r.instrumentNames.emplace_back(name);
        _r.instruments.push_back(in);
    }

    // "C4", "C4+E4+G4" or a chord name.
    std::vector<int> Notes(std::string_view token) const {
        // The whole token is looked up, so a chord name cannot be joined with further notes: Am+C5
        // is refused because Am alone is not a note.
        if (const auto it = _chords.find(std::string(token)); it != _chords.end()) return it->second;
        std::vector<int> out;
        std::string_view rest = token;
        while (true) {
            const std::size_t plus = rest.find('+');
            const std::string_view one = rest.substr(0, plus);
            const auto midi = Pitch::ParseNote(one);
            if (!midi) Fail("'" + std::string(one) + "' is not a note (like C4, F#3, Bb5) or chord name");
            out.push_back(*midi);
            if (plus == std::string_view::npos) break;
            rest.remove_prefix(plus + 1);
        }
        return out;
    }

    // Reads and checks the steps of the line first and then appends them to the instrument's
    // track, so several seq lines for one instrument play one after the other.
    void Sequence(std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) Fail("'seq' needs a ':' before its steps");
        const auto head = Words(line.substr(0, colon));
        if (head.size() < 2 || head.size() > 3) Fail("expected 'seq INSTRUMENT [xN]: steps'");
        if (_r.tempo <= 0.0) Fail("'seq' needs a tempo first");
        const std::size_t index = InstrumentIndex(head[1]);
        const Instrument& in = _r.instruments[index];
        int repeats = 1;
        if (head.size() == 3) {
            if (head[2].size() < 2 || head[2][0] != 'x') Fail("expected a repeat count like x4, found '" + std::string(head[2]) + "'");
            repeats = Whole(head[2].substr(1), "repeat count", 1, 64);
        }
        _sequenced = true;

        const std::string_view body = line.substr(colon + 1);
        const bool barred = body.find('|') != std::string_view::npos;
        // With the defaults of 4 beats and 4 steps a bar has 16 steps.
        const int perBar = _meter * _stepsPerBeat;
        std::vector<Step> steps;
        int inBar = 0;
        int bar = 1;
        // Bars are checked only if the line uses '|'. An empty bar is let through, so the line may
        // begin or end with '|'; the last bar is checked by the call after the loop.
        const auto closeBar = [&] {
            if (barred && inBar != 0 && inBar != perBar) {
                Fail("bar " + std::to_string(bar) + " of '" + std::string(head[1]) + "' has " + std::to_string(inBar) +
                     " steps, expected " + std::to_string(perBar) + " (meter x steps)");
            }
            if (inBar != 0) ++bar;
            inBar = 0;
        };
        for (std::string_view token : Words(body)) {
            if (token == "|") {
                closeBar();
                continue;
            }
            Step s;
            if (token == ".") {
                s.kind = Step::Kind::Rest;
            } else if (token == "-") {
                s.kind = Step::Kind::Hold;
            } else if (token == "x" || token == "X" || token == "o") {
                // A hit plays at the instrument's own pitch, so it needs one; noise can do
                // without.
                if (in.freq.from <= 0.0 && in.wave != Wave::Noise)
                    Fail("instrument '" + std::string(head[1]) + "' has no freq for '" + std::string(token) + "' hits");
                s.kind = Step::Kind::Sound;
                s.velocity = token == "X" ? kAccent : token == "o" ? kGhost : kNormal;
            } else {
                s.kind = Step::Kind::Sound;
                // The mark is cut off before the notes are read and applies to the whole chord:
                // C4+E4! plays both notes at 1.0.
                if (token.back() == '!') {
                    s.velocity = kAccent;
                    token.remove_suffix(1);
                } else if (token.back() == '~') {
                    s.velocity = kGhost;
                    token.remove_suffix(1);
                }
                s.midis = Notes(token);
            }
            steps.push_back(s);
            ++inBar;
        }
        closeBar();
        if (steps.empty()) Fail("'seq' has no steps");
        Track& track = _tracks[index];
        if (track.steps.empty()) {
            track.firstLine = _line;
            // Only a new track is held to this; a later seq line may begin with '-' to carry on
            // the note that ended the line before.
            if (steps.front().kind == Step::Kind::Hold) Fail("a track cannot start with '-': there is no note to hold");
        }
        for (int r = 0; r < repeats; ++r) track.steps.insert(track.steps.end(), steps.begin(), steps.end());
        // A hold after a rest would silently do nothing; it is always a typo.
        for (std::size_t i = 1; i < track.steps.size(); ++i) {
            // Looks at the joined track because a seam can cause this: after C4, the steps "- ."
            // repeated x2 put the second '-' behind a rest.
            if (track.steps[i].kind == Step::Kind::Hold && track.steps[i - 1].kind == Step::Kind::Rest)
                Fail("'-' after a rest holds nothing (step " + std::to_string(i + 1) + " of '" + std::string(head[1]) + "')");
        }
    }

    void PlayLine(const std::vector<std::string_view>& w) {
        if (w.size() < 2) Fail("'play' needs an instrument");
        Play p;
        p.instrument = InstrumentIndex(w[1]);
        p.line = _line;
        bool haveAt = false;
        std::set<std::string_view> keys;
        for (std::size_t i = 2; i < w.size(); ++i) {
            const std::size_t eq = w[i].find('=');
            if (eq == std::string_view::npos) Fail("expected key=value, found '" + std::string(w[i]) + "'");
            const std::string_view key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
            if (!keys.insert(key).second) Fail("'" + std::string(key) + "' is given twice");
            if (key == "at") {
                p.at = Number(value, "at", 0.0, kMaxSeconds);
                haveAt = true;
            } else if (key == "dur") {
                p.dur = Number(value, "dur", 0.0, kMaxSeconds);
            } else if (key == "note") {
                const auto midi = Pitch::ParseNote(value);
                if (!midi) Fail("'" + std::string(value) + "' is not a note (like C4, F#3, Bb5)");
                p.midi = *midi;
            } else if (key == "freq") {
                p.hz = Number(value, "freq", 1.0, 20000.0);
            } else if (key == "vel") {
                p.velocity = Number(value, "vel", 0.0, 1.0);
            } else {
                Fail("unknown play key '" + std::string(key) + "' (expected at, dur, note, freq, vel)");
            }
        }
        if (!haveAt) Fail("'play' needs at=SECONDS");
        if (p.midi >= 0 && p.hz >= 0.0) Fail("give either note= or freq=, not both");
        const Instrument& in = _r.instruments[p.instrument];
        // Finish falls back on the instrument's own frequency, so one must exist unless the wave
        // is noise.
        if (p.midi < 0 && p.hz < 0.0 && in.freq.from <= 0.0 && in.wave != Wave::Noise)
            Fail("instrument '" + std::string(w[1]) + "' has no freq; give note= or freq=");
        _plays.push_back(p);
    }

    // The order matters: first the length from length or bars, then the events, which are checked
    // against it, and last, if none was given, a length fitted to the events.
    Recipe Finish() {
        const int endLine = _line;
        std::optional<double> seconds = _length;
        if (_bars) {
            if (_r.tempo <= 0.0) FailAt(_barsLine, "'bars' needs a tempo");
            // 4 bars of 4 beats at tempo 120 last 4 * 4 * 60 / 120 = 8 s.
            seconds = *_bars * _meter * 60.0 / _r.tempo;
            if (*seconds > kMaxSeconds) FailAt(_barsLine, "the song is longer than 120 s");
        }
        if (_r.loop && !seconds) FailAt(_loopLine, "a loop needs a 'length' or 'bars' to repeat over");
        if (seconds) _r.frames = RoundFrames(*seconds, _r.rate);

        // Tempo 120 with 4 steps to a beat gives 0.125 s. Without a tempo there are no tracks,
        // since Sequence asks for one, so the 0 goes unused.
        const double stepSeconds = _r.tempo > 0.0 ? 60.0 / _r.tempo / _stepsPerBeat : 0.0;
        // The map runs by instrument index, so events come out grouped by instrument and not
        // sorted by time.
        for (const auto& [index, track] : _tracks) {
            const Instrument& in = _r.instruments[index];
            const std::size_t n = track.steps.size();
            // With bars the track repeats to fill the song: 16 steps in a song of 64 play four
            // times. Otherwise, even with a length, it plays once.
            const std::size_t songSteps = _bars ? static_cast<std::size_t>(*_bars * _meter * _stepsPerBeat) : n;
            if (n > songSteps) {
                FailAt(track.firstLine, "track '" + _r.instrumentNames[index] + "' is " + std::to_string(n) +
                                            " steps, longer than the song's " + std::to_string(songSteps));
            }
            for (std::size_t k = 0; k < songSteps; ++k) {
                // n is never 0, because Sequence refuses a line without steps.
                const Step& s = track.steps[k % n];
                if (s.kind != Step::Kind::Sound) continue;
                // Counts the holds after the sound. The count stops where the track starts over,
                // as a track cannot begin with a hold.
                std::size_t end = k + 1;
                while (end < songSteps && track.steps[end % n].kind == Step::Kind::Hold) ++end;
                NoteEvent e;
                e.instrument = index;
                e.startFrame = RoundFrames(static_cast<double>(k) * stepSeconds, _r.rate);
                // A sound with two holds, at 0.125 s a step and gate 0.9, is held for 3 * 0.125 *
                // 0.9 = 0.3375 s.
                e.gateSeconds = static_cast<double>(end - k) * stepSeconds * in.gate;
                e.velocity = s.velocity;
                if (s.midis.empty()) {
                    e.hz = in.freq.from;
                    _r.events.push_back(e);
                }
                // A chord becomes one event per note, alike in start, gate and velocity.
                for (const int midi : s.midis) {
                    e.midi = midi + in.transpose;
                    e.hz = Pitch::MidiToHz(e.midi);
                    _r.events.push_back(e);
                }
            }
        }
        for (const Play& p : _plays) {
            const Instrument& in = _r.instruments[p.instrument];
            NoteEvent e;
            e.instrument = p.instrument;
            e.startFrame = RoundFrames(p.at, _r.rate);
            // Without dur the note is released just when attack and decay have run out.
            e.gateSeconds = p.dur >= 0.0 ? p.dur : in.attack + in.decay;
            e.velocity = p.velocity;
            e.midi = p.midi;
            e.hz = p.midi >= 0 ? Pitch::MidiToHz(p.midi) : p.hz >= 0.0 ? p.hz : in.freq.from;
            // Frames count from 0, so a start equal to the length is already outside.
            if (seconds && e.startFrame >= _r.frames) FailAt(p.line, "'play' starts after the clip ends");
            _r.events.push_back(e);
        }
        if (_r.events.empty()) FailAt(endLine, "the recipe plays nothing (no 'play' or 'seq')");
        // With no length given, the clip ends where the last note ends, going by FrameCount.
        if (!seconds) {
            for (const NoteEvent& e : _r.events) {
                const std::int64_t end =
                    e.startFrame + Voice::FrameCount(_r.instruments[e.instrument], e.gateSeconds, _r.rate);
                if (end > _r.frames) _r.frames = end;
            }
            if (_r.frames > RoundFrames(kMaxSeconds, _r.rate)) FailAt(endLine, "the clip is longer than 120 s");
        }
        // _r is a member, so returning it without the move would copy it.
        return std::move(_r);
    }

    // Only a view: the caller's text must stay alive until Run returns.
    std::string_view _text;
    Recipe _r;
    int _line = 0;
    std::set<std::string> _seen;
    std::optional<double> _length;
    std::optional<int> _bars;
    int _barsLine = 0, _loopLine = 0;
    int _meter = 4, _stepsPerBeat = 4;
    bool _sequenced = false;
    std::map<std::string, std::vector<int>> _chords;
    // Keyed by instrument index; an instrument has one track however many seq lines feed it.
    std::map<std::size_t, Track> _tracks;
    std::vector<Play> _plays;
};

}  // namespace

Recipe Recipe::Parse(std::string_view text, std::string_view source) { return Parser(text, source).Run(); }

Recipe Recipe::Load(const std::filesystem::path& file) {
    // Binary mode hands over line ends as stored; Trim and Words drop the '\r' of Windows files.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecipeError(file.filename().string(), 0, "cannot open " + file.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    // The temporary string lives until Parse has returned, as long as the parser's views need it.
    return Parse(ss.str(), file.filename().string());
}

}  // namespace engine::synth
