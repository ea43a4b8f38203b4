#include "motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "pictures.h"

namespace plat {

DrawNotes& draw_notes() {
    static DrawNotes n;
    return n;
}

namespace {

// How far a draw moved, the larger of the two ways (a rectangle's farthest
// corner).
int distance(const Draw& a, const Draw& b) {
    int d = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    if (a.kind == Draw::Rect) d = std::max({d, std::abs(a.x2 - b.x2), std::abs(a.y2 - b.y2)});
    return d;
}

using Key = std::tuple<int, const void*, uint64_t, int64_t, int64_t>;

// The key of a draw for the first pass (the same picture), or the second
// (the same list and size); false when the draw has none.
bool key_of(const Draw& d, bool same_picture, Key& k) {
    switch (d.kind) {
        case Draw::Plain:
        case Draw::Turned:
            if (same_picture) k = {d.kind, d.list, d.generation, d.index, 0};
            else k = {d.kind + 16, d.list, d.generation, std::abs(d.w), d.h};
            return true;
        case Draw::Text:
            if (!same_picture) return false;
            k = {d.kind, d.text.get(), 0, 0, 0};
            return true;
        case Draw::Rect:
            if (!same_picture) return false;
            k = {d.kind, nullptr, 0, d.solid, d.color};
            return true;
        case Draw::Fill:
            return false;
    }
    return false;
}

// Pairs the draws of one key: the nearest first, then those in the same
// order; none farther than a jump.
void pair_group(const DrawList& older, const DrawList& newer, const std::vector<int>& olds,
                const std::vector<int>& news, std::vector<int>& match, std::vector<bool>& used) {
    struct Pair {
        int dist, order, o, n;
    };
    std::vector<Pair> pairs;
    // A crowd of one picture (a backdrop's tiles) is paired in order: the
    // nearest-first search would cost the square of its size every tick.
    constexpr size_t crowd = 48;
    if (olds.size() > crowd && news.size() > crowd) {
        for (size_t i = 0; i < std::min(olds.size(), news.size()); ++i) {
            if (distance(older[size_t(olds[i])], newer[size_t(news[i])]) > motion_jump) continue;
            match[size_t(news[i])] = olds[i];
            used[size_t(olds[i])] = true;
        }
        return;
    }
    for (size_t i = 0; i < olds.size(); ++i)
        for (size_t j = 0; j < news.size(); ++j) {
            const int d = distance(older[size_t(olds[i])], newer[size_t(news[j])]);
            if (d <= motion_jump) pairs.push_back({d, std::abs(int(i) - int(j)), olds[i], news[j]});
        }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return std::tie(a.dist, a.order, a.n) < std::tie(b.dist, b.order, b.n);
    });
    for (const Pair& p : pairs) {
        if (used[size_t(p.o)] || match[size_t(p.n)] >= 0) continue;
        used[size_t(p.o)] = true;
        match[size_t(p.n)] = p.o;
    }
}

// The part of the way, rounded half up: two draws that moved alike move
// alike whatever their places (tiles side by side stay side by side, also
// left of the screen's edge).
int part(int way, double t) { return int(std::floor(way * t + 0.5)); }
int lerp(int a, int b, double t) { return a + part(b - a, t); }

}  // namespace

std::vector<int> match_draws(const DrawList& older, const DrawList& newer) {
    std::vector<int> match(newer.size(), -1);
    std::vector<bool> used(older.size(), false);
    for (bool same_picture : {true, false}) {
        std::map<Key, std::pair<std::vector<int>, std::vector<int>>> groups;
        Key k;
        for (size_t i = 0; i < older.size(); ++i)
            if (!used[i] && key_of(older[i], same_picture, k)) groups[k].first.push_back(int(i));
        for (size_t j = 0; j < newer.size(); ++j)
            if (match[j] < 0 && key_of(newer[j], same_picture, k)) groups[k].second.push_back(int(j));
        for (const auto& [key, g] : groups)
            if (!g.first.empty() && !g.second.empty()) pair_group(older, newer, g.first, g.second, match, used);
    }
    return match;
}

DrawList draws_between(const DrawList& older, const DrawList& newer, const std::vector<int>& match, double t) {
    t = std::clamp(t, 0.0, 1.0);
    DrawList out = newer;
    for (size_t j = 0; j < out.size() && j < match.size(); ++j) {
        if (match[j] < 0) continue;
        const Draw& a = older[size_t(match[j])];
        Draw& d = out[j];
        d.x = lerp(a.x, d.x, t);
        d.y = lerp(a.y, d.y, t);
        if (d.kind == Draw::Rect) {
            d.x2 = lerp(a.x2, d.x2, t);
            d.y2 = lerp(a.y2, d.y2, t);
        }
        if (d.kind == Draw::Turned) {
            // The shorter way round, when the turn was small (a quarter
            // turn is 64).
            const int turn = ((d.angle - a.angle) % 256 + 256 + 128) % 256 - 128;
            if (std::abs(turn) <= 32) d.angle = d.angle - turn + part(turn, t);
            d.alpha = lerp(a.alpha, d.alpha, t);
        }
    }
    return out;
}

void replay_draws(const DrawList& list, Surface& into) {
    for (const Draw& d : list) {
        switch (d.kind) {
            case Draw::Plain:
                if (d.pic) blit(*d.pic, d.x, d.y, into);
                break;
            case Draw::Turned:
                if (d.pic) blit_turned(*d.pic, d.x, d.y, d.w, d.h, d.rx, d.ry, d.angle, d.alpha, into);
                break;
            case Draw::Text:
                if (d.text) blit(*d.text, d.x, d.y, into);
                break;
            case Draw::Rect:
                draw_rectangle(into, d.x, d.y, d.x2, d.y2, d.solid, d.color);
                break;
            case Draw::Fill:
                std::fill(into.px.begin(), into.px.end(), d.color & 0xFFFFFF);
                break;
        }
    }
}

}  // namespace plat
