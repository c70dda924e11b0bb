#pragma once
// Where the frame's time goes: wall-clock milliseconds per part of the frame (the behaviours,
// each system) for the last frames, and their means since the run began. Read by the
// inspector's chart and the run report; never part of the game's state.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rescate {

class FrameProfile {
public:
    static constexpr int kHistory = 120;  // frames kept for the chart
    static constexpr int kMaxSections = 24;
    using Clock = std::chrono::steady_clock;

    FrameProfile();

    // The section of that name, made on first use (set-up time, not per frame).
    int Section(std::string_view name);
    int sectionCount() const { return static_cast<int>(names_.size()); }
    const std::string& name(int section) const { return names_[static_cast<size_t>(section)]; }

    void Add(int section, Clock::duration d) {
        if (section >= 0) current_[static_cast<size_t>(section)] += d;
    }
    // Closes the frame: its times join the history and the means.
    void EndFrame();

    int framesRecorded() const { return frames_; }
    // Milliseconds of `section` `back` frames ago (0: the last finished frame).
    float Ms(int section, int back) const;
    double MeanMs(int section) const;

private:
    std::vector<std::string> names_;
    std::array<Clock::duration, kMaxSections> current_{};
    std::array<double, kMaxSections> totalMs_{};
    std::vector<std::array<float, kMaxSections>> history_;
    int head_ = 0;  // where the next frame goes
    int frames_ = 0;
};

// Adds the time until the end of its scope to a section.
class ProfileScope {
public:
    ProfileScope(FrameProfile& p, int section) : p_(p), section_(section), start_(FrameProfile::Clock::now()) {}
    ~ProfileScope() { p_.Add(section_, FrameProfile::Clock::now() - start_); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    FrameProfile& p_;
    int section_;
    FrameProfile::Clock::time_point start_;
};

}  // namespace rescate
