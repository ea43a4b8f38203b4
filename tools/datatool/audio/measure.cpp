/*
 * Measures finished sample buffers in two ways. The loudness functions run samples through
 * KWeighting, square them and turn a mean square into LUFS with to_lufs. The spectral functions
 * start from power_spectrum, which averages 4096-point FFTs, and read bin k as k * rate / 4096 Hz.
 * Nothing is kept between calls, since the filters are built anew for each measurement. Silence
 * comes out as -200 instead of minus infinity, so results can be compared and subtracted.
 */
#include "audio/measure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One biquad section, direct form I.
struct Section {
    // Already divided by a0, so run() needs no division. KWeighting's brace lists rely on this
    // order and on the history values below starting at zero.
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// BS.1770's K-weighting (a high shelf of +4 dB over about 1.7 kHz, then a
// high-pass at 38 Hz), derived for any sample rate from its analogue
// prototype, so that it matches the standard's 48 kHz coefficients.
struct KWeighting {
    Section shelf, highpass;
    explicit KWeighting(int rate) {
        double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        // The tangent prewarps the corner for the bilinear transform, so it stays at f0 whatever
        // the rate; f0 must lie below half the rate.
        double k = std::tan(kPi * f0 / rate);
        double vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
        double a0 = 1.0 + k / q + k * k;
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                 (1.0 - k / q + k * k) / a0};
        f0 = 38.13547087602444, q = 0.5003270373238773;
        k = std::tan(kPi * f0 / rate);
        a0 = 1.0 + k / q + k * k;
        highpass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    double run(double x) { return highpass.run(shelf.run(x)); }
};

double to_lufs(double mean_square) {
    // A mean square of 0.01 gives -20.691 LUFS; the 1e-20 floor keeps zero out of the logarithm.
    return mean_square > 1e-20 ? -0.691 + 10.0 * std::log10(mean_square) : -200.0;
}

// The squares of the K-weighted signal. A loop is filtered twice round and
// the second round kept, so the filters have settled as they have in play.
std::vector<double> weighted_squares(const std::vector<float>& x, int rate, bool looped,
                                     long pad) {
    KWeighting k(rate);
    const long n = long(x.size());
    if (looped)
        for (long i = 0; i < n; ++i) k.run(x[i]);
    // A one-shot gets `pad` zeros after its end, so the filters' ringing is counted and even a
    // very short sound fills one window.
    std::vector<double> sq(n + (looped ? 0 : pad));
    for (long i = 0; i < long(sq.size()); ++i) {
        double y = k.run(i < n ? x[i] : 0.0);
        sq[i] = y * y;
    }
    return sq;
}

// In-place radix-2 transform; the length must be a power of two. The first loop brings the
// elements into bit-reversed order: for n = 8, j goes 4, 2, 6 as i goes 1, 2, 3. The second merges
// halves into transforms of length 2, 4 and so on up to n.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j exchanges a pair once; a second swap would undo it.
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(2 * kPi / double(len)), -std::sin(2 * kPi / double(len)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> v(1);
            for (size_t j = 0; j < len / 2; ++j) {
                auto u = a[i + j], t = a[i + j + len / 2] * v;
                a[i + j] = u + t;
                a[i + j + len / 2] = u - t;
                v *= w;
            }
        }
    }
}

}  // namespace

// A running sum slides over the squares, so the cost does not grow with the window. At 44100 Hz
// the default window is 4410 samples, and the loudest sum is divided by that full length even for
// a shorter one-shot, so a brief click reads quieter than its own mean.
double loudest_lufs(const std::vector<float>& x, int rate, bool looped, double window) {
    if (x.empty()) return -200.0;
    const long w = std::max(1L, long(std::lround(window * rate)));
    std::vector<double> sq = weighted_squares(x, rate, looped, w);
    const long n = long(sq.size());
    double sum = 0, best = 0;
    if (looped) {
        // Windows run round the seam: the loop plays again from its start.
        for (long i = 0; i < w; ++i) sum += sq[i % n];
        best = sum;
        for (long i = 1; i < n; ++i) {
            // The window starting at i gains square i + w - 1 and drops i - 1; the modulo lets a
            // loop shorter than the window count several times round.
            sum += sq[(i + w - 1) % n] - sq[i - 1];
            best = std::max(best, sum);
        }
    } else {
        for (long i = 0; i < n; ++i) {
            sum += sq[i];
            if (i >= w) sum -= sq[i - w];
            best = std::max(best, sum);
        }
    }
    return to_lufs(best / double(w));
}

double integrated_lufs(const std::vector<float>& left, const std::vector<float>& right, int rate) {
    KWeighting kl(rate), kr(rate);
    const long n = long(std::min(left.size(), right.size()));
    std::vector<double> sq(n);
    for (long i = 0; i < n; ++i) {
        double a = kl.run(left[i]), b = kr.run(right[i]);
        // The channels' powers are summed, not averaged: the same signal on both sides reads about
        // 3 LU louder than on one.
        sq[i] = a * a + b * b;
    }
    // At 44100 Hz a block is 17640 samples and a hop 4410. A piece shorter than one block yields
    // no blocks and ends as -200.
    const long block = long(0.4 * rate), hop = block / 4;
    std::vector<double> blocks;
    for (long s = 0; s + block <= n; s += hop) {
        double sum = 0;
        for (long i = s; i < s + block; ++i) sum += sq[i];
        blocks.push_back(sum / double(block));
    }
    auto gated_mean = [&](double gate_lufs) {
        double sum = 0;
        long count = 0;
        for (double b : blocks)
            if (to_lufs(b) > gate_lufs) sum += b, ++count;
        return count ? sum / double(count) : 0.0;
    };
    double ungated = gated_mean(-70.0);
    if (ungated <= 0) return -200.0;
    // The second gate hangs on the level of the blocks that passed the first: -20 LUFS there drops
    // blocks at or below -30, so quiet passages do not pull the result down.
    return to_lufs(gated_mean(to_lufs(ungated) - 10.0));
}

double peak(const std::vector<float>& x) {
    double p = 0;
    for (float v : x) p = std::max(p, double(std::fabs(v)));
    return p;
}

double dbfs(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : -200.0; }

std::vector<double> power_spectrum(const std::vector<float>& x) {
    const size_t frame = 4096, hop = 1024;
    std::vector<double> power(frame / 2 + 1, 0.0);
    std::vector<std::complex<double>> buf(frame);
    size_t frames = 0;
    // The s == 0 test gives a short sound one zero-filled frame. Later frames must fit whole, so
    // up to 1023 samples at the end of a longer sound go unmeasured.
    for (size_t s = 0; s == 0 || s + frame <= x.size(); s += hop) {
        for (size_t i = 0; i < frame; ++i) {
            double hann = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(frame));
            buf[i] = s + i < x.size() ? x[s + i] * hann : 0.0;
        }
        fft(buf);
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(buf[k]);
        ++frames;
    }
    for (double& p : power) p /= double(frames);
    return power;
}

double spectral_centre_hz(const std::vector<float>& x, int rate) {
    std::vector<double> p = power_spectrum(x);
    const double bin_hz = rate / 4096.0;
    double sum = 0, weighted = 0;
    // Bin 0 has no logarithm. Averaging log2 gives a geometric mean: equal power at 200 and 800 Hz
    // centres on 400, not 500.
    for (size_t k = 1; k < p.size(); ++k) {
        double f = double(k) * bin_hz;
        if (f < 40) continue;
        sum += p[k];
        weighted += p[k] * std::log2(f);
    }
    return sum > 0 ? std::exp2(weighted / sum) : 0.0;
}

double share_below(const std::vector<float>& x, int rate, double hz) {
    std::vector<double> p = power_spectrum(x);
    const double bin_hz = rate / 4096.0;
    double all = 0, low = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        all += p[k];
        if (double(k) * bin_hz < hz) low += p[k];
    }
    return all > 0 ? low / all : 0.0;
}

std::vector<Partial> partials_above(const std::vector<float>& x, int rate, double from_hz,
                                    double prominence_db, double floor_db) {
    const size_t frame = 4096;
    std::vector<double> power = power_spectrum(x);
    std::vector<double> db(power.size());
    double top = -400;
    for (size_t k = 0; k < power.size(); ++k) {
        db[k] = 10 * std::log10(power[k] + 1e-30);
        top = std::max(top, db[k]);
    }
    const double bin_hz = double(rate) / frame;
    const long reach = std::max(8L, long(1000.0 / bin_hz));  // the surroundings: about 1 kHz each way
    std::vector<Partial> found;
    // These bounds keep k - 3 and k + 3 inside the array.
    for (long k = std::max(3L, long(std::ceil(from_hz / bin_hz))); k + 3 < long(db.size()); ++k) {
        if (db[k] - top < floor_db) continue;
        bool local_max = true;
        for (long j = k - 3; j <= k + 3 && local_max; ++j)
            if (j != k && db[j] > db[k]) local_max = false;
        if (!local_max) continue;
        std::vector<double> around;
        for (long j = std::max(0L, k - reach); j <= std::min(long(db.size()) - 1, k + reach); ++j)
            if (std::labs(j - k) > 3) around.push_back(db[j]);
        // The median is hardly moved by other partials nearby, which would raise a mean. Bins
        // within 3 of the peak are left out because the window spreads a tone over them.
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        if (db[k] - around[around.size() / 2] >= prominence_db)
            found.push_back({double(k) * bin_hz, db[k] - top});
    }
    return found;
}

}  // namespace audio
