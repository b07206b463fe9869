// Makes Lanehop's sound effects and music loops from oscillators, noise and envelopes.
//
//   lanehop_synth [output directory]      (default: assets/sounds)
//
// Mono, 22050 Hz: effects as 16-bit WAV, the two music loops as Ogg Vorbis. Every random
// number comes from a fixed seed, so running it again writes the same sounds.
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Samples = std::vector<float>;

Samples Silence(double seconds) { return Samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f); }

// --- Random numbers -------------------------------------------------------------------------

// xorshift32: tiny, and the same on every compiler (std distributions are not).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  float Next() {  // [-1, 1]
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ / 2147483647.5 - 1.0);
  }

 private:
  uint32_t state_;
};

// --- Oscillators ----------------------------------------------------------------------------

// Smooths the jump of a saw or square so high notes do not alias into grit.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

class Oscillator {
 public:
  // Moves on by one sample at `hz`; the wave functions then read the new phase.
  void Advance(double hz) {
    dt_ = std::clamp(hz / kRate, 1e-6, 0.45);
    phase_ += dt_;
    phase_ -= std::floor(phase_);
  }
  double Sine() const { return std::sin(kTwoPi * phase_); }
  double Saw() const { return 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt_); }
  double Pulse(double width) const {
    double shifted = phase_ + 1.0 - width;
    shifted -= std::floor(shifted);
    return (phase_ < width ? 1.0 : -1.0) + PolyBlep(phase_, dt_) - PolyBlep(shifted, dt_);
  }
  double Triangle() const { return 4.0 * std::fabs(phase_ - 0.5) - 1.0; }
  double Phase() const { return phase_; }

 private:
  double phase_ = 0.0, dt_ = 0.0;
};

// --- Filters --------------------------------------------------------------------------------

// State-variable filter (topology-preserving form): stable while its cutoff sweeps.
class Filter {
 public:
  struct Out {
    double low, band, high;
  };
  Out Run(double x, double cutoffHz, double q = 0.707) {
    double g = std::tan(kPi * std::clamp(cutoffHz, 20.0, 0.45 * kRate) / kRate);
    double k = 1.0 / q;
    double a1 = 1.0 / (1.0 + g * (g + k));
    double a2 = g * a1, a3 = g * a2;
    double v3 = x - ic2_;
    double v1 = a1 * ic1_ + a2 * v3;
    double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - k * v1 - v2};
  }

 private:
  double ic1_ = 0.0, ic2_ = 0.0;
};

// --- Envelopes ------------------------------------------------------------------------------

// Attack, decay to the sustain level while the note is held for `gate` seconds, then release.
double Adsr(double t, double gate, double attack, double decay, double sustain, double release) {
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < gate) return held(t);
  double r = t - gate;
  return r >= release ? 0.0 : held(gate) * (1.0 - r / release);
}

// A quick attack (so nothing clicks) followed by an exponential fall with time constant `tau`.
double Pluck(double t, double tau, double attack = 0.003) { return std::min(1.0, t / attack) * std::exp(-t / tau); }

// --- Notes ----------------------------------------------------------------------------------

// "A4", "C#5", "Bb2" to Hz, equal temperament with A4 at 440 Hz.
double Hz(const std::string& name) {
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int semitone = kSemitone[name.at(0) - 'A'];
  size_t i = 1;
  if (name.at(i) == '#' || name.at(i) == 'b') {
    semitone += name.at(i) == '#' ? 1 : -1;
    ++i;
  }
  int octave = std::stoi(name.substr(i));
  int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Note {
  double beat;    // start, in beats from the top of the loop
  double length;  // beats
  double hz;
};

// A line of steps: a note name starts a note, "-" holds the one before, "." rests.
std::vector<Note> Line(const std::string& steps, double stepBeats, double startBeat = 0.0) {
  std::vector<Note> notes;
  std::istringstream in(steps);
  std::string token;
  double beat = startBeat;
  bool holding = false;
  while (in >> token) {
    if (token == "-") {
      if (holding) notes.back().length += stepBeats;
    } else if (token == ".") {
      holding = false;
    } else {
      notes.push_back({beat, stepBeats, Hz(token)});
      holding = true;
    }
    beat += stepBeats;
  }
  return notes;
}

// Beats at which a drum line ("x" hit, "." nothing) strikes.
std::vector<double> Hits(const std::string& steps, double stepBeats, double startBeat = 0.0) {
  std::vector<double> beats;
  double beat = startBeat;
  for (char c : steps) {
    if (c == ' ') continue;
    if (c == 'x') beats.push_back(beat);
    beat += stepBeats;
  }
  return beats;
}

// --- Rendering ------------------------------------------------------------------------------

// Adds `seconds` of `voice(t)` into `out` from `start` seconds. In a loop the tail wraps round
// to the beginning, so the last bar rings on into the first and the seam cannot be heard.
void Add(Samples& out, double start, double seconds, const std::function<double(double)>& voice, bool wrap = false) {
  auto from = static_cast<long>(std::lround(start * kRate));
  auto count = static_cast<long>(std::lround(seconds * kRate));
  auto size = static_cast<long>(out.size());
  for (long i = 0; i < count; ++i) {
    long at = from + i;
    if (wrap)
      at %= size;
    else if (at >= size)
      break;
    out[static_cast<size_t>(at)] += static_cast<float>(voice(static_cast<double>(i) / kRate));
  }
}

// Scales to the given peak, softens the very start and end of a one-shot, keeps DC away.
void Finish(Samples& s, double peak, bool oneShot = true) {
  double mean = 0.0;
  for (float x : s) mean += x;
  mean /= static_cast<double>(s.size());
  double top = 0.0;
  for (float& x : s) {
    x = static_cast<float>(x - mean);
    top = std::max(top, static_cast<double>(std::fabs(x)));
  }
  if (top <= 0.0) return;
  for (float& x : s) x = static_cast<float>(x * peak / top);
  if (!oneShot) return;
  size_t in = std::min(s.size(), static_cast<size_t>(0.001 * kRate));
  size_t out = std::min(s.size(), static_cast<size_t>(0.015 * kRate));
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// --- Effects --------------------------------------------------------------------------------

// A soft tick: two short sines and a breath of noise.
Samples Click() {
  Samples s = Silence(0.05);
  Noise noise(11);
  Filter hp;
  Add(s, 0.0, 0.05, [&](double t) {
    double tone = 0.7 * std::sin(kTwoPi * 1750.0 * t) * Pluck(t, 0.007, 0.0005) +
                  0.4 * std::sin(kTwoPi * 880.0 * t) * Pluck(t, 0.012, 0.0005);
    return tone + 0.25 * hp.Run(noise.Next(), 4000.0).high * Pluck(t, 0.002, 0.0003);
  });
  Finish(s, 0.55);
  return s;
}

// A refused action: a soft, low two-note fall (a minor third down), round triangles with no
// attack to speak of, quieter than a click so it says "no" without scolding.
Samples Error() {
  const double length = 0.26;
  Samples s = Silence(length);
  Oscillator tone;
  Filter lp;
  Add(s, 0.0, length, [&](double t) {
    double hz = t < 0.11 ? 392.0 : 330.0;
    tone.Advance(hz);
    double note = t < 0.11 ? Adsr(t, 0.09, 0.006, 0.04, 0.7, 0.02) : Adsr(t - 0.11, 0.1, 0.006, 0.05, 0.6, 0.05);
    return lp.Run(tone.Triangle(), 1800.0).low * note;
  });
  Finish(s, 0.4);
  return s;
}

// A short upward blip: a pulse sweeping up a little over an octave.
Samples Jump() {
  const double length = 0.16;
  Samples s = Silence(length);
  Oscillator pulse, sub;
  Filter lp;
  Add(s, 0.0, length, [&](double t) {
    double hz = 420.0 * std::pow(980.0 / 420.0, std::pow(t / length, 0.6));
    pulse.Advance(hz);
    sub.Advance(hz * 0.5);
    double tone = lp.Run(0.6 * pulse.Pulse(0.3), 3800.0).low + 0.35 * sub.Triangle();
    return tone * Adsr(t, length - 0.05, 0.004, 0.08, 0.6, 0.05);
  });
  Finish(s, 0.7);
  return s;
}

// One lane down at once: the jump's blip turned over, shorter and falling, with a soft thud.
Samples Drop() {
  const double length = 0.13;
  Samples s = Silence(length);
  Oscillator pulse, sub;
  Filter lp;
  Add(s, 0.0, length, [&](double t) {
    double hz = 880.0 * std::pow(300.0 / 880.0, std::pow(t / length, 0.7));
    pulse.Advance(hz);
    sub.Advance(hz * 0.5);
    double tone = lp.Run(0.55 * pulse.Pulse(0.35), 3000.0).low + 0.4 * sub.Triangle();
    return tone * Adsr(t, length - 0.04, 0.003, 0.06, 0.55, 0.04);
  });
  Finish(s, 0.65);
  return s;
}

// Two lanes up: a bigger sweep with vibrato riding on a rising whoosh of noise.
Samples SuperJump() {
  const double length = 0.52;
  Samples s = Silence(length);
  Oscillator tri, pulse;
  Filter air, lp;
  Noise noise(23);
  Add(s, 0.0, length, [&](double t) {
    double u = t / length;
    double hz = 280.0 * std::pow(1500.0 / 280.0, std::pow(u, 0.7)) * (1.0 + 0.03 * std::sin(kTwoPi * 13.0 * t));
    tri.Advance(hz);
    pulse.Advance(hz * 1.005);
    double tone = 0.55 * tri.Triangle() + 0.25 * lp.Run(pulse.Pulse(0.25), 3000.0).low;
    double whoosh = air.Run(noise.Next(), 350.0 * std::pow(5200.0 / 350.0, u), 1.8).band;
    double swell = std::sin(kPi * std::min(1.0, u * 1.1));
    return tone * Adsr(t, length - 0.14, 0.01, 0.25, 0.75, 0.14) + 0.5 * whoosh * swell;
  });
  Finish(s, 0.75);
  return s;
}

// An ordinary enemy bumps the player: a falling low thump with a dull slap on top.
Samples Hit() {
  const double length = 0.3;
  Samples s = Silence(length);
  Oscillator body;
  Filter lp;
  Noise noise(37);
  Add(s, 0.0, length, [&](double t) {
    body.Advance(48.0 + 125.0 * std::exp(-t / 0.04));
    double thump = body.Sine() * Pluck(t, 0.09, 0.002);
    double slap = lp.Run(noise.Next(), 900.0).low * Pluck(t, 0.03, 0.001);
    return std::tanh(2.2 * (thump + 1.4 * slap));
  });
  Finish(s, 0.75);
  return s;
}

// The money enemy: the classic bright two-note ding, B5 then a ringing E6.
Samples Coin() {
  const double length = 0.42;
  Samples s = Silence(length);
  Oscillator osc;
  Filter lp;
  Add(s, 0.0, length, [&](double t) {
    bool second = t >= 0.075;
    osc.Advance(second ? Hz("E6") : Hz("B5"));
    // The first note ends in a 3 ms fade, not a cut, so the change of note does not click.
    double env = second ? Pluck(t - 0.075, 0.13) : Pluck(t, 0.5, 0.002) * std::min(1.0, (0.075 - t) / 0.003);
    double tone = lp.Run(0.5 * osc.Pulse(0.5), 5500.0).low + 0.5 * osc.Sine();
    return tone * env;
  });
  Finish(s, 0.6);
  return s;
}

// Bell-like chime: a sine with a slightly stretched overtone, as small bells have.
double Bell(double t, double hz, double tau) {
  return (std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * hz * 2.01 * t) * std::exp(-t / (tau * 0.4)) +
          0.12 * std::sin(kTwoPi * hz * 3.98 * t) * std::exp(-t / (tau * 0.2))) *
         Pluck(t, tau, 0.005);
}

// The health enemy: a soft rising arpeggio of chimes.
Samples Heal() {
  Samples s = Silence(0.8);
  const char* notes[] = {"C5", "E5", "G5", "C6"};
  for (int i = 0; i < 4; ++i) {
    double hz = Hz(notes[i]);
    Add(s, 0.08 * i, 0.8 - 0.08 * i, [&](double t) { return (0.8 + 0.1 * i) * Bell(t, hz, 0.22); });
  }
  Finish(s, 0.6);
  return s;
}

// The invincibility enemy: a cluster of detuned sines sweeping up, trembling like a force field.
Samples Shield() {
  const double length = 0.9;
  Samples s = Silence(length);
  const double detune[] = {-0.014, -0.007, 0.0, 0.007, 0.014};
  std::array<Oscillator, 5> oscs;
  std::array<Oscillator, 5> sparkle;
  Add(s, 0.0, length, [&](double t) {
    double base = 480.0 * std::pow(1650.0 / 480.0, t / length);
    double sum = 0.0, shine = 0.0;
    for (int i = 0; i < 5; ++i) {
      oscs[i].Advance(base * (1.0 + detune[i]));
      sparkle[i].Advance(base * 3.0 * (1.0 - detune[i]));
      sum += oscs[i].Sine();
      shine += sparkle[i].Sine();
    }
    double tremble = 0.6 + 0.4 * std::sin(kTwoPi * 17.0 * t);
    double glint = 0.5 + 0.5 * std::sin(kTwoPi * 23.0 * t + 1.0);
    return (sum * tremble + 0.25 * shine * glint) * Adsr(t, length - 0.35, 0.09, 0.3, 0.8, 0.35);
  });
  Finish(s, 0.6);
  return s;
}

// The boss enemy: a low horn (root and fifth) with a growl and a sagging end.
Samples Boss() {
  const double length = 1.1;
  Samples s = Silence(length);
  std::array<Oscillator, 4> saws;
  const double ratio[] = {1.0, 1.5, 2.0, 1.003};
  Filter lp;
  Add(s, 0.0, length, [&](double t) {
    double bend = 0.95 + 0.05 * std::min(1.0, t / 0.12) - 0.07 * std::max(0.0, (t - 0.7) / 0.4);
    double root = Hz("D2") * bend;
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
      saws[i].Advance(root * ratio[i]);
      sum += (i == 2 ? 0.5 : 1.0) * saws[i].Saw();
    }
    double growl = 1.0 - 0.35 * (0.5 + 0.5 * std::sin(kTwoPi * 27.0 * t));
    double env = Adsr(t, length - 0.3, 0.07, 0.4, 0.85, 0.3);
    double cutoff = 250.0 + 1100.0 * env;
    return std::tanh(1.6 * lp.Run(sum * growl, cutoff, 1.2).low) * env;
  });
  Finish(s, 0.7);
  return s;
}

// A brassy note: saw through a filter that opens with the note, like a muted trombone.
double Brass(Oscillator& osc, Filter& filter, double t, double hz, double gate, double openness = 1.0) {
  osc.Advance(hz);
  double env = Adsr(t, gate, 0.03, 0.15, 0.75, 0.08);
  return filter.Run(osc.Saw(), 300.0 + 2200.0 * openness * env, 1.4).low * env;
}

// The player dies: four tones sliding down, the last one long and wobbling (wah, wah, wah, waah).
Samples Death() {
  Samples s = Silence(1.6);
  const char* notes[] = {"G4", "F#4", "F4", "E4"};
  for (int i = 0; i < 4; ++i) {
    bool last = i == 3;
    double gate = last ? 0.85 : 0.24;
    double hz = Hz(notes[i]);
    auto osc = std::make_shared<Oscillator>();
    auto filter = std::make_shared<Filter>();
    Add(s, 0.3 * i, gate + 0.1, [=](double t) {
      double wobble = last ? 1.0 + 0.02 * std::min(1.0, t / 0.3) * std::sin(kTwoPi * 6.0 * t) : 1.0;
      double sag = last ? 1.0 - 0.06 * std::max(0.0, (t - 0.5) / 0.45) : 1.0;
      double wah = 0.5 + 0.5 * std::sin(kPi * std::min(1.0, t / gate));
      return Brass(*osc, *filter, t, hz * wobble * sag, gate, wah);
    });
  }
  Finish(s, 0.8);
  return s;
}

// A pickup collected: a quick sparkling run up an E major chord.
Samples Pickup() {
  Samples s = Silence(0.28);
  const char* notes[] = {"E5", "G#5", "B5", "E6"};
  for (int i = 0; i < 4; ++i) {
    double hz = Hz(notes[i]);
    auto osc = std::make_shared<Oscillator>();
    Add(s, 0.045 * i, 0.28 - 0.045 * i, [=](double t) {
      osc->Advance(hz);
      return (0.6 * osc->Triangle() + 0.25 * osc->Pulse(0.25)) * Pluck(t, i == 3 ? 0.09 : 0.04);
    });
  }
  Finish(s, 0.65);
  return s;
}

struct Part {
  const char* note;
  double start, gate;  // seconds
  double level;
};

// Plays brassy parts into `s`.
void BrassParts(Samples& s, const std::vector<Part>& parts, double vibratoFrom = 0.25) {
  for (const Part& p : parts) {
    double hz = Hz(p.note);
    auto osc = std::make_shared<Oscillator>();
    auto filter = std::make_shared<Filter>();
    Add(s, p.start, p.gate + 0.1, [=](double t) {
      double vibrato = 1.0 + 0.006 * std::clamp((t - vibratoFrom) / 0.2, 0.0, 1.0) * std::sin(kTwoPi * 5.5 * t);
      return p.level * Brass(*osc, *filter, t, hz * vibrato, p.gate);
    });
  }
}

// The rank bar fills: a short rising fanfare ending on a held chord.
Samples LevelUp() {
  Samples s = Silence(0.95);
  BrassParts(s, {{"G4", 0.0, 0.08, 0.8},
                 {"C5", 0.1, 0.08, 0.8},
                 {"E5", 0.2, 0.08, 0.8},
                 {"G5", 0.3, 0.45, 1.0},
                 {"C5", 0.3, 0.45, 0.5},
                 {"E5", 0.3, 0.45, 0.5}});
  Finish(s, 0.75);
  return s;
}

// A drum hit for jingles and music.
double Kick(double t, Oscillator& osc) {
  osc.Advance(45.0 + 110.0 * std::exp(-t / 0.03));
  return osc.Sine() * Pluck(t, 0.16, 0.001);
}
double Snare(double t, Noise& noise, Filter& filter) {
  return 0.5 * std::sin(kTwoPi * 190.0 * t) * Pluck(t, 0.05, 0.001) +
         filter.Run(noise.Next(), 1800.0).high * Pluck(t, 0.07, 0.001);
}
double Hat(double t, Noise& noise, Filter& filter, double tau) {
  return filter.Run(noise.Next(), 7000.0).high * Pluck(t, tau, 0.001);
}

void AddKick(Samples& s, double at, double level, bool wrap = false) {
  auto osc = std::make_shared<Oscillator>();
  auto voice = [=](double t) { return level * Kick(t, *osc); };
  Add(s, at, 0.4, voice, wrap);
}
void AddSnare(Samples& s, double at, double level, Noise& noise, bool wrap = false) {
  auto filter = std::make_shared<Filter>();
  auto voice = [=, &noise](double t) { return level * Snare(t, noise, *filter); };
  Add(s, at, 0.3, voice, wrap);
}
void AddHat(Samples& s, double at, double level, double tau, Noise& noise, bool wrap = false) {
  auto filter = std::make_shared<Filter>();
  auto voice = [=, &noise](double t) { return level * Hat(t, noise, *filter, tau); };
  Add(s, at, tau * 6.0, voice, wrap);
}

// The end jingle of a won run: a bright rising call over a bass, a last held chord and a crash.
Samples Victory() {
  Samples s = Silence(2.1);
  const double q = 0.13;  // one step
  BrassParts(s, {{"C5", 0 * q, q * 0.8, 0.8},
                 {"E5", 1 * q, q * 0.8, 0.8},
                 {"G5", 2 * q, q * 0.8, 0.8},
                 {"C6", 3 * q, 2 * q, 1.0},
                 {"A5", 5 * q, q * 0.8, 0.8},
                 {"B5", 6 * q, q * 0.8, 0.8},
                 {"C6", 7 * q, 1.1, 1.0},
                 {"G5", 7 * q, 1.1, 0.45},
                 {"E5", 7 * q, 1.1, 0.45}});
  const Part bass[] = {
      {"C3", 0.0, 3 * q, 0.0}, {"F3", 3 * q, 2 * q, 0.0}, {"G3", 5 * q, 2 * q, 0.0}, {"C3", 7 * q, 1.1, 0.0}};
  for (const Part& p : bass) {
    double hz = Hz(p.note);
    auto osc = std::make_shared<Oscillator>();
    Add(s, p.start, p.gate + 0.1, [=](double t) {
      osc->Advance(hz);
      return 0.7 * (osc->Triangle() + 0.3 * osc->Sine()) * Adsr(t, p.gate, 0.005, 0.2, 0.7, 0.08);
    });
  }
  Noise noise(41);
  for (double at : {0.0, 3 * q, 5 * q}) AddKick(s, at, 0.7);
  AddKick(s, 7 * q, 0.9);
  auto crash = std::make_shared<Filter>();
  Add(s, 7 * q, 1.2,
      [&, crash](double t) { return 0.18 * crash->Run(noise.Next(), 5000.0).high * Pluck(t, 0.35, 0.002); });
  Finish(s, 0.8);
  return s;
}

// The end jingle without victory: a slow sigh down an A minor line onto a low, dark chord.
Samples GameOver() {
  Samples s = Silence(2.3);
  const char* melody[] = {"E5", "D5", "C5", "B4"};
  auto lead = [&](const char* note, double start, double gate, double level) {
    double hz = Hz(note);
    auto osc = std::make_shared<Oscillator>();
    Add(s, start, gate + 0.3, [=](double t) {
      double vibrato = 1.0 + 0.008 * std::clamp((t - 0.15) / 0.3, 0.0, 1.0) * std::sin(kTwoPi * 4.5 * t);
      osc->Advance(hz * vibrato);
      return level * (0.8 * osc->Triangle() + 0.3 * osc->Sine()) * Adsr(t, gate, 0.05, 0.3, 0.7, 0.3);
    });
  };
  for (int i = 0; i < 4; ++i) lead(melody[i], 0.32 * i, 0.26, 0.9);
  lead("A4", 1.28, 0.7, 1.0);
  lead("C5", 1.28, 0.7, 0.35);
  lead("E4", 1.28, 0.7, 0.35);
  const Part bass[] = {{"A2", 0.0, 0.6, 0.0}, {"F2", 0.64, 0.3, 0.0}, {"E2", 0.96, 0.3, 0.0}, {"A1", 1.28, 0.7, 0.0}};
  for (const Part& p : bass) {
    double hz = Hz(p.note);
    auto osc = std::make_shared<Oscillator>();
    Add(s, p.start, p.gate + 0.3, [=](double t) {
      osc->Advance(hz);
      return 0.8 * osc->Sine() * Adsr(t, p.gate, 0.02, 0.4, 0.7, 0.3);
    });
  }
  Finish(s, 0.7);
  return s;
}

// --- Music ----------------------------------------------------------------------------------

struct Song {
  double bpm;
  int bars;
  double Beat() const { return 60.0 / bpm; }
  double Seconds() const { return bars * 4 * Beat(); }
};

// Lays notes of one instrument into the loop; `voice(t, hz, gateSeconds)` is one note.
void Play(Samples& loop, const Song& song, const std::vector<Note>& notes, double tail,
          const std::function<std::function<double(double)>(double hz, double gate)>& voice) {
  for (const Note& n : notes) {
    double gate = n.length * song.Beat();
    Add(loop, n.beat * song.Beat(), gate + tail, voice(n.hz, gate), true);
  }
}

// The arpeggio of a chord progression, one chord per bar: `shape` picks chord tones per step.
std::vector<Note> Arpeggio(const std::vector<std::vector<std::string>>& chords, const std::vector<int>& shape,
                           double stepBeats) {
  std::vector<Note> notes;
  double beat = 0.0;
  for (const auto& chord : chords)
    for (int index : shape) {
      notes.push_back({beat, stepBeats, Hz(chord[static_cast<size_t>(index) % chord.size()])});
      beat += stepBeats;
    }
  return notes;
}

// Soft echo for a loop: taps reach back round the end, so the seam echoes like the rest.
Samples Echo(const Samples& dry, double delaySeconds, double feedback, int taps) {
  Samples wet = dry;
  auto delay = static_cast<size_t>(std::lround(delaySeconds * kRate));
  size_t n = dry.size();
  for (int k = 1; k <= taps; ++k) {
    float gain = static_cast<float>(std::pow(feedback, k));
    size_t back = (delay * static_cast<size_t>(k)) % n;
    for (size_t i = 0; i < n; ++i) wet[i] += gain * dry[(i + n - back) % n];
  }
  return wet;
}

void Mix(Samples& into, const Samples& part, float level) {
  for (size_t i = 0; i < into.size(); ++i) into[i] += level * part[i];
}

// The title screen: calm and friendly, 100 BPM, eight bars of electric piano, a flute-like
// tune with echo, soft bass and light percussion.
Samples MenuMusic() {
  const Song song{100.0, 8};
  const std::vector<std::vector<std::string>> chords = {
      {"C4", "E4", "G4", "C5"}, {"A3", "C4", "E4", "A4"}, {"F3", "A3", "C4", "F4"}, {"G3", "B3", "D4", "G4"},
      {"C4", "E4", "G4", "C5"}, {"A3", "C4", "E4", "A4"}, {"D4", "F4", "A4", "D5"}, {"G3", "B3", "D4", "F4"}};
  const size_t n = static_cast<size_t>(std::lround(song.Seconds() * kRate));

  Samples keys(n, 0.0f);
  Play(keys, song, Arpeggio(chords, {0, 2, 1, 3, 2, 1, 3, 2}, 0.5), 0.25, [](double hz, double gate) {
    return [hz, gate](double t) {
      double index = 1.2 * std::exp(-t / 0.25);  // the bright strike softens into a sine
      double mod = index * std::sin(kTwoPi * hz * t);
      return std::sin(kTwoPi * hz * t + mod) * Adsr(t, gate, 0.004, 0.35, 0.35, 0.25);
    };
  });

  Samples tune(n, 0.0f);
  Play(tune, song,
       Line("E5 - - G5 A5 - G5 -   E5 - - - C5 - D5 -   F5 - - A5 G5 - F5 -   D5 - - - - - . . "
            "E5 - - G5 C6 - B5 -   A5 - - G5 E5 - - .   F5 - E5 - D5 - F5 -   G5 - - - - - . .",
            0.5),
       0.12, [](double hz, double gate) {
         auto osc = std::make_shared<Oscillator>();
         return [=](double t) {
           double vibrato = 1.0 + 0.005 * std::clamp((t - 0.15) / 0.2, 0.0, 1.0) * std::sin(kTwoPi * 5.0 * t);
           osc->Advance(hz * vibrato);
           return (osc->Sine() + 0.18 * osc->Triangle()) * Adsr(t, gate, 0.04, 0.2, 0.8, 0.12);
         };
       });

  Samples bass(n, 0.0f);
  std::vector<Note> roots;
  const char* bassRoots[] = {"C3", "A2", "F3", "G3", "C3", "A2", "D3", "G3"};
  for (int bar = 0; bar < song.bars; ++bar)
    for (double beat : {0.0, 2.0, 3.5}) roots.push_back({bar * 4 + beat, beat == 3.5 ? 0.5 : 1.5, Hz(bassRoots[bar])});
  Play(bass, song, roots, 0.08, [](double hz, double gate) {
    auto osc = std::make_shared<Oscillator>();
    return [=](double t) {
      osc->Advance(hz);
      return (osc->Triangle() + 0.5 * osc->Sine()) * Adsr(t, gate, 0.01, 0.3, 0.6, 0.08);
    };
  });

  Samples drums(n, 0.0f);
  Noise noise(53);
  for (int bar = 0; bar < song.bars; ++bar) {
    double b = bar * 4.0 * song.Beat();
    for (double beat : Hits("x... .... x.x. ....", 0.25)) AddKick(drums, b + beat * song.Beat(), 0.55, true);
    for (double beat : Hits(".... x... .... x...", 0.25))
      AddHat(drums, b + beat * song.Beat(), 0.25, 0.05, noise, true);
    for (double beat : Hits("x.xx x.xx x.xx x.xx", 0.25))
      AddHat(drums, b + beat * song.Beat(), 0.08, 0.012, noise, true);
  }

  Samples mix(n, 0.0f);
  Mix(mix, keys, 0.16f);
  Mix(mix, Echo(tune, song.Beat() * 0.75, 0.3, 3), 0.22f);
  Mix(mix, bass, 0.3f);
  Mix(mix, drums, 0.45f);
  Finish(mix, 0.7, false);
  return mix;
}

// A run: upbeat and driving, 140 BPM, eight bars of square lead, bouncing bass, a chip arpeggio
// and a full beat with a fill into the top of the loop.
Samples GameMusic() {
  const Song song{140.0, 8};
  const std::vector<std::vector<std::string>> chords = {{"C5", "E5", "G5"}, {"G4", "B4", "D5"}, {"A4", "C5", "E5"},
                                                        {"F4", "A4", "C5"}, {"C5", "E5", "G5"}, {"G4", "B4", "D5"},
                                                        {"F4", "A4", "C5"}, {"G4", "B4", "D5"}};
  const size_t n = static_cast<size_t>(std::lround(song.Seconds() * kRate));

  Samples lead(n, 0.0f);
  Play(lead, song,
       Line("G5 . E5 G5 C6 . G5 E5   D5 . G5 . B5 A5 G5 .   A5 . E5 A5 C6 . B5 A5   F5 - A5 - G5 F5 E5 D5 "
            "E5 . G5 . C6 - B5 C6   D6 . B5 G5 D5 . G5 B5   C6 - A5 F5 A5 - C6 -   B5 - D6 - B5 . G5 .",
            0.5),
       0.04, [](double hz, double gate) {
         auto osc = std::make_shared<Oscillator>();
         auto filter = std::make_shared<Filter>();
         return [=](double t) {
           double vibrato = 1.0 + 0.004 * std::clamp((t - 0.12) / 0.1, 0.0, 1.0) * std::sin(kTwoPi * 6.0 * t);
           osc->Advance(hz * vibrato);
           double env = Adsr(t, gate * 0.9, 0.004, 0.08, 0.65, 0.04);
           return filter->Run(osc->Pulse(0.5) * 0.7 + 0.3 * osc->Pulse(0.25), 1500.0 + 2500.0 * env).low * env;
         };
       });

  Samples arp(n, 0.0f);
  Play(arp, song, Arpeggio(chords, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1}, 0.25), 0.15,
       [](double hz, double) {
         auto osc = std::make_shared<Oscillator>();
         return [=](double t) {
           osc->Advance(hz * 2.0);
           return osc->Pulse(0.125) * Pluck(t, 0.04);
         };
       });

  Samples bass(n, 0.0f);
  std::vector<Note> bounce;
  const char* bassRoots[] = {"C2", "G1", "A1", "F1", "C2", "G1", "F1", "G1"};
  for (int bar = 0; bar < song.bars; ++bar)
    for (int step = 0; step < 8; ++step)
      bounce.push_back({bar * 4 + step * 0.5, 0.4, Hz(bassRoots[bar]) * (step % 2 ? 2.0 : 1.0)});
  Play(bass, song, bounce, 0.03, [](double hz, double gate) {
    auto osc = std::make_shared<Oscillator>();
    auto filter = std::make_shared<Filter>();
    return [=](double t) {
      osc->Advance(hz);
      double env = Adsr(t, gate, 0.003, 0.1, 0.5, 0.03);
      return filter->Run(osc->Saw(), 350.0 + 1600.0 * std::exp(-t / 0.07), 1.1).low * env;
    };
  });

  Samples drums(n, 0.0f);
  Noise noise(67);
  for (int bar = 0; bar < song.bars; ++bar) {
    double b = bar * 4.0 * song.Beat();
    bool turn = bar % 4 == 3;  // every fourth bar turns round
    bool fill = bar == song.bars - 1;
    for (double beat : Hits(turn ? "x... x... x... x.x." : "x... x... x... x...", 0.25))
      AddKick(drums, b + beat * song.Beat(), 0.8, true);
    for (double beat : Hits(fill ? ".... x... .... xxxx" : ".... x... .... x...", 0.25))
      AddSnare(drums, b + beat * song.Beat(), beat > 3.0 && fill ? 0.35 : 0.5, noise, true);
    for (double beat : Hits("x.x. x.x. x.x. x.x.", 0.25))
      AddHat(drums, b + beat * song.Beat(), 0.14, 0.015, noise, true);
    for (double beat : Hits("..x. ..x. ..x. ..x.", 0.25)) AddHat(drums, b + beat * song.Beat(), 0.1, 0.07, noise, true);
  }

  Samples mix(n, 0.0f);
  Mix(mix, lead, 0.24f);
  Mix(mix, arp, 0.06f);
  Mix(mix, bass, 0.3f);
  Mix(mix, drums, 0.42f);
  Finish(mix, 0.75, false);
  return mix;
}

// --- Files ----------------------------------------------------------------------------------

bool Write(const std::filesystem::path& path, const Samples& s, int format) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "lanehop_synth: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) {
    double quality = 0.35;  // libsndfile's 0..1 scale; plenty for mono game music
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  }
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  auto frames = static_cast<sf_count_t>(s.size());
  bool ok = sf_writef_float(file, s.data(), frames) == frames;
  if (!ok) std::fprintf(stderr, "lanehop_synth: cannot write %s: %s\n", path.c_str(), sf_strerror(file));
  ok = sf_close(file) == 0 && ok;
  return ok;
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection).
uint32_t OggCrc(const unsigned char* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

// libsndfile numbers each Ogg stream from the clock; a fixed number keeps the files the same
// from run to run, so regenerating them changes nothing.
bool FixOggSerial(const std::filesystem::path& path, uint32_t serial) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  size_t at = 0;
  while (at + 27 <= bytes.size()) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) return false;
    size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    size_t size = 27 + segments + body;
    if (at + size > bytes.size()) return false;
    for (int i = 0; i < 4; ++i) bytes[at + 14 + i] = static_cast<unsigned char>(serial >> (8 * i));
    std::memset(&bytes[at + 22], 0, 4);
    uint32_t crc = OggCrc(&bytes[at], size);
    for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    at += size;
  }
  if (at != bytes.size()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir = argc > 1 ? argv[1] : "assets/sounds";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "lanehop_synth: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }

  struct Sound {
    const char* file;
    Samples (*make)();
  };
  const Sound sounds[] = {
      {"click.wav", Click},           // a UI button is pressed
      {"error.wav", Error},           // a refused action (not enough cash)
      {"jump.wav", Jump},             // the player jumps one lane up
      {"superjump.wav", SuperJump},   // the player super-jumps two lanes up
      {"drop.wav", Drop},             // the player drops a lane at once
      {"hit.wav", Hit},               // an ordinary enemy touches the player
      {"coin.wav", Coin},             // a money enemy pays out
      {"heal.wav", Heal},             // a health enemy restores hit points
      {"shield.wav", Shield},         // an invincibility enemy switches the shield on
      {"boss.wav", Boss},             // a boss enemy touches the player
      {"death.wav", Death},           // the player dies
      {"pickup.wav", Pickup},         // a pickup is collected
      {"levelup.wav", LevelUp},       // the rank bar fills and the rank goes up
      {"victory.wav", Victory},       // end jingle of a run that ends in victory
      {"gameover.wav", GameOver},     // end jingle of a run that ends without victory
      {"menu_music.ogg", MenuMusic},  // loops on the title screen
      {"game_music.ogg", GameMusic},  // loops during a run
  };

  int failures = 0;
  uint32_t serial = 0x4c480001;  // "LH" and a count
  for (const Sound& sound : sounds) {
    std::filesystem::path path = dir / sound.file;
    Samples samples = sound.make();
    bool ogg = path.extension() == ".ogg";
    bool ok = Write(path, samples, ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    if (ok && ogg && !FixOggSerial(path, serial++)) {
      std::fprintf(stderr, "lanehop_synth: %s is not the Ogg file expected\n", path.c_str());
      ok = false;
    }
    if (!ok) {
      ++failures;
      continue;
    }
    std::printf("%-16s %6.2f s %8ju bytes\n", sound.file, static_cast<double>(samples.size()) / kRate,
                static_cast<uintmax_t>(std::filesystem::file_size(path, error)));
  }
  return failures == 0 ? 0 : 1;
}
